/*
 * Registers three procedures: one returns the server's local date and time as text, one writes an
 * operation-log row stamped with that time, and one runs ANALYZE. serverNowSql supplies the
 * per-dialect SQL expression that both time procedures embed, so the time comes from the database
 * server and not from the client.
 */
#include "Procedures.h"

namespace vellum::schema {

QString serverNowSql(db::Dialect dialect) {
    // SQLite uses strftime with 'localtime'; every other dialect uses to_char over LOCALTIMESTAMP.
    // Both give a 19-character text whose characters 1 to 10 are the date and 12 to 19 the time,
    // which writeLogRow's substr calls depend on.
    return dialect == db::Dialect::SQLite
               ? QStringLiteral("strftime('%Y-%m-%d %H:%M:%S','now','localtime')")
               : QStringLiteral("to_char(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS')");
}

namespace {

void serverDate(db::ProcContext& call) {
    const db::ResultSet now =
        call.engine().query(QStringLiteral("SELECT ") + serverNowSql(call.engine().dialect()));
    call.setOutput(0, now.at(0, 0).toString());
}

// One operation-log row; the date and time are the server's.
void writeLogRow(db::ProcContext& call) {
    const QString now = serverNowSql(call.engine().dialect());
    QVariantList values;
    // The registry admits exactly ten arguments, and they fill the first ten columns in order.
    for (qsizetype i = 0; i < 10; ++i)
        values << call.arg(i);
    call.engine().execute(
        QStringLiteral("INSERT INTO log_detl (log_type, wkr_no, computer, location_name, "
                       "marc_rec_no, prop_no, cert_id, data1, data2, data3, log_date, log_time) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?, substr(%1,1,10), substr(%1,12,8))")
            .arg(now),
        values);
}

void analyzeSchema(db::ProcContext& call) {
    call.engine().execute(QStringLiteral("ANALYZE"));
}

} // namespace

void registerCoreProcedures(db::ProcedureRegistry& registry) {
    registry.add(QStringLiteral("SYS_GetServerDate"), 1, 1, serverDate);
    registry.add(QStringLiteral("xt_log_detl"), 10, 10, writeLogRow);
    registry.add(QStringLiteral("dbms_utility.analyze_schema"), 1, 2, analyzeSchema);
}

} // namespace vellum::schema
