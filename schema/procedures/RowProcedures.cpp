/*
 * Builds parameterised SQL from table and column names for the generic save procedures, and
 * registers closures that bind a call's arguments to that SQL. The insert and update procedures
 * build their statement once, at registration; upsertByKey builds its statements on each call;
 * insertRows splits a batch into multi-row INSERTs. The insert procedures and the new values of
 * the update procedures turn empty text into NULL, while key values are bound as passed.
 */
#include "RowProcedures.h"

namespace vellum::schema {

namespace {

// For {a, b} this gives 'a = ?, b = ?'. The values bound must follow the same order.
QString assignments(const QStringList& columns) {
    QStringList parts;
    for (const QString& column : columns)
        parts << column + QStringLiteral(" = ?");
    return parts.join(QLatin1String(", "));
}

// For {a, b} this gives 'a = ? AND b = ?'.
QString keyCondition(const QStringList& keys) {
    QStringList parts;
    for (const QString& key : keys)
        parts << key + QStringLiteral(" = ?");
    return parts.join(QLatin1String(" AND "));
}

QVariantList storedValues(const db::ProcContext& call, qsizetype first, qsizetype count) {
    QVariantList values;
    for (qsizetype i = first; i < first + count; ++i) {
        const QVariant value = call.arg(i);
        values << (value.toString().isEmpty() ? QVariant() : value);
    }
    return values;
}

// Rows per multi-row insert, well below both engines' limits on bound values.
constexpr qsizetype RowsPerStatement = 500;

} // namespace

void insertRows(db::Engine& engine, const QString& table, const QStringList& columns,
                const std::vector<QVariantList>& rows) {
    // One placeholder group per row, such as '(?,?,?)' for three columns. It is repeated once for
    // each row of a chunk.
    const QString row = QLatin1Char('(') +
                        QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    const QString head =
        QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QLatin1Char(',')));
    // 1203 rows run as three statements of 500, 500 and 203 rows. No rows means no statement.
    for (size_t from = 0; from < rows.size(); from += static_cast<size_t>(RowsPerStatement)) {
        const size_t to = std::min(rows.size(), from + static_cast<size_t>(RowsPerStatement));
        QVariantList binds;
        // The binds are concatenated row after row, so each row must hold exactly one value per
        // column.
        for (size_t i = from; i < to; ++i)
            binds += rows[i];
        engine.execute(head + QStringList(static_cast<qsizetype>(to - from), row).join(QLatin1Char(',')),
                       binds);
    }
}

void upsertByKey(db::ProcContext& call, const QString& table, const QStringList& columns, int keyColumns) {
    const QStringList keys = columns.mid(0, keyColumns);
    const QStringList values = columns.mid(keyColumns);
    for (qsizetype i = 0; i < keyColumns; ++i) {
        // A key is refused when it is NULL or blank after trimming, with an error naming
        // TABLE.COLUMN in upper case.
        if (call.arg(i).isNull() || call.text(i).trimmed().isEmpty())
            db::raiseApplicationError(
                db::ora::CannotInsertNull,
                QStringLiteral("cannot insert NULL into (%1.%2)").arg(table.toUpper(), keys[i].toUpper()));
    }
    QVariantList keyValues;
    for (qsizetype i = 0; i < keyColumns; ++i)
        keyValues << call.arg(i);
    QVariantList valueList;
    for (qsizetype i = keyColumns; i < columns.size(); ++i)
        valueList << call.arg(i);

    qint64 updated = 0;
    // When there are non-key columns, the UPDATE's affected-row count decides. With key columns
    // only there is nothing to set, so the count of matching rows decides instead.
    if (!values.isEmpty()) {
        updated = call.engine().execute(
            QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, assignments(values), keyCondition(keys)),
            valueList + keyValues);
    } else {
        const db::ResultSet found = call.engine().query(
            QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, keyCondition(keys)), keyValues);
        updated = found.at(0, 0).toLongLong();
    }
    if (updated > 0)
        return;
    // The insert binds the keys and then the values, which is the order of columns.
    const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','));
    call.engine().execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), marks),
        keyValues + valueList);
}

void addUpsertProcedure(db::ProcedureRegistry& registry, const QString& name, const QString& table,
                        const QStringList& columns, int keyColumns) {
    // The minimum is keyColumns, so a call may leave out trailing non-key arguments.
    registry.add(name, keyColumns, static_cast<int>(columns.size()),
                 [table, columns, keyColumns](db::ProcContext& call) {
                     upsertByKey(call, table, columns, keyColumns);
                 });
}

void addInsertProcedure(db::ProcedureRegistry& registry, const QString& name, const QString& table,
                        const QStringList& columns) {
    const auto count = static_cast<int>(columns.size());
    // The statement is built once here and captured, so each call only binds its count arguments.
    const QString marks = QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), marks);
    registry.add(name, count, count, [sql, count](db::ProcContext& call) {
        call.engine().execute(sql, storedValues(call, 0, count));
    });
}

void addUpdateProcedure(db::ProcedureRegistry& registry, const QString& name, const QString& table,
                        const QStringList& columns, const QStringList& keys) {
    const auto count = static_cast<int>(columns.size());
    const auto keyCount = static_cast<int>(keys.size());
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, assignments(columns), keyCondition(keys));
    registry.add(name, count + keyCount, count + keyCount,
                 [sql, count, keyCount, table](db::ProcContext& call) {
                     // The key values that follow are bound as passed, without the empty-to-NULL
                     // change applied to the new values.
                     QVariantList values = storedValues(call, 0, count);
                     for (qsizetype i = count; i < count + keyCount; ++i)
                         values << call.arg(i);
                     // Zero affected rows raises NoDataFound naming the table, so a key that
                     // matches no row is reported and not passed over silently.
                     if (call.engine().execute(sql, values) == 0)
                         db::raiseApplicationError(
                             db::ora::NoDataFound,
                             QStringLiteral("no data found: no such row of %1").arg(table.toUpper()));
                 });
}

} // namespace vellum::schema
