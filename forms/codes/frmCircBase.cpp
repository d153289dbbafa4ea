/*
 * Describes the tabs of the circulation code window as CodeTab values that CodeTableWindow reads,
 * shows and saves. Several tabs use only the generic read query and procedure. The violation and
 * credit tabs convert stored values to words on load and back on save through hooks. The range tab
 * lists the cached circulation types in use with their ranges in the scheme chosen in a combo
 * above its grid, and saves by replacing that scheme's rows. circTabs runs before the window's
 * combo exists, so its hooks capture the window and call back into it when they run.
 */
#include "frmCircBase.h"

#include "CodeCache.h"
#include "DbCalls.h"
#include "LibMsg.h"
#include "OperLogCodes.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QHash>
#include <QSignalBlocker>
#include <cmath>
#include <tuple>

VELLUM_REGISTER_WINDOW(frmCircBase, New, Delete, Save, Cancel)

namespace {

using columns::flag;
using columns::shown;
using columns::text;

// The credit type as the grid shows it. The save stores added as "1" and deducted as "0".
const QString CreditAdded = QStringLiteral("增加积分");
const QString CreditDeducted = QStringLiteral("扣除积分");
const QString CreditReadSql = QStringLiteral(" SELECT credit_code,credit_name,credit_type,credit_num,remark,"
                                             "credit_flag FROM reader_credit_type ORDER BY credit_code ");
// The library's own credit codes begin with 8; the others are the system's.
const QChar OwnCreditPrefix = QLatin1Char('8');
// The code pattern of numbered tabs, passed in through numberedTab.
const QString TwoDigits = digitsPattern(2);
// Every change of these tables is logged as a save of the tab.

QString helpLines(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

// The default penalty kinds by their stored codes "0", "1" and "2", as the grid shows them.
const QStringList PenaltyKinds = {QStringLiteral("无"), QStringLiteral("天数"), QStringLiteral("金额")};
// Column indices in ViolationReadSql: df_type and df_value.
constexpr int PenaltyKindColumn = 2;
constexpr int PenaltyValueColumn = 3;
const QString ViolationReadSql = QStringLiteral(
    "SELECT volt_code,volt_name,df_type,df_value,remark,code_use_flag FROM violate_code ORDER BY volt_code ");

// The default penalty as stored: kind 1 carries whole days, kind 2 an amount, anything else none.
std::pair<QString, QString> defaultPenalty(const QString& kind, const QString& value) {
    bool numeric = false;
    const double k = kind.trimmed().toDouble(&numeric);
    if (numeric && k == 1)
        return {QStringLiteral("1"), QString::number(std::lround(value.trimmed().toDouble()))};
    if (numeric && k == 2)
        return {QStringLiteral("2"), value};
    return {QStringLiteral("0"), QStringLiteral("0")};
}

// The grid shows the kind by its word; a stored kind outside the three shows as none.
bool loadViolations(GridModel& grid) {
    SelectResult rows;
    if (!dbSelect(ViolationReadSql, rows))
        return false;
    grid.load(rows);
    for (int r = 0; r < grid.rowCount(); ++r) {
        // Only the kind matters here, so the value is passed empty. A stored kind of "7" becomes
        // "0" and shows as the first word.
        const QString kind = defaultPenalty(grid.cell(r, PenaltyKindColumn), {}).first;
        grid.setCell(r, PenaltyKindColumn, PenaltyKinds.value(kind.toInt()));
    }
    return true;
}

QStringList violationArguments(const GridModel& grid, int row) {
    QStringList cells;
    for (int c = 0; c < grid.columnCount(); ++c)
        cells << grid.cell(row, c);
    // A word that is not in the list gives index -1, which defaultPenalty turns into kind "0" with
    // value "0".
    const QString kind = QString::number(PenaltyKinds.indexOf(cells[PenaltyKindColumn]));
    std::tie(cells[PenaltyKindColumn], cells[PenaltyValueColumn]) =
        defaultPenalty(kind, cells[PenaltyValueColumn]);
    QStringList arguments;
    for (const QString& value : cells)
        arguments << CodeTableWindow::argument(value, true);
    return arguments;
}

// Caches only the types whose use flag is "1". These are the rows loadRanges lists. Returns
// whatever LIB_DB_Select returns.
short reloadCircTypeCache() {
    gstrSQL = QStringLiteral(" SELECT circ_type_code,circ_type_name,remark "
                             "  FROM circ_type_code "
                             " WHERE code_use_flag = ") +
              LIB_SQLStr(QStringLiteral("1")) + QStringLiteral(" ORDER BY circ_type_code");
    return LIB_DB_Select(gstrSQL, gCodeCache[cache::CircType]);
}

bool isOwnCredit(const GridModel& grid, int row) {
    // Compares after trimming. For example, "8001" is own and "0001" is not.
    return grid.cell(row, frmCircBase::CreditCode).trimmed().startsWith(OwnCreditPrefix);
}

// Credits show their type as a word and their points without sign; only the library's own codes
// are open, and a stored row keeps its type because the save never rewrites it.
bool loadCredits(GridModel& grid) {
    SelectResult rows;
    if (!dbSelect(CreditReadSql, rows))
        return false;
    grid.load(rows);
    for (int r = 0; r < grid.rowCount(); ++r) {
        // "0" is deducted. Any other stored value shows as added.
        const bool deducted = grid.cell(r, frmCircBase::CreditType) == QLatin1String("0");
        grid.setCell(r, frmCircBase::CreditType, deducted ? CreditDeducted : CreditAdded);
        // One leading minus is stripped, because the type column carries the sign.
        QString points = grid.cell(r, frmCircBase::CreditNum);
        if (points.startsWith(QLatin1Char('-')))
            points.remove(0, 1);
        grid.setCell(r, frmCircBase::CreditNum, points);
        if (!isOwnCredit(grid, r)) {
            for (int c = 0; c < grid.columnCount(); ++c)
                grid.setCellLocked(r, c, true);
        }
    }
    return true;
}

// For example, a deducted row with "+5" gives "-5", and an added row with "-5" gives "5". Only one
// leading sign is removed.
QString signedCreditNum(const GridModel& grid, int row) {
    QString points = grid.cell(row, frmCircBase::CreditNum).trimmed();
    if (points.startsWith(QLatin1Char('-')) || points.startsWith(QLatin1Char('+')))
        points.remove(0, 1);
    return grid.cell(row, frmCircBase::CreditType) == CreditDeducted ? QLatin1Char('-') + points : points;
}

// A row read from the table is updated (its type stays as stored); a new row is inserted.
bool saveCredit(const GridModel& grid, int row) {
    const auto value = [&](int column) { return CodeTableWindow::argument(grid.cell(row, column), true); };
    // The signed number is quoted with LIB_SQLStr directly rather than passed through argument.
    const QString points = LIB_SQLStr(signedCreditNum(grid, row));
    // Matches creditType.fixedOnceStored: the type of a stored row cannot be changed in the grid,
    // and the update leaves it out.
    if (grid.isStored(row)) {
        return dbExecute(QStringLiteral(" UPDATE reader_credit_type SET credit_name=") +
                         value(frmCircBase::CreditName) + QLatin1Char(',') + QStringLiteral(" credit_num=") +
                         points + QLatin1Char(',') + QStringLiteral(" remark=") +
                         value(frmCircBase::CreditRemark) + QLatin1Char(',') +
                         QStringLiteral(" credit_flag=") + value(frmCircBase::CreditFlag) +
                         QStringLiteral(" WHERE credit_code=") + value(frmCircBase::CreditCode));
    }
    const bool deducted = grid.cell(row, frmCircBase::CreditType) == CreditDeducted;
    const QString type = LIB_SQLStr(deducted ? QStringLiteral("0") : QStringLiteral("1"));
    const QStringList values{value(frmCircBase::CreditCode),   value(frmCircBase::CreditName), type, points,
                             value(frmCircBase::CreditRemark), value(frmCircBase::CreditFlag)};
    return dbExecute(QStringLiteral(" INSERT INTO reader_credit_type(credit_code,credit_name,credit_type,"
                                    "credit_num,remark,credit_flag) VALUES(") +
                     values.join(QLatin1Char(',')) + QLatin1Char(')'));
}

// Writes every row, stored or new and changed or not, and stops at the first failure.
bool saveCredits(const GridModel& grid) {
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (!saveCredit(grid, r))
            return false;
    }
    return true;
}

// New credit rows must stay in the library's own range: any other code could never be edited or
// deleted again.
bool newCreditsAreOwn(const GridModel& grid) {
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (!grid.isStored(r) && !isOwnCredit(grid, r))
            return false;
    }
    return true;
}

