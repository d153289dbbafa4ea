/*
 * Fills and reads the in-memory copies of the shared code tables. Each entry number selects a
 * fixed query description, from which codeCacheQuery builds a SELECT, optionally filtered on a
 * flag column equal to "1" and ordered. LIB_ReloadCodeCache runs that SELECT into gCodeCache at
 * the same index, and LoadCodeCache does so for entries 1 to 25 in turn, stopping at the first
 * failure. The name lookups search an entry's column 0 for the code and read column 1 of the same
 * row, so they are used only on entries that list the code first and the name second.
 */
#include "CodeCache.h"

#include "DbCalls.h"
#include "LogFile.h"
#include "basLibCommon.h"

// One SelectResult per entry, indexed directly by the cache constants; slot 0 is never filled by
// LoadCodeCache.
std::array<SelectResult, cache::Count + 1> gCodeCache;

namespace {

// The pieces of one entry's SELECT, held as string literals so the static table needs no
// allocation.
struct CacheQuery {
    const char* columns;
    const char* table;
    const char* filterColumn; // nullptr: every row
    const char* order;        // nullptr: no order
};

// Indexes the table without a range check, so entry must lie in 0..cache::Count; row 0 is empty
// and all its pointers are null.
const CacheQuery& queryOf(int entry) {
    // The rows must stay in the order of the numbers in cache::. Entries 3 and 5 read the same
    // location_lst columns in the same order.
    static const CacheQuery queries[cache::Count + 1] = {
        {},
        {"rule_no, rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty, perg_ysno, renew_ysno, "
         "max_renew_times, renew_bef_exp_days, fst_renew_days, add_renew_days, preg_keep_days, min_use_days, "
         "use_bef_exp_days, use_aft_asback_days, max_excd_times, fst_notice, snd_notice, thd_notice, "
         "unfine_ext_days, fst_fine_days, fst_fine_price, other_fine_price, tech_fee, serv_fee, "
         "fst_notice_no, "
         "snd_notice_no, thd_notice_no, preg_notice_no, keep_book_qty, renew_calc_flag, rule_flag, reg_day, "
         "upt_day, resp_wkr, rele_keep_days",
         "circ_rule", "code_use_flag", "rule_no"},
        {"no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c, r_dep_id", "rule_comp", nullptr,
         "no DESC"},
        {"location, location_name, location_property, short_loca_name", "location_lst", nullptr,
         "location_name"},
        {"stat_type_name, stat_type_code", "stat_type_code", nullptr, nullptr},
        {"location, location_name, location_property, short_loca_name", "location_lst", nullptr,
         "location_name"},
        {"circ_type_code, circ_type_name, remark", "circ_type_code", "code_use_flag", "circ_type_code"},
        {"cls_id, circ_type_code, class", "circ_type_sort", nullptr, "cls_id, circ_type_code"},
        {"cls_id, cls_name, marc_field", "classifica_code", "code_use_flag", "cls_id"},
        {"grp_code, grp_name", "cls_group", nullptr, "grp_code"},
        {"DISTINCT template_no, template_name, cls_id", "stat_template", nullptr, nullptr},
        {"doc_type_code, doc_type_name, doc_type_prop", "doc_type_code", "code_use_flag", "doc_type_sort"},
        {"carrier_code, carrier_name", "carrier_code", "code_use_flag", "carrier_code"},
        {"get_mode_code, get_mode_name", "get_mode_code", "code_use_flag", "get_mode_code"},
        {"lang_code, lang_name", "language_code", "code_use_flag", "lang_code"},
        {"country_code, country_name", "country_code", "code_use_flag", "country_code"},
        {"redr_type_code, redr_type_name, chk_validity_period, max_lend_qty, max_debt_amt, max_preg_qty, "
         "max_preg_days, deposit_base, deposit_ratio, redr_attr_1, redr_attr_2, redr_attr_3, "
         "UNION_CIRC_FLAG, "
         "max_rele_qty, max_rele_days",
         "reader_type", "code_use_flag", "redr_type_code"},
        {"lend_grd, remark", "lend_grd", "code_use_flag", "lend_grd"},
        {"volt_code, volt_name, df_type, df_value", "violate_code", "code_use_flag", "volt_code"},
        {"wkr_no, wkr_name", "lib_worker", nullptr, "wkr_name"},
        {"close_bgn_day, close_end_day, ext_days, location", "CLOSE_DAY", nullptr, "location, close_bgn_day"},
        {"morn_open_time, aftn_open_time, even_open_time, week, location", "open_time", nullptr, "week"},
        {"dep_id, dep_name", "department", "use_flag", "dep_id"},
        {"group_id, group_name", "loca_group", "use_flag", "group_id"},
        {"r_group_id, redr_type_code_r, max_lend_qty, circ_type_code_r", "group_rule_comp", nullptr,
         "r_group_id"},
        {"limit_type_code, limit_type_name", "limit_type", "limit_use_flag", "limit_type_code"},
    };
    return queries[entry];
}

// Scans the records linearly, comparing column 0 as text. It returns the record's own grid row
// rather than its position in records(), and -1 when nothing matches, including when the entry was
// never loaded.
qsizetype rowOf(int entry, const QString& code) {
    const SelectResult& rows = gCodeCache[static_cast<size_t>(entry)];
    // Every entry's first column is its code.
    for (const SelectRecord& record : rows.records()) {
        if (record.textView(0) == code)
            return record.gridRow();
    }
    return -1;
}

// Column 1 of the matching row is the name; a code that is not cached yields an empty string
// rather than an error.
QString lookup(int entry, const QString& code) {
    const qsizetype row = rowOf(entry, code);
    return row < 0 ? QString() : gCodeCache[static_cast<size_t>(entry)].text(row, 1);
}

} // namespace

