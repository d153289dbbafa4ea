/*
 * Describes the system's base code tables as CodeTab entries that CodeTableWindow turns into tabs.
 * Each entry gives the table, its key column, the query that reads it, the procedure that writes
 * it, the grid columns and per-tab options. Document types add a hook that stores each row's grid
 * position as its sort order, and the classification-number groups add a hook that makes editing
 * depend on the session.
 */
#include "frmBaseCode.h"

#include "CodeCache.h"
#include "RuntimeEnv.h"
#include "WindowRegistry.h"

// Registers the window with the commands New, Delete, Save, Cancel, Up and Down.
VELLUM_REGISTER_WINDOW(frmBaseCode, New, Delete, Save, Cancel, Up, Down)

namespace {

using columns::flag;
using columns::text;

// Document types are typed; their attribute is a monograph, a serial or other.
const QStringList DocTypeProperties = {QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("O")};
// Countries and languages go by letter codes ("CN", "chi").
const QString LetterCode = QStringLiteral("[A-Za-z0-9]{1,3}");

// Document types also store their position in the grid as their sort order ("001", "002", ...).
QStringList docTypeArguments(const GridModel& grid, int row) {
    // The row's 1-based position is zero-padded to three digits, so row 0 gives "001" and row 11
    // "012". From row 999 on it has four digits. Since the read query orders by doc_type_sort, the
    // stored order is the grid order at save time.
    return CodeTableWindow::cellArguments(grid, row, true)
           << CodeTableWindow::argument(QStringLiteral("%1").arg(row + 1, 3, 10, QLatin1Char('0')), true);
}

// A generated code: digits of its pattern's width.
GridModel::Column generatedCode(const QString& pattern) {
    // The pattern's length sets the width, so "00" gives a two-digit code column.
    return columns::code(digitsPattern(static_cast<int>(pattern.size())));
}

// Each call builds a fresh list. The group lambda reads gEnv.clsGroupSession each time it is
// called, not when the list is built.
std::vector<CodeTab> codeTabs() {
    // Classification-number groups are edited only while the session allows it.
    const auto clsGroupSession = [] { return gEnv.clsGroupSession; };
    // Document types, countries, languages and classification-number groups require both code and
    // name. The other tabs require only the name and carry a codePattern. useFlagColumn is the
    // index of the flag() column; the groups table has none. Only document types protect a code
    // ("99") and have movable rows, only the groups table disallows deleting, only the source
    // codes keep their case, and only classification has refreshCache. The money table has no
    // cache entry.
    std::vector<CodeTab> tabs{
        {.table = QStringLiteral("doc_type_code"),
         .keyColumn = QStringLiteral("doc_type_code"),
         .caption = QStringLiteral("文献类型代码"),
         .readSql = QStringLiteral("SELECT doc_type_code,doc_type_name,code_use_flag,doc_type_prop FROM "
                                   "doc_type_code ORDER BY doc_type_sort "),
         .procedure = QStringLiteral("XT_doc_type_code"),
         .columns = {columns::code(digitsPattern(4)), text("名称"), flag(),
                     columns::choice("属性", DocTypeProperties)},
         .useFlagColumn = 2,
         .requiredColumns = {0, 1},
         .protectedCodes = {QStringLiteral("99")},
         .movableRows = true,
         .help = QStringLiteral("用于定义图书，期刊的文献类型。如中文图书，中文期刊等。"),
         .cacheEntry = cache::DocType,
         .hooks = {.arguments = docTypeArguments}},
        {.table = QStringLiteral("classifica_code"),
         .keyColumn = QStringLiteral("cls_id"),
         .caption = QStringLiteral("分类法代码"),
         .readSql = QStringLiteral(
             "SELECT cls_id,cls_name,marc_field,remark,code_use_flag FROM classifica_code ORDER BY cls_id "),
         .procedure = QStringLiteral("XT_classifica_code"),
         .columns = {generatedCode(QStringLiteral("00")), text("名称"), text("MARC字段"), text("备注"),
                     flag()},
         .codePattern = QStringLiteral("00"),
         .useFlagColumn = 4,
         .requiredColumns = {1},
         .help =
             QStringLiteral("用于定义图书馆所使用的分类法（包括当前及以往所使用过的）。如中图法、科图法等。"),
         .cacheEntry = cache::Classification,
         .refreshCache = LIB_RefreshClassificationCache},
        {.table = QStringLiteral("carrier_code"),
         .keyColumn = QStringLiteral("carrier_code"),
         .caption = QStringLiteral("载体代码"),
         .readSql = QStringLiteral(
             "SELECT carrier_code, carrier_name, code_use_flag FROM carrier_code ORDER BY carrier_code "),
         .procedure = QStringLiteral("XT_carrier_code"),
         .columns = {generatedCode(QStringLiteral("000")), text("名称"), flag()},
         .codePattern = QStringLiteral("000"),
         .useFlagColumn = 2,
         .requiredColumns = {1},
         .help = QStringLiteral("用于定义图书文献的载体类型。"),
         .cacheEntry = cache::Carrier},
        {.table = QStringLiteral("country_code"),
         .keyColumn = QStringLiteral("country_code"),
         .caption = QStringLiteral("国家及地区代码"),
         .readSql = QStringLiteral(
             "SELECT country_code,country_name,code_use_flag FROM country_code ORDER BY country_code "),
         .procedure = QStringLiteral("XT_country_code"),
         .columns = {columns::code(LetterCode), text("名称"), flag()},
         .useFlagColumn = 2,
         .requiredColumns = {0, 1},
         .help = QStringLiteral("用于定义图书文献的出版国家及地区。"),
         .cacheEntry = cache::Country},
        {.table = QStringLiteral("language_code"),
         .keyColumn = QStringLiteral("lang_code"),
         .caption = QStringLiteral("语种代码"),
         .readSql = QStringLiteral(
             "SELECT lang_code,lang_name,code_use_flag FROM language_code ORDER BY lang_code "),
         .procedure = QStringLiteral("XT_language_code"),
         .columns = {columns::code(LetterCode), text("名称"), flag()},
         .useFlagColumn = 2,
         .requiredColumns = {0, 1},
         .help = QStringLiteral("用于定义图书文献的语种。"),
         .cacheEntry = cache::Language},
        {.table = QStringLiteral("money_type"),
         .keyColumn = QStringLiteral("money_code"),
         .caption = QStringLiteral("货币代码"),
         .readSql =
             QStringLiteral("SELECT money_code, money_name, exchange_rate,CURRENCY_SYMBOL,CODE_USE_FLAG "
                            "FROM money_type ORDER BY money_code "),
         .procedure = QStringLiteral("XT_money_type"),
         .columns = {generatedCode(QStringLiteral("0000")), text("名称"), columns::number("汇率"),
                     text("符号"), flag()},
         .codePattern = QStringLiteral("0000"),
         .useFlagColumn = 4,
         .requiredColumns = {1},
         .help = QStringLiteral("用于定义货币的代码，名称。")},
        {.table = QStringLiteral("CLS_GROUP"),
         .keyColumn = QStringLiteral("GRP_CODE"),
         .caption = QStringLiteral("分类种次号分组"),
         .readSql = QStringLiteral("SELECT GRP_CODE,GRP_NAME FROM CLS_GROUP ORDER BY GRP_CODE "),
         .procedure = QStringLiteral("XT_cls_group_code"),
         .columns = {generatedCode(QStringLiteral("00")), text("名称")},
         .codePattern = QStringLiteral("00"),
         .requiredColumns = {0, 1},
         .allowDelete = false,
         .help = QStringLiteral("用于定义分类种次号的代码，名称。"),
         .cacheEntry = cache::ClsGroup,
         .hooks = {.editable = clsGroupSession}},
        {.table = QStringLiteral("source_code"),
         .keyColumn = QStringLiteral("source_code"),
         .caption = QStringLiteral("文献来源代码"),
         .readSql = QStringLiteral(" SELECT source_code,source_name,full_link,code_use_flag FROM source_code "
                                   "ORDER BY source_code "),
         .procedure = QStringLiteral("XT_source_code"),
         .columns = {generatedCode(QStringLiteral("00")), text("名称"), text("链接"), flag()},
         .codePattern = QStringLiteral("00"),
         .useFlagColumn = 3,
         .requiredColumns = {1},
         .upperCase = false,
         .help = QStringLiteral("用于定义文献来源的代码，名称。")},
    };
    return tabs;
}

} // namespace

// The tab list is fixed when the window is built; only the groups tab's editable hook is evaluated
// again later.
frmBaseCode::frmBaseCode(QWidget* parent)
    : CodeTableWindow(QStringLiteral("系统基本代码管理"), codeTabs(), parent) {}