// A numbered tab: generated two-digit codes, a required name, the use flag of new rows ticked.
CodeTab numberedTab(CodeTab tab) {
    // Callers leave the first column empty ({}) for this to fill.
    tab.columns.front() = columns::code(TwoDigits);
    tab.codePattern = QStringLiteral("00");
    tab.requiredColumns = {1};
    return tab;
}

} // namespace

// Tabs are pushed in the order of the window's tab enumeration. tabs[CircTypeRange] and reloadTab
// index by that enumeration, so the order must stay as it is.
std::vector<CodeTab> frmCircBase::circTabs(frmCircBase* window) {
    std::vector<CodeTab> tabs;
    tabs.push_back(numberedTab({
        .table = QStringLiteral("lend_grd"),
        .keyColumn = QStringLiteral("lend_grd"),
        .caption = QStringLiteral("借阅等级代码"),
        .readSql = QStringLiteral("SELECT lend_grd,remark,code_use_flag FROM lend_grd ORDER BY lend_grd "),
        .procedure = QStringLiteral("XT_lend_grd"),
        .columns = {{}, text("说明"), flag()},
        .useFlagColumn = 2,
        .help = helpLines({QStringLiteral("定义读者、图书的流通级别。"),
                           QStringLiteral("用于在流通环节中，将读者级别与所借图书文献的级别加以比较。"),
                           QStringLiteral("仅当读者所定义的级别大于或等于所借图书级别时，读者才能借阅该"
                                          "图书文献。")}),
        .cacheEntry = cache::LendGrade,
    }));
    GridModel::Column penaltyKind = columns::choice("默认处罚", PenaltyKinds);
    // New violation rows start with the first word, stored as kind "0".
    penaltyKind.initial = PenaltyKinds.front();
    tabs.push_back(numberedTab({
        .table = QStringLiteral("violate_code"),
        .keyColumn = QStringLiteral("volt_code"),
        .caption = QStringLiteral("违章类型代码"),
        .readSql = ViolationReadSql,
        .procedure = QStringLiteral("LT_violate_code"),
        .columns = {{}, text("名称"), penaltyKind, columns::number("默认值"), text("备注"), flag()},
        .useFlagColumn = 5,
        .protectedCodes = {QStringLiteral("96"), QStringLiteral("98"), QStringLiteral("99")},
        .help = QStringLiteral("根据读者在图书流通环节中，可能出现的读者违章情况，定义其违章类型代码。"),
        .cacheEntry = cache::Violation,
        .rereadAfterSave = true,
        .hooks = {.load = loadViolations, .arguments = violationArguments},
    }));
    tabs.push_back(numberedTab({
        .table = QStringLiteral("circ_type_code"),
        .keyColumn = QStringLiteral("circ_type_code"),
        .caption = QStringLiteral("流通类型代码"),
        .readSql =
            QStringLiteral("SELECT circ_type_code,circ_type_name,remark,code_use_flag FROM circ_type_code "
                           "ORDER BY circ_type_code "),
        .procedure = QStringLiteral("XT_circ_type_code"),
        .columns = {{}, text("名称"), text("备注"), flag()},
        .useFlagColumn = 3,
        .protectedCodes = {QStringLiteral("00"), QStringLiteral("99")},
        .help = helpLines(
            {QStringLiteral("流通类型代码是用于定义借阅规则而设定的。"),
             QStringLiteral(
                 "指图书馆所藏图书在流通、阅览环节的一种分类，用于对读者在借阅过程中的权限控制。如小说、"
                 "计算机等。"),
             QStringLiteral(
                 "注意，流通类型与MARC中所定义的文献类型不同，流通类型的划分可根据各馆的书刊借阅规则来确"
                 "定。"),
             QStringLiteral("如某馆要求在借阅过程中按照“计算机”、“小说”、“语言”、“其它”类对读者加以控制。")}),
        .cacheEntry = cache::CircType,
        .refreshCache = reloadCircTypeCache,
        // The ranges list one row per circulation type in use.
        .hooks = {.afterChange = [window] { window->reloadTab(CircTypeRange, true); }},
    }));
    // There is no read query or procedure. The load and save hooks do all the work, and canSave
    // refuses while no scheme is chosen.
    tabs.push_back({
        .table = QStringLiteral("circ_type_sort"),
        .keyColumn = QStringLiteral("circ_type_code"),
        .caption = QStringLiteral("流通类型区间分布"),
        .columns = {shown("代码"), shown("名称"), text("分类区间")},
        .allowNew = false,
        .allowDelete = false,
        .help = helpLines(
            {QStringLiteral(
                 "分类表用于在业务操作中，根据指定分类法及分类号（如TP312），自动分配图书的流通类型。"),
             QStringLiteral("说明：  中图法：要求在分类区间域中逐一列出。如A1，TP，J688等。"),
             QStringLiteral("        科图法：可以设定区间。如01-02,03-05等。"),
             QStringLiteral("类别之间用“,”区分.科图法区间用 “-”表示。")}),
        .cacheEntry = cache::CircTypeSort,
        .hooks = {.load = [window](GridModel& grid) { return window->loadRanges(grid); },
                  .save = [window](const GridModel& grid) { return window->saveRanges(grid); },
                  .canSave = [window](const GridModel&) { return !window->clsId().isEmpty(); }},
    });
    tabs.push_back({
        .table = QStringLiteral("department"),
        .keyColumn = QStringLiteral("dep_id"),
        .caption = QStringLiteral("系别代码"),
        .readSql = QStringLiteral(" SELECT dep_id,dep_name,dep_py,use_flag FROM department ORDER BY dep_id "),
        .procedure = QStringLiteral("lt_dep_code"),
        .columns = {columns::code(QStringLiteral("[A-Za-z0-9]{1,10}")), text("名称"), text("拼音"), flag()},
        .useFlagColumn = 3,
        .requiredColumns = {0, 1},
        .help = QStringLiteral("用于定义系别的代码，名称。"),
        .cacheEntry = cache::Department,
    });
    tabs.push_back(numberedTab({
        .table = QStringLiteral("limit_type"),
        .keyColumn = QStringLiteral("limit_type_code"),
        .caption = QStringLiteral("限制类型代码"),
        .readSql =
            QStringLiteral(" SELECT limit_type_code,limit_type_name,remark,limit_use_flag FROM limit_type "
                           "ORDER BY limit_type_code "),
        .procedure = QStringLiteral("lt_limit_type"),
        .columns = {{}, text("名称"), text("备注"), flag()},
        .useFlagColumn = 3,
        .protectedCodes = {QStringLiteral("98"), QStringLiteral("99")},
        .help = QStringLiteral("用于定义限制类型的代码，名称。"),
        .cacheEntry = cache::LimitType,
    }));
    GridModel::Column creditType = columns::choice("类型", {CreditAdded, CreditDeducted});
    creditType.initial = CreditAdded;
    creditType.fixedOnceStored = true;
    tabs.push_back({
        .table = QStringLiteral("reader_credit_type"),
        .keyColumn = QStringLiteral("credit_code"),
        .caption = QStringLiteral("读者积分代码"),
        .columns = {columns::code(digitsPattern(4)), text("名称"), creditType,
                    columns::number("分值", GridModel::CellKind::Integer), text("备注"), flag()},
        .useFlagColumn = CreditFlag,
        // A credit without its points would be stored as nothing; the number is asked for like the name.
        .requiredColumns = {CreditCode, CreditName, CreditNum},
        .help = QStringLiteral("用于定义读者积分类型，名称，分值等。"),
        .rereadAfterSave = true,
        .hooks = {.load = loadCredits,
                  .save = saveCredits,
                  .canSave = newCreditsAreOwn,
                  .isProtected = [](const GridModel& grid,
                                    int row) { return grid.isStored(row) && !isOwnCredit(grid, row); }},
    });
    for (CodeTab& tab : tabs)
        tab.deleteLogCode = codelog::TableSaved;
    // The query is built when it is called, so it follows the scheme chosen at that moment.
    tabs[CircTypeRange].rewrittenSet = [window] { return QStringList{window->rangesRead()}; };
    return tabs;
}