// Example: entry 6 gives "SELECT circ_type_code, circ_type_name, remark FROM circ_type_code WHERE
// code_use_flag = ", then LIB_SQLStr of "1", then " ORDER BY circ_type_code".
QString codeCacheQuery(int entry) {
    const CacheQuery& q = queryOf(entry);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(q.columns), QLatin1String(q.table));
    if (q.filterColumn != nullptr)
        sql += QStringLiteral(" WHERE %1 = ").arg(QLatin1String(q.filterColumn)) +
               LIB_SQLStr(QStringLiteral("1"));
    if (q.order != nullptr)
        sql += QStringLiteral(" ORDER BY ") + QLatin1String(q.order);
    return sql;
}

// dbSelect leaves the statement in gstrSQL and records any failure in gLastErr; the result is 0 on
// success and -1 on failure.
short LIB_ReloadCodeCache(int entry) {
    return dbSelect(codeCacheQuery(entry), gCodeCache[static_cast<size_t>(entry)]) ? 0 : -1;
}

short LoadCodeCache() {
    // Entries are loaded in number order. A failure returns at once, so the later entries are not
    // re-read.
    for (int entry = 1; entry <= cache::Count; ++entry) {
        // Entry 3 is skipped once it has columns, that is, once it has been loaded before; every
        // other entry is re-read on each call.
        if (entry == cache::Location && gCodeCache[cache::Location].fieldCount() > 0)
            continue;
        if (LIB_ReloadCodeCache(entry) != 0) {
            // The start-up reports the failure itself; the cause goes to the local log.
            LIB_WriteLogFile(gLastErr.description, logmode::Append);
            LIB_WriteLogFile(gstrSQL, logmode::Append);
            // Clearing gLastErr leaves the caller with only the -1; the details stay in the local
            // log.
            gLastErr = LastErrorRecord{};
            return -1;
        }
    }
    return 0;
}

// Builds the same statement codeCacheQuery(8) builds, written out by hand, and refills only entry
// 8.
short LIB_RefreshClassificationCache() {
    const QString sql = QStringLiteral("SELECT cls_id,cls_name,marc_field "
                                       "  FROM classifica_code "
                                       " WHERE code_use_flag = ") +
                        LIB_SQLStr(QStringLiteral("1")) + QStringLiteral(" ORDER BY cls_id");
    return dbSelect(sql, gCodeCache[cache::Classification]) ? 0 : -1;
}

// Reads entry 5, not entry 3; both hold the same location rows, so the name comes from
// location_name in column 1.
QString LIB_GetLocationName(const QString& code) {
    return lookup(cache::LocationShort, code);
}
QString LIB_GetDepName(const QString& code) {
    return lookup(cache::Department, code);
}
QString LIB_GetDocTypeName(const QString& code) {
    return lookup(cache::DocType, code);
}
QString LIB_GetReaderTypeName(const QString& code) {
    return lookup(cache::ReaderType, code);
}
QString LIB_GetCircTypeName(const QString& code) {
    return lookup(cache::CircType, code);
}
QString LIB_GetClsName(const QString& code) {
    return lookup(cache::Classification, code);
}
// These two return the grid row so that callers can read other columns of the same record.
qsizetype LIB_GetDocTypeRow(const QString& code) {
    return rowOf(cache::DocType, code);
}
qsizetype LIB_GetClsRow(const QString& code) {
    return rowOf(cache::Classification, code);
}
