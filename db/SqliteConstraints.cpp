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
};

// Splits "a, B" into a and b. Empty items are dropped, so "a,,b" gives two columns.
QStringList columnList(const QString& text) {
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << part.trimmed().toLower();
    return out;
}

// Each table's lower-cased name with its CREATE statement. If the prepare fails, the list is empty
// and callers find no named keys.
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

// Named schema constraints are pushed before unique indexes, and uniqueName returns the first
// candidate with matching columns, so a CONSTRAINT name wins over an index on the same columns.
std::vector<NamedKey> uniqueKeys(sqlite3* db, const QString& table) {
    // "CONSTRAINT pk_t PRIMARY KEY (a, b)" captures pk_t and "a, b". The column list runs to the
    // first closing parenthesis.
    static const QRegularExpression keyPattern(
        QStringLiteral(R"(CONSTRAINT\s+(\w+)\s+(?:PRIMARY\s+KEY|UNIQUE)\s*\(([^)]*)\))"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<NamedKey> keys;
    for (const auto& [name, sql] : tableDefinitions(db)) {
        if (name != table)
            continue;
        for (auto it = keyPattern.globalMatch(sql); it.hasNext();) {
            const auto m = it.next();
            keys.push_back({m.captured(1), table, columnList(m.captured(2)), {}});
        }
    }
    // Origin 'c' keeps only indexes written with CREATE INDEX, since the others are already
    // covered by the schema text. Ordering by name and then seqno brings each index's columns
    // together, in key order.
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
            // A new index name starts a new key. Rows for an index on (a, b) therefore add a, then
            // b, to one entry.
            if (keys.empty() || keys.back().name != index)
                keys.push_back({index, table, {}, {}});
            keys.back().columns << column;
        }
        sqlite3_finalize(stmt);
    }
    return keys;
}

// Every "CONSTRAINT name FOREIGN KEY (cols) REFERENCES parent" clause across all tables. Keys
// declared without a CONSTRAINT name are not listed, and keyOf makes up a name for them.
std::vector<NamedKey> foreignKeys(sqlite3* db) {
    static const QRegularExpression fkPattern(
        QStringLiteral(R"(CONSTRAINT\s+(\w+)\s+FOREIGN\s+KEY\s*\(([^)]*)\)\s*REFERENCES\s+(\w+))"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<NamedKey> keys;
    for (const auto& [name, sql] : tableDefinitions(db)) {
        for (auto it = fkPattern.globalMatch(sql); it.hasNext();) {
            const auto m = it.next();
            keys.push_back({m.captured(1), name, columnList(m.captured(2)), m.captured(3).toLower()});
        }
    }
    return keys;
}

// "UNIQUE constraint failed: t.a, t.b" → table t, columns a, b.
std::optional<NamedKey> failedColumns(const QString& message) {
    // "failed:" is seven characters long, so the text after it starts at colon + 7.
    const qsizetype colon = message.indexOf(QLatin1String("failed:"));
    if (colon < 0)
        return std::nullopt;
    NamedKey key;
    for (const QString& item : message.mid(colon + 7).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(QLatin1Char('.'));
        // Any item not shaped as table.column gives no result, which makes uniqueName fall back to
        // "UNIQUE_KEY". The table kept is the one from the last item.
        if (parts.size() != 2)
            return std::nullopt;
        key.table = parts[0].toLower();
        key.columns << parts[1].toLower();
    }
    return key;
}

// The lists arrive by value, so sorting leaves the callers' lists alone. Order is ignored: (b, a)
// equals (a, b).
bool sameColumns(QStringList a, QStringList b) {
    a.sort();
    b.sort();
    return a == b;
}

// Example: "UNIQUE constraint failed: orders.id" with no key on (id) in either source gives
// "PK_orders".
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
};

// "INSERT OR REPLACE INTO \"Orders\" (...)" gives insert and orders. Any other statement, such as
// COMMIT, gives an empty verb, which probe and foreignKeyError treat as a check at the
// transaction's end.
StatementTarget statementTarget(const QString& statement) {
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^\s*(delete|update|insert)\s+(?:or\s+\w+\s+)?(?:from\s+|into\s+)?"?(\w+))re"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = pattern.match(statement);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toLower(), m.captured(2).toLower()};
}