frmCircBase::frmCircBase(QWidget* parent)
    : CodeTableWindow(QStringLiteral("流通基本代码管理"), circTabs(this), parent),
      m_cboClsId(new QComboBox(this)) {
    m_cboClsId->setObjectName(QStringLiteral("cboClsId"));
    // Entries read "id name", the form clsId splits.
    const SelectResult& schemes = gCodeCache[cache::Classification];
    for (const SelectRecord& scheme : schemes.records())
        m_cboClsId->addItem(scheme.text(u"cls_id") + QLatin1Char(' ') + scheme.text(u"cls_name"));
    // Remembered so a refused change of scheme can be undone.
    m_clsIdShown = m_cboClsId->currentIndex();
    addAboveGrid(CircTypeRange, m_cboClsId);
    // Connected after the combo is filled, so filling it does not trigger a reload.
    connect(m_cboClsId, &QComboBox::currentIndexChanged, this, &frmCircBase::onClsIdChosen);
}

// List entries put the code first; the code is the text before the first blank.
QString frmCircBase::clsId() const {
    // Empty when the cache holds no schemes, which leaves the range tab empty and unsaveable.
    return m_cboClsId->currentText().section(QLatin1Char(' '), 0, 0);
}

void frmCircBase::onClsIdChosen(int index) {
    // Ignores the current index, such as after a change was turned back.
    if (index == m_clsIdShown)
        return;
    // Asks about unsaved changes only when the range tab is showing. The blocker stops restoring
    // the old index from running this slot again.
    if (currentTab() == CircTypeRange && !confirmLeaveChanges()) {
        const QSignalBlocker block(m_cboClsId);
        m_cboClsId->setCurrentIndex(m_clsIdShown);
        return;
    }
    m_clsIdShown = index;
    reloadTab(CircTypeRange, true);
}

