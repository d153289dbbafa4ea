#include "RuleComboLists.h"

#include "basLibCommon.h"

bool readCodeList(const QString& sql, CodeList& list) {
    SelectResult rows;
    gstrSQL = sql;
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    list.entries.clear();
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r)
        list.entries.emplace_back(rows.text(r, 0), rows.text(r, 1));
    return true;
}

QString CodeList::nameOf(const QString& code) const {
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
    for (const QString& code : storedList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << nameOf(code.trimmed());
    return names.join(QLatin1Char(','));
}

QString RuleTerms::unitInWords() const {
    return timeUnit == QLatin1String("H") ? QStringLiteral("小时") : QStringLiteral("天");
}

QString RuleTerms::renewBaseInWords() const {
    return renewCalcFlag == QLatin1String("0") ? QStringLiteral("当前日算起") : QStringLiteral("期满日算起");
}

QString RuleTerms::inWords() const {
    const QString renewal = renewAllowed == QLatin1String("1")
                                ? QStringLiteral("可续借%1次（%2）").arg(maxRenewTimes, renewBaseInWords())
                                : QStringLiteral("不可续借");
    return QStringLiteral("正常借期%1%2，限借%3册，本地最多%4册，%5，%6")
        .arg(normTerm, unitInWords(), lendQty, maxLendQty,
             pregAllowed == QLatin1String("1") ? QStringLiteral("可预约") : QStringLiteral("不可预约"),
             renewal);
}

bool ComboLists::load() {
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
    gstrSQL = QStringLiteral(
        "SELECT rule_no, rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty, perg_ysno, "
        "renew_ysno, max_renew_times, renew_calc_flag FROM circ_rule WHERE rule_flag='1' "
        "ORDER BY rule_no");
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    rules.clear();
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r) {
        rules.push_back({rows.text(r, 0), rows.text(r, 1), rows.text(r, 2), rows.text(r, 3), rows.text(r, 4),
                         rows.text(r, 5), rows.text(r, 6), rows.text(r, 7), rows.text(r, 8),
                         rows.text(r, 9)});
    }
    return true;
}

const RuleTerms* ComboLists::rule(const QString& ruleNo) const {
    for (const RuleTerms& terms : rules) {
        if (terms.ruleNo == ruleNo)
            return &terms;
    }
    return nullptr;
}
