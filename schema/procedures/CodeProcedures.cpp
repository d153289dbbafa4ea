/*
 * Registers one save procedure per code table, each built by addUpsertProcedure from a row of the
 * table below. Each row holds the procedure name, the table name and the table's columns.
 */
#include "Procedures.h"
#include "RowProcedures.h"

namespace vellum::schema {

// The save procedures of the code tables and the circulation base codes: one row by its key.
void registerCodeProcedures(db::ProcedureRegistry& registry) {
    // The column names are one comma-separated string with no spaces, in argument order. A space
    // would stay part of a name after the split.
    const struct {
        const char* procedure;
        const char* table;
        const char* columns;
    } tables[] = {
        {"XT_doc_type_code", "doc_type_code",
         "doc_type_code,doc_type_name,code_use_flag,doc_type_prop,doc_type_sort"},
        {"XT_classifica_code", "classifica_code", "cls_id,cls_name,marc_field,remark,code_use_flag"},
        {"XT_carrier_code", "carrier_code", "carrier_code,carrier_name,code_use_flag"},
        {"XT_country_code", "country_code", "country_code,country_name,code_use_flag"},
        {"XT_language_code", "language_code", "lang_code,lang_name,code_use_flag"},
        {"XT_money_type", "money_type", "money_code,money_name,exchange_rate,currency_symbol,code_use_flag"},
        {"XT_cls_group_code", "cls_group", "grp_code,grp_name"},
        {"XT_source_code", "source_code", "source_code,source_name,full_link,code_use_flag"},
        {"XT_lend_grd", "lend_grd", "lend_grd,remark,code_use_flag"},
        {"LT_violate_code", "violate_code", "volt_code,volt_name,df_type,df_value,remark,code_use_flag"},
        {"XT_circ_type_code", "circ_type_code", "circ_type_code,circ_type_name,remark,code_use_flag"},
        {"lt_dep_code", "department", "dep_id,dep_name,dep_py,use_flag"},
        {"lt_limit_type", "limit_type", "limit_type_code,limit_type_name,remark,limit_use_flag"},
    };
    // The loop adds one procedure per row, so adding a code table needs only a new row. The
    // procedure names are registered exactly as written, mixed case included.
    for (const auto& t : tables) {
        // For example, "cls_id,cls_name,marc_field,remark,code_use_flag" splits into five column
        // names.
        addUpsertProcedure(registry, QLatin1String(t.procedure), QLatin1String(t.table),
                           QString::fromLatin1(t.columns).split(QLatin1Char(',')));
    }
}

} // namespace vellum::schema