// The ranges of the scheme chosen, the set its save rewrites.
QString frmCircBase::rangesRead() const {
    return QStringLiteral(" SELECT circ_type_code,"
                          "       class "
                          "  FROM circ_type_sort"
                          " WHERE cls_id=") +
           LIB_SQLStr(clsId()) + QStringLiteral(" ORDER BY circ_type_code ");
}

// One row per circulation type in use, with that type's ranges in the scheme chosen.
bool frmCircBase::loadRanges(GridModel& grid) const {
    // Cleared first, so an empty scheme yields an empty grid and still counts as loaded.
    grid.clear();
    if (clsId().isEmpty())
        return true;
    SelectResult ranges;
    if (!dbSelect(rangesRead(), ranges))
        return false;
    QHash<QString, QString> classOf;
    for (const SelectRecord& range : ranges.records())
        classOf.insert(range.text(u"circ_type_code"), range.text(u"class"));
    // Types missing from the cache never appear, even when they have stored ranges.
    for (const SelectRecord& type : gCodeCache[cache::CircType].records()) {
        const QString code = type.text(u"circ_type_code");
        grid.appendStoredRow({code, type.text(u"circ_type_name"), classOf.value(code)});
    }
    return true;
}

// The scheme's rows of the types shown are replaced; a type without ranges gets no row. Ranges of
// types not in use are not in the grid and are kept, so disabling a type for a while loses nothing.
bool frmCircBase::saveRanges(const GridModel& grid) const {
    const QString cls = LIB_SQLStr(clsId());
    if (grid.rowCount() == 0)
        return true;
    QStringList listed;
    for (int r = 0; r < grid.rowCount(); ++r)
        listed << LIB_SQLStr(grid.cell(r, 0));
    if (!dbExecute(QStringLiteral("DELETE FROM circ_type_sort WHERE cls_id=") + cls +
                   QStringLiteral(" AND circ_type_code IN (") + listed.join(QLatin1Char(',')) +
                   QLatin1Char(')')))
        return false;
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (grid.cell(r, 2).trimmed().isEmpty())
            continue;
        if (!dbExecute(QStringLiteral("INSERT INTO circ_type_sort (cls_id,circ_type_code,class) VALUES(") +
                       cls + QLatin1Char(',') + argument(grid.cell(r, 0), true) + QLatin1Char(',') +
                       argument(grid.cell(r, 2), true) + QLatin1Char(')')))
            return false;
    }
    return true;
}
