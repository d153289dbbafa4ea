#include "SqliteConstraints.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace vellum::db {

namespace {

struct NamedKey {
    QString name;
    QString table;
    QStringList columns;
    QString parent; // foreign keys only
    QStringList parentColumns;
};

QStringList columnList(const QString& text) {
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << part.trimmed().toLower();
    return out;
}

std::vector<std::pair<QString, QString>> tableDefinitions(sqlite3* db) {
    std::vector<std::pair<QString, QString>> out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        out.emplace_back(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))).toLower(),
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))));
    }
    sqlite3_finalize(stmt);
    return out;
}

std::vector<NamedKey> uniqueKeys(sqlite3* db, const QString& table) {
    static const QRegularExpression keyPattern(
        QStringLiteral(R"(CONSTRAINT\s+(\w+)\s+(?:PRIMARY\s+KEY|UNIQUE)\s*\(([^)]*)\))"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<NamedKey> keys;
    for (const auto& [name, sql] : tableDefinitions(db)) {
        if (name != table)
            continue;
        for (auto it = keyPattern.globalMatch(sql); it.hasNext();) {
            const auto m = it.next();
            keys.push_back({m.captured(1), table, columnList(m.captured(2)), {}, {}});
        }
    }
    const QByteArray indexSql =
        "SELECT il.name, ii.name FROM pragma_index_list(?1) il, pragma_index_info(il.name) ii "
        "WHERE il.\"unique\" = 1 AND il.origin = 'c' ORDER BY il.name, ii.seqno";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, indexSql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(stmt, 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString index =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            const QString column =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))).toLower();
            if (keys.empty() || keys.back().name != index)
                keys.push_back({index, table, {}, {}, {}});
            keys.back().columns << column;
        }
        sqlite3_finalize(stmt);
    }
    return keys;
}

std::vector<NamedKey> foreignKeys(sqlite3* db) {
    static const QRegularExpression fkPattern(
        QStringLiteral(
            R"(CONSTRAINT\s+(\w+)\s+FOREIGN\s+KEY\s*\(([^)]*)\)\s*REFERENCES\s+(\w+)\s*\(([^)]*)\))"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<NamedKey> keys;
    for (const auto& [name, sql] : tableDefinitions(db)) {
        for (auto it = fkPattern.globalMatch(sql); it.hasNext();) {
            const auto m = it.next();
            keys.push_back({m.captured(1), name, columnList(m.captured(2)), m.captured(3).toLower(),
                            columnList(m.captured(4))});
        }
    }
    return keys;
}

// "UNIQUE constraint failed: t.a, t.b" → table t, columns a, b.
std::optional<NamedKey> failedColumns(const QString& message) {
    const qsizetype colon = message.indexOf(QLatin1String("failed:"));
    if (colon < 0)
        return std::nullopt;
    NamedKey key;
    for (const QString& item : message.mid(colon + 7).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(QLatin1Char('.'));
        if (parts.size() != 2)
            return std::nullopt;
        key.table = parts[0].toLower();
        key.columns << parts[1].toLower();
    }
    return key;
}

bool sameColumns(QStringList a, QStringList b) {
    a.sort();
    b.sort();
    return a == b;
}

QString uniqueName(sqlite3* db, const QString& message) {
    const auto failed = failedColumns(message);
    if (!failed)
        return QStringLiteral("UNIQUE_KEY");
    for (const NamedKey& key : uniqueKeys(db, failed->table)) {
        if (sameColumns(key.columns, failed->columns))
            return key.name;
    }
    return QStringLiteral("PK_") + failed->table;
}

struct StatementTarget {
    QString verb;
    QString table;
    QString where;
};

StatementTarget statementTarget(const QString& statement) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(delete|update|insert)\s+(?:from\s+|into\s+)?(\w+)(?:.*?\bwhere\b(.*))?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = pattern.match(statement);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toLower(), m.captured(2).toLower(), m.captured(3)};
}

bool hasChildRows(sqlite3* db, const NamedKey& fk, const StatementTarget& target) {
    if (target.where.contains(QLatin1Char('?')))
        return true; // bound values are gone by now; the first candidate will do
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE (%2) IN (SELECT %3 FROM %4")
                      .arg(fk.table, fk.columns.join(QLatin1Char(',')),
                           fk.parentColumns.join(QLatin1Char(',')), fk.parent);
    if (!target.where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + target.where;
    sql += QStringLiteral(") LIMIT 1");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return found;
}

DbError foreignKeyError(sqlite3* db, const QString& statement, const QString& message) {
    const StatementTarget target = statementTarget(statement);
    const std::vector<NamedKey> keys = foreignKeys(db);
    if (target.verb == QLatin1String("delete") || target.verb == QLatin1String("update")) {
        std::optional<NamedKey> candidate;
        for (const NamedKey& fk : keys) {
            if (fk.parent != target.table)
                continue;
            if (!candidate)
                candidate = fk;
            if (hasChildRows(db, fk, target))
                return constraintError(ora::ChildRecordFound, fk.name, message);
        }
        if (candidate && target.verb == QLatin1String("delete"))
            return constraintError(ora::ChildRecordFound, candidate->name, message);
    }
    for (const NamedKey& fk : keys) {
        if (fk.table == target.table)
            return constraintError(ora::ParentKeyNotFound, fk.name, message);
    }
    return constraintError(ora::ChildRecordFound, QStringLiteral("FOREIGN_KEY"), message);
}

// The width checks the installer adds read "CHECK constraint failed: length(col) <= n".
DbError checkError(const QString& message) {
    static const QRegularExpression width(QStringLiteral(R"(length\((\w+)\)\s*<=\s*(\d+))"));
    const auto m = width.match(message);
    if (m.hasMatch())
        return DbError(ora::ValueTooLarge,
                       QStringLiteral("value too large for column \"%1\" (maximum: %2)")
                           .arg(m.captured(1).toUpper(), m.captured(2)),
                       message);
    return DbError(ora::CheckViolated, QStringLiteral("check constraint violated"), message);
}

} // namespace

DbError sqliteConstraintError(sqlite3* db, const QString& statement, const QString& message,
                              int extendedCode) {
    switch (extendedCode) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return constraintError(ora::UniqueViolated, uniqueName(db, message), message);
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return foreignKeyError(db, statement, message);
    case SQLITE_CONSTRAINT_NOTNULL:
        return DbError(ora::CannotInsertNull,
                       QStringLiteral("cannot insert NULL into (%1)")
                           .arg(message.section(QLatin1Char(':'), 1).trimmed().toUpper()),
                       message);
    default:
        return checkError(message);
    }
}

} // namespace vellum::db