bool run(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString columnText(sqlite3_stmt* stmt, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
}

// A row that breaks a key: the child table and the key as pragma_foreign_key_list numbers it.
struct Violation {
    QString table;
    int keyId = -1;
};

// The first row breaking a key of one of the tables, or of any table when none is named.
std::optional<Violation> firstViolation(sqlite3* db, const QStringList& tables) {
    const QStringList scope = tables.isEmpty() ? QStringList{QString()} : tables;
    for (const QString& table : scope) {
        sqlite3_stmt* stmt = nullptr;
        const char* sql = table.isEmpty() ? R"(SELECT "table", fkid FROM pragma_foreign_key_check)"
                                          : R"(SELECT "table", fkid FROM pragma_foreign_key_check(?1))";
        // A failed prepare ends the whole search with no result, even if tables remain.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return std::nullopt;
        const QByteArray name = table.toUtf8();
        if (!table.isEmpty())
            sqlite3_bind_text(stmt, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        std::optional<Violation> found;
        // Only the first row is read, since one row is enough to name a key.
        if (sqlite3_step(stmt) == SQLITE_ROW)
            found = Violation{columnText(stmt, 0).toLower(), sqlite3_column_int(stmt, 1)};
        sqlite3_finalize(stmt);
        if (found)
            return found;
    }
    return std::nullopt;
}

// The key of a violation with its name from the schema's definition.
NamedKey keyOf(sqlite3* db, const Violation& violation, const std::vector<NamedKey>& named) {
    // Rows come ordered by seq, so a composite key's columns arrive in declared order. If keyId
    // matches nothing, the columns and parent stay empty and only the made-up name is set.
    NamedKey key{{}, violation.table, {}, {}};
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(
            db, R"(SELECT "table", "from" FROM pragma_foreign_key_list(?1) WHERE id = ?2 ORDER BY seq)", -1,
            &stmt, nullptr) == SQLITE_OK) {
        const QByteArray table = violation.table.toUtf8();
        sqlite3_bind_text(stmt, 1, table.constData(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, violation.keyId);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            key.parent = columnText(stmt, 0).toLower();
            key.columns << columnText(stmt, 1).toLower();
        }
        sqlite3_finalize(stmt);
    }
    for (const NamedKey& candidate : named) {
        if (candidate.table == key.table && candidate.parent == key.parent &&
            sameColumns(candidate.columns, key.columns))
            return candidate;
    }
    // Example: an unnamed key from order_lines to orders is named "FK_order_lines_RE_orders".
    key.name = QStringLiteral("FK_%1_RE_%2").arg(key.table, key.parent);
    return key;
}

// The tables whose rows a statement on the target can leave without their parent.
QStringList tablesAtRisk(const StatementTarget& target, const std::vector<NamedKey>& keys) {
    // An insert can break only the target's own keys. An update or delete of a parent can orphan
    // rows in every table whose keys reference it. Example: a delete from orders with order_lines
    // referencing it checks orders, then order_lines.
    QStringList tables{target.table};
    if (target.verb == QLatin1String("insert"))
        return tables;
    for (const NamedKey& fk : keys) {
        if (fk.parent == target.table && !tables.contains(fk.table))
            tables << fk.table;
    }
    return tables;
}

// SQLite does not say which key a statement broke. The statement runs once more with the checks
// put off to the end of the transaction, the rows that then break a key are listed, and all of it
// is undone. A transaction's end that fails has its rows still in place and needs no second run.
std::optional<Violation> probe(sqlite3* db, const StatementTarget& target, const std::vector<NamedKey>& keys,
                               const std::function<bool()>& rerun) {
    if (target.verb.isEmpty())
        return firstViolation(db, {});
    // Without a way to rerun the statement, no row can be found and the caller falls back to a
    // generic name.
    if (!rerun)
        return std::nullopt;
    sqlite3_stmt* stmt = nullptr;
    bool wasDeferred = false;
    // The current setting is read so that it can be restored afterwards.
    if (sqlite3_prepare_v2(db, "PRAGMA defer_foreign_keys", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        wasDeferred = sqlite3_column_int(stmt, 0) != 0;
    sqlite3_finalize(stmt);
    if (!run(db, "SAVEPOINT vellum_key_probe"))
        return std::nullopt;
    run(db, "PRAGMA defer_foreign_keys = ON");
    std::optional<Violation> found;
    if (rerun())
        found = firstViolation(db, tablesAtRisk(target, keys));
    // Rolling back to the savepoint undoes the rerun. Release alone would keep its changes, so
    // both steps run, in this order.
    run(db, "ROLLBACK TO vellum_key_probe");
    run(db, "RELEASE vellum_key_probe");
    run(db, wasDeferred ? "PRAGMA defer_foreign_keys = ON" : "PRAGMA defer_foreign_keys = OFF");
    return found;
}

DbError foreignKeyError(sqlite3* db, const QString& statement, const QString& message,
                        const std::function<bool()>& rerun) {
    const StatementTarget target = statementTarget(statement);
    const std::vector<NamedKey> keys = foreignKeys(db);
    // Used only when no row is found: a delete is then reported as leaving children, and anything
    // else as a missing parent.
    const bool removesParents = target.verb == QLatin1String("delete");
    const auto violation = probe(db, target, keys, rerun);
    if (!violation)
        return constraintError(removesParents ? ora::ChildRecordFound : ora::ParentKeyNotFound,
                               QStringLiteral("FOREIGN_KEY"), message);
    const NamedKey key = keyOf(db, *violation, keys);
    // A breaking row outside the target table means the statement took a parent from its children.
    // Example: deleting an orders row that order_lines still references gives ChildRecordFound. A
    // row in the target itself, or a failure at the transaction's end, gives ParentKeyNotFound.
    const bool childLeft = !target.verb.isEmpty() && key.table != target.table;
    return constraintError(childLeft ? ora::ChildRecordFound : ora::ParentKeyNotFound, key.name, message);
}

// The width checks the installer adds read "CHECK constraint failed: length(col) <= n".
DbError checkError(const QString& message) {
    // "CHECK constraint failed: length(name) <= 50" becomes "value too large for column \"NAME\"
    // (maximum: 50)". Any other check text gives the generic message.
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

// Dispatches on the extended result code, which the engine turns on in configure. Unique and
// primary key failures also pass the failed columns when the message can be parsed.
DbError sqliteConstraintError(sqlite3* db, const QString& statement, const QString& message, int extendedCode,
                              const std::function<bool()>& rerun) {
    switch (extendedCode) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
        const auto failed = failedColumns(message);
        return constraintError(ora::UniqueViolated, uniqueName(db, message), message,
                               failed ? failed->columns : QStringList{});
    }
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return foreignKeyError(db, statement, message, rerun);
    case SQLITE_CONSTRAINT_NOTNULL:
        // "NOT NULL constraint failed: t.col" takes the text after the first colon and gives
        // "cannot insert NULL into (T.COL)".
        return DbError(ora::CannotInsertNull,
                       QStringLiteral("cannot insert NULL into (%1)")
                           .arg(message.section(QLatin1Char(':'), 1).trimmed().toUpper()),
                       message);
    default:
        // Check failures and every other extended constraint code end up here.
        return checkError(message);
    }
}

} // namespace vellum::db
