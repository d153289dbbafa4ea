#include "RowProcedures.h"

namespace vellum::schema {

namespace {

QString assignments(const QStringList& columns) {
    QStringList parts;
    for (const QString& column : columns)
        parts << column + QStringLiteral(" = ?");
    return parts.join(QLatin1String(", "));
}

QString keyCondition(const QStringList& keys) {
    QStringList parts;
    for (const QString& key : keys)
        parts << key + QStringLiteral(" = ?");
    return parts.join(QLatin1String(" AND "));
}

} // namespace

void upsertByKey(db::ProcContext& call, const QString& table, const QStringList& columns, int keyColumns) {
    const QStringList keys = columns.mid(0, keyColumns);
    const QStringList values = columns.mid(keyColumns);
    for (qsizetype i = 0; i < keyColumns; ++i) {
        if (call.arg(i).isNull() || call.text(i).trimmed().isEmpty())
            db::raiseApplicationError(
                1400,
                QStringLiteral("cannot insert NULL into (%1.%2)").arg(table.toUpper(), keys[i].toUpper()));
    }
    QVariantList keyValues;
    for (qsizetype i = 0; i < keyColumns; ++i)
        keyValues << call.arg(i);
    QVariantList valueList;
    for (qsizetype i = keyColumns; i < columns.size(); ++i)
        valueList << call.arg(i);

    qint64 updated = 0;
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
    const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','));
    call.engine().execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), marks),
        keyValues + valueList);
}

void addUpsertProcedure(db::ProcedureRegistry& registry, const QString& name, const QString& table,
                        const QStringList& columns, int keyColumns) {
    registry.add(name, keyColumns, static_cast<int>(columns.size()),
                 [table, columns, keyColumns](db::ProcContext& call) {
                     upsertByKey(call, table, columns, keyColumns);
                 });
}

} // namespace vellum::schema
