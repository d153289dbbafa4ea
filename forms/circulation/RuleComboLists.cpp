/*
 * Loads the code lists and circulation rules the rule windows offer, and puts rule terms into
 * words. readCodeList fills each list from the first two columns of its query. ComboLists::load
 * reads the four lists and then the rules in use, stopping at the first failed read.
 */
#include "RuleComboLists.h"

#include "DbCalls.h"
#include "basLibCommon.h"

bool readCodeList(const QString& sql, CodeList& list) {
    SelectResult rows;
    if (!dbSelect(sql, rows))
        return false;
    // Columns are taken by position, so the query's column names do not matter.
    const QString codeColumn = rows.fieldName(0);
    const QString nameColumn = rows.fieldName(1);
    // The list is cleared only after the query succeeds, so a failed read leaves the old entries.
    list.entries.clear();
    for (const SelectRecord& entry : rows.records())
        list.entries.emplace_back(entry.text(codeColumn), entry.text(nameColumn));
    return true;
}

QString CodeList::nameOf(const QString& code) const {
    // Linear search; an unknown code is returned as itself.
    for (const auto& [entryCode, name] : entries) {
        if (entryCode == code)
            return name;
    }
    return code;
}

QString CodeList::namesOf(const QString& storedList) const {
    if (storedList.trimmed() == QLatin1String("*"))
        return QStringLiteral("全部");
    QStringList names;
    // Example: "01, 02" gives the two names joined by ","; empty parts are dropped.
    for (const QString& code : storedList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << nameOf(code.trimmed());
    return names.join(QLatin1Char(','));
}

QString RuleTerms::unitInWords() const {
    // Any unit other than "H" reads as days.
    return timeUnit == QLatin1String("H") ? QStringLiteral("小时") : QStringLiteral("天");
}

QString RuleTerms::renewBaseInWords() const {
    // Any flag other than "0" reads as counted from the due date.
    return renewCalcFlag == QLatin1String("0") ? QStringLiteral("当前日算起") : QStringLiteral("期满日算起");
}

QString RuleTerms::inWords() const {
    // The renewal count and base are shown only when renewals are allowed ("1").
    const QString renewal = renewAllowed == QLatin1String("1")
                                ? QStringLiteral("可续借%1次（%2）").arg(maxRenewTimes, renewBaseInWords())
                                : QStringLiteral("不可续借");
    return QStringLiteral("正常借期%1%2，限借%3册，本地最多%4册，%5，%6")
        .arg(normTerm, unitInWords(), lendQty, maxLendQty,
             pregAllowed == QLatin1String("1") ? QStringLiteral("可预约") : QStringLiteral("不可预约"),
             renewal);
}

bool ComboLists::load() {
    // The reads short-circuit: after a failure, the lists read before it hold new data and the
    // rest keep their old entries.
    if (!readCodeList(CirculationLocationsQuery, locations) ||
        !readCodeList(
            QStringLiteral("SELECT circ_type_code,circ_type_name FROM circ_type_code WHERE code_use_flag='1' "
                           "ORDER BY circ_type_code "),
            circTypes) ||
        !readCodeList(
            QStringLiteral("SELECT redr_type_code, redr_type_name FROM reader_type WHERE code_use_flag='1' "
                           "ORDER BY redr_type_code"),
            readerTypes) ||
        !readCodeList(
            QStringLiteral("SELECT dep_id,dep_name FROM department WHERE use_flag='1' ORDER BY dep_id "),
            departments))
        return false;
    SelectResult rows;
    if (!dbSelect(
            QStringLiteral("SELECT rule_no, rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty, "
                           "perg_ysno, renew_ysno, max_renew_times, renew_calc_flag FROM circ_rule WHERE "
                           "rule_flag='1' ORDER BY rule_no"),
            rows))
        return false;
    rules.clear();
    for (const SelectRecord& rule : rows.records()) {
        rules.push_back({rule.text(u"rule_no"), rule.text(u"rule_name"), rule.text(u"time_unit"),
                         rule.text(u"norm_term"), rule.text(u"limt_lend_qty"), rule.text(u"max_lend_qty"),
                         rule.text(u"perg_ysno"), rule.text(u"renew_ysno"), rule.text(u"max_renew_times"),
                         rule.text(u"renew_calc_flag")});
    }
    return true;
}

const RuleTerms* ComboLists::rule(const QString& ruleNo) const {
    // The pointer points into rules, so the next load, which clears and refills that vector,
    // invalidates it. Returns nullptr for an unknown rule number.
    for (const RuleTerms& terms : rules) {
        if (terms.ruleNo == ruleNo)
            return &terms;
    }
    return nullptr;
}
