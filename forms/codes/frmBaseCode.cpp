#include "frmBaseCode.h"

#include "CodeCache.h"
#include "RuntimeEnv.h"
#include "WindowRegistry.h"

VELLUM_REGISTER_WINDOW(frmBaseCode)

namespace {

using Kind = GridModel::CellKind;

GridModel::Column text(const char* caption) {
    return {QString::fromUtf8(caption), Kind::Text, true};
}
GridModel::Column flag() {
    return {QStringLiteral("启用"), Kind::Check, true};
}

std::vector<CodeTab> codeTabs() {
    std::vector<CodeTab> tabs(8);
    tabs[0] = {
        QStringLiteral("doc_type_code"),
        QStringLiteral("doc_type_code"),
        QStringLiteral("文献类型代码"),
        QStringLiteral("SELECT doc_type_code,doc_type_name,code_use_flag,doc_type_prop FROM doc_type_code "
                       "ORDER BY doc_type_sort "),
        QStringLiteral("XT_doc_type_code"),
        {text("代码"), text("名称"), flag(), text("属性")},
        {},
        2,
        {1},
        {QStringLiteral("99")},
        true,
        true,
        true,
        QStringLiteral("用于定义图书，期刊的文献类型。如中文图书，中文期刊等。")};
    tabs[1] = {
        QStringLiteral("classifica_code"),
        QStringLiteral("cls_id"),
        QStringLiteral("分类法代码"),
        QStringLiteral("SELECT cls_id,cls_name,marc_field,remark,code_use_flag FROM classifica_code ORDER BY "
                       "cls_id "),
        QStringLiteral("XT_classifica_code"),
        {text("代码"), text("名称"), text("MARC字段"), text("备注"), flag()},
        QStringLiteral("00"),
        4,
        {1},
        {},
        true,
        true,
        true,
        QStringLiteral("用于定义图书馆所使用的分类法（包括当前及以往所使用过的）。如中图法、科图法等。")};
    tabs[2] = {QStringLiteral("carrier_code"),
               QStringLiteral("carrier_code"),
               QStringLiteral("载体代码"),
               QStringLiteral("SELECT carrier_code, carrier_name, code_use_flag FROM carrier_code ORDER BY "
                              "carrier_code "),
               QStringLiteral("XT_carrier_code"),
               {text("代码"), text("名称"), flag()},
               QStringLiteral("000"),
               2,
               {1},
               {},
               true,
               true,
               true,
               QStringLiteral("用于定义图书文献的载体类型。")};
    tabs[3] = {QStringLiteral("country_code"),
               QStringLiteral("country_code"),
               QStringLiteral("国家及地区代码"),
               QStringLiteral("SELECT country_code,country_name,code_use_flag FROM country_code ORDER BY "
                              "country_code "),
               QStringLiteral("XT_country_code"),
               {text("代码"), text("名称"), flag()},
               {},
               2,
               {0, 1},
               {},
               true,
               true,
               true,
               QStringLiteral("用于定义图书文献的出版国家及地区。")};
    tabs[4] = {
        QStringLiteral("language_code"),
        QStringLiteral("lang_code"),
        QStringLiteral("语种代码"),
        QStringLiteral("SELECT lang_code,lang_name,code_use_flag FROM language_code ORDER BY lang_code "),
        QStringLiteral("XT_language_code"),
        {text("代码"), text("名称"), flag()},
        {},
        2,
        {0, 1},
        {},
        true,
        true,
        true,
        QStringLiteral("用于定义图书文献的语种。")};
    tabs[5] = {
        QStringLiteral("money_type"),
        QStringLiteral("money_code"),
        QStringLiteral("货币代码"),
        QStringLiteral("SELECT money_code, money_name, exchange_rate,CURRENCY_SYMBOL,CODE_USE_FLAG FROM "
                       "money_type ORDER BY money_code "),
        QStringLiteral("XT_money_type"),
        {text("代码"), text("名称"), {QStringLiteral("汇率"), Kind::Number, true}, text("符号"), flag()},
        QStringLiteral("0000"),
        4,
        {1},
        {},
        true,
        true,
        true,
        QStringLiteral("用于定义货币的代码，名称。")};
    tabs[6] = {QStringLiteral("CLS_GROUP"),
               QStringLiteral("GRP_CODE"),
               QStringLiteral("分类种次号分组"),
               QStringLiteral("SELECT GRP_CODE,GRP_NAME FROM CLS_GROUP ORDER BY GRP_CODE "),
               QStringLiteral("XT_cls_group_code"),
               {text("代码"), text("名称")},
               QStringLiteral("00"),
               -1,
               {0, 1},
               {},
               true,
               false,
               true,
               QStringLiteral("用于定义分类种次号的代码，名称。")};
    tabs[7] = {
        QStringLiteral("source_code"),
        QStringLiteral("source_code"),
        QStringLiteral("文献来源代码"),
        QStringLiteral(" SELECT source_code,source_name,full_link,code_use_flag FROM source_code ORDER BY "
                       "source_code "),
        QStringLiteral("XT_source_code"),
        {text("代码"), text("名称"), text("链接"), flag()},
        QStringLiteral("00"),
        3,
        {1},
        {},
        true,
        true,
        false,
        QStringLiteral("用于定义文献来源的代码，名称。")};
    return tabs;
}

} // namespace

frmBaseCode::frmBaseCode(QWidget* parent)
    : CodeTableWindow(QStringLiteral("BaseCode"), QStringLiteral("系统基本代码管理"), codeTabs(), parent) {
    setObjectName(QStringLiteral("frmBaseCode"));
    openTabs();
}

// Document types also store their position in the grid as their sort order ("001", "002", ...).
QString frmBaseCode::saveArguments(int tab, int row) const {
    QString arguments = CodeTableWindow::saveArguments(tab, row);
    if (tab == DocType)
        arguments +=
            QLatin1Char(',') + argument(QStringLiteral("%1").arg(row + 1, 3, 10, QLatin1Char('0')), true);
    return arguments;
}

void frmBaseCode::afterChange(int tab) {
    if (tab == Classification)
        LIB_RefreshClassificationCache();
}

bool frmBaseCode::canMoveRows(int tab) const {
    return tab == DocType;
}

bool frmBaseCode::canAdd(int tab) const {
    return tab != ClsGroup || gEnv.clsGroupSession;
}

bool frmBaseCode::canSave(int tab) const {
    return tab != ClsGroup || gEnv.clsGroupSession;
}
