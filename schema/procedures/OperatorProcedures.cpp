#include "Procedures.h"

namespace vellum::schema {

namespace {

// The arguments of XT_lib_worker, in order; the server keeps the dates.
const QStringList WorkerColumns = {
    QStringLiteral("wkr_no"),     QStringLiteral("password"),     QStringLiteral("wkr_idcard"),
    QStringLiteral("wkr_name"),   QStringLiteral("wkr_sex"),      QStringLiteral("wkr_dept"),
    QStringLiteral("wkr_title"),  QStringLiteral("wkr_post"),     QStringLiteral("wkr_addr"),
    QStringLiteral("wkr_tele"),   QStringLiteral("wkr_postcode"), QStringLiteral("wkr_email"),
    QStringLiteral("code1"),      QStringLiteral("code2"),        QStringLiteral("wkr_flag"),
    QStringLiteral("wkr_remark"), QStringLiteral("lib_code"),     QStringLiteral("cata_level")};
constexpr int PasswordArgument = 1;

QVariant storedValue(const db::ProcContext& call, qsizetype i) {
    const QVariant value = call.arg(i);
    return value.toString().isEmpty() ? QVariant() : value;
}

// Inserts a new operator or updates an existing one. A null password keeps the stored one, so that
// a client never needs to read a password back in order to save the other fields.
void saveWorker(db::ProcContext& call) {
    if (call.text(0).trimmed().isEmpty())
        db::raiseApplicationError(db::ora::CannotInsertNull,
                                  QStringLiteral("cannot insert NULL into (LIB_WORKER.WKR_NO)"));
    const bool keepPassword = call.arg(PasswordArgument).isNull();
    const QString today = QStringLiteral("substr(%1,1,10)").arg(serverNowSql(call.engine().dialect()));
    QStringList assignments;
    QVariantList values;
    for (qsizetype i = 1; i < WorkerColumns.size(); ++i) {
        if (i == PasswordArgument && keepPassword)
            continue;
        assignments << WorkerColumns[i] + QStringLiteral(" = ?");
        values << storedValue(call, i);
    }
    const qint64 updated =
        call.engine().execute(QStringLiteral("UPDATE lib_worker SET %1, upt_date = %2 WHERE wkr_no = ?")
                                  .arg(assignments.join(QLatin1String(", ")), today),
                              values << call.arg(0));
    if (updated > 0)
        return;
    QVariantList row;
    for (qsizetype i = 0; i < WorkerColumns.size(); ++i)
        row << storedValue(call, i);
    const QString marks = QStringList(WorkerColumns.size(), QStringLiteral("?")).join(QLatin1Char(','));
    call.engine().execute(
        QStringLiteral("INSERT INTO lib_worker (%1, reg_date, upt_date) VALUES (%2, %3, %3)")
            .arg(WorkerColumns.join(QLatin1Char(',')), marks, today),
        row);
}

// A grant of one item to one operator: (item, operator number); granting it twice keeps one row.
db::Procedure grant(const QString& table, const QString& itemColumn) {
    const QString sql = QStringLiteral("INSERT INTO %1 (wkr_no, %2) SELECT ?, ? WHERE NOT EXISTS "
                                       "(SELECT 1 FROM %1 WHERE wkr_no = ? AND %2 = ?)")
                            .arg(table, itemColumn);
    return [sql](db::ProcContext& call) {
        const QVariantList key = {call.text(1), call.text(0)};
        call.engine().execute(sql, key + key);
    };
}

} // namespace

// The save procedures of the operator editor: one line per procedure.
void registerOperatorProcedures(db::ProcedureRegistry& registry) {
    registry.add(QStringLiteral("XT_lib_worker"), 18, 18, saveWorker);
    registry.add(QStringLiteral("XT_user_comp_lst"), 2, 2,
                 grant(QStringLiteral("user_comp_lst"), QStringLiteral("comp_name")));
    registry.add(QStringLiteral("XT_user_location"), 2, 2,
                 grant(QStringLiteral("user_location"), QStringLiteral("location")));
}

} // namespace vellum::schema
