#include "Procedures.h"
#include "RowProcedures.h"

namespace vellum::schema {

namespace {

QStringList names(std::initializer_list<const char*> columns) {
    QStringList out;
    for (const char* column : columns)
        out << QLatin1String(column);
    return out;
}

// The columns of both reader-type procedures in argument order; the new-type procedure has the
// two dates after the remark.
QStringList readerTypeColumns(bool withDates) {
    QStringList columns =
        names({"redr_type_code", "redr_type_name", "redr_attr_1", "redr_attr_2", "redr_attr_3",
               "chk_validity_period", "max_lend_qty", "max_debt_amt", "max_preg_qty", "max_preg_days",
               "code_use_flag", "union_circ_flag", "remark"});
    if (withDates)
        columns << names({"reg_date", "upt_date"});
    return columns + names({"resp_wkr", "deposit_base", "deposit_ratio", "max_rele_qty", "max_rele_days",
                            "max_credit", "curriculum_flag"});
}

QVariantList storedArguments(const db::ProcContext& call, qsizetype count) {
    QVariantList values;
    for (qsizetype i = 0; i < count; ++i) {
        const QVariant value = call.arg(i);
        values << (value.toString().isEmpty() ? QVariant() : value);
    }
    return values;
}

// Changes the reader type named by the first argument; the update date is the server's.
void changeReaderType(db::ProcContext& call) {
    const QStringList columns = readerTypeColumns(false);
    QStringList assignments;
    for (qsizetype i = 1; i < columns.size(); ++i)
        assignments << columns[i] + QStringLiteral(" = ?");
    QVariantList values = storedArguments(call, columns.size()).mid(1);
    values << call.arg(0);
    const QString sql =
        QStringLiteral("UPDATE reader_type SET %1, upt_date = substr(%2,1,10) WHERE redr_type_code = ?")
            .arg(assignments.join(QLatin1String(", ")), serverNowSql(call.engine().dialect()));
    if (call.engine().execute(sql, values) == 0)
        db::raiseApplicationError(db::ora::NoDataFound,
                                  QStringLiteral("no data found: no reader type %1").arg(call.text(0)));
}

// The 38 columns of a rule without the two dates, which the procedure sets itself.
QStringList circRuleArgumentColumns() {
    return names({"rule_no",         "rule_name",          "time_unit",        "norm_term",
                  "limt_lend_qty",   "max_lend_qty",       "perg_ysno",        "renew_ysno",
                  "max_renew_times", "renew_bef_exp_days", "fst_renew_days",   "add_renew_days",
                  "preg_keep_days",  "min_use_days",       "use_bef_exp_days", "use_aft_asback_days",
                  "max_excd_times",  "fst_notice",         "snd_notice",       "thd_notice",
                  "unfine_ext_days", "fst_fine_days",      "fst_fine_price",   "other_fine_price",
                  "tech_fee",        "serv_fee",           "fst_notice_no",    "snd_notice_no",
                  "thd_notice_no",   "preg_notice_no",     "keep_book_qty",    "renew_calc_flag",
                  "rule_flag",       "resp_wkr",           "rele_keep_days",   "rele_flag"});
}

// Stores a rule by its code; a new rule gets today as its registration date, every save as its
// update date.
void storeCircRule(db::ProcContext& call) {
    upsertByKey(call, QStringLiteral("circ_rule"), circRuleArgumentColumns());
    const QString today = QStringLiteral("substr(%1,1,10)").arg(serverNowSql(call.engine().dialect()));
    call.engine().execute(QStringLiteral("UPDATE circ_rule SET upt_day = %1, reg_day = coalesce(reg_day, %1) "
                                         "WHERE rule_no = ?")
                              .arg(today),
                          {call.arg(0)});
}

// Moves the loans of a location that fall due within a closing period to the new due date. Loans
// already moved are due after the period, so a second run moves nothing.
void extendLoans(db::ProcContext& call) {
    call.engine().execute(QStringLiteral("UPDATE lend_lst SET norm_ret_date = ? "
                                         "WHERE location = ? AND norm_ret_date >= ? AND norm_ret_date <= ?"),
                          {call.arg(2), call.arg(3), call.arg(0), call.arg(1)});
}

// The tables besides reader that hold a reader's card number.
const char* const CardNumberReferences[] = {"reader_cert", "lend_lst", "exceed_fine_lst", "log_detl"};

// Gives a reader a new card number. The reader row is copied under the new number first and the old
// row removed last, so every foreign key holds at each statement; a new number already taken is
// refused by the reader's key.
void changeReaderKey(db::ProcContext& call) {
    db::Engine& engine = call.engine();
    QStringList others;
    for (const db::FieldInfo& field :
         engine.query(QStringLiteral("SELECT * FROM reader WHERE 1 = 0")).fields) {
        if (field.name.compare(QLatin1String("cert_id"), Qt::CaseInsensitive) != 0)
            others << field.name.toLower();
    }
    const QString copied = others.join(QLatin1String(", "));
    const QVariantList newAndOld{call.arg(1), call.arg(0)};
    if (engine.execute(
            QStringLiteral("INSERT INTO reader (cert_id, %1) SELECT ?, %1 FROM reader WHERE cert_id = ?")
                .arg(copied),
            newAndOld) == 0)
        db::raiseApplicationError(db::ora::NoDataFound,
                                  QStringLiteral("no data found: no reader %1").arg(call.text(0)));
    for (const char* table : CardNumberReferences)
        engine.execute(
            QStringLiteral("UPDATE %1 SET cert_id = ? WHERE cert_id = ?").arg(QLatin1String(table)),
            newAndOld);
    engine.execute(QStringLiteral("DELETE FROM reader WHERE cert_id = ?"), {call.arg(0)});
}

} // namespace

// The procedures of the circulation policy windows: one line per procedure.
void registerCirculationProcedures(db::ProcedureRegistry& registry) {
    addInsertProcedure(registry, QStringLiteral("insert_reader_type"), QStringLiteral("reader_type"),
                       readerTypeColumns(true));
    registry.add(QStringLiteral("XT_reader_type"), 20, 20, changeReaderType);
    registry.add(QStringLiteral("LT_circ_rule"), 36, 36, storeCircRule);
    addInsertProcedure(registry, QStringLiteral("LT_rule_comp"), QStringLiteral("rule_comp"),
                       names({"no", "rule_no", "loca_code_c", "circ_type_code_c", "redr_type_code_c",
                              "r_dep_id", "remark"}));
    addUpsertProcedure(registry, QStringLiteral("XT_open_time"), QStringLiteral("open_time"),
                       names({"location", "week", "morn_open_time", "morn_close_time", "aftn_open_time",
                              "aftn_close_time", "even_open_time", "even_close_time"}),
                       2);
    addInsertProcedure(registry, QStringLiteral("XT_close_day"), QStringLiteral("close_day"),
                       names({"location", "close_bgn_day", "close_end_day", "ext_days", "remark"}));
    registry.add(QStringLiteral("LT_batch_lend_lst2"), 5, 5, extendLoans);
    registry.add(QStringLiteral("LT_UPD_reader_key_only"), 2, 2, changeReaderKey);
}

} // namespace vellum::schema
