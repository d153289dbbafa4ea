#include "frmCircBase.h"

#include "CodeCache.h"
#include "LibMsg.h"
#include "Transaction.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QHash>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <cmath>

VELLUM_REGISTER_WINDOW(frmCircBase)

namespace {

using Kind = GridModel::CellKind;

const QString CreditAdded = QStringLiteral("增加积分");
const QString CreditDeducted = QStringLiteral("扣除积分");

GridModel::Column text(const char* caption) {
    return {QString::fromUtf8(caption), Kind::Text, true};
}
GridModel::Column shown(const char* caption) {
    return {QString::fromUtf8(caption), Kind::Text, false};
}
GridModel::Column flag() {
    return {QStringLiteral("启用"), Kind::Check, true};
}

QString helpLines(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

CodeTab codeTab(const char* table, const char* key, const char* caption, const char* readSql,
                const char* procedure, std::vector<GridModel::Column> columns) {
    CodeTab tab;
    tab.table = QString::fromLatin1(table);
    tab.keyColumn = QString::fromLatin1(key);
    tab.caption = QString::fromUtf8(caption);
    tab.readSql = QString::fromLatin1(readSql);
    tab.procedure = QString::fromLatin1(procedure);
    tab.columns = std::move(columns);
    return tab;
}

CodeTab generatedCodeTab(CodeTab tab, int useFlagColumn, QStringList protectedCodes) {
    tab.codePattern = QStringLiteral("00");
    tab.useFlagColumn = useFlagColumn;
    tab.requiredColumns = {1};
    tab.protectedCodes = std::move(protectedCodes);
    return tab;
}

std::vector<CodeTab> circTabs() {
    std::vector<CodeTab> tabs;
    tabs.push_back(
        generatedCodeTab(codeTab("lend_grd", "lend_grd", "借阅等级代码",
                                 "SELECT lend_grd,remark,code_use_flag FROM lend_grd ORDER BY lend_grd ",
                                 "XT_lend_grd", {text("代码"), text("说明"), flag()}),
                         2, {}));
    tabs.back().help =
        helpLines({QStringLiteral("定义读者、图书的流通级别。"),
                   QStringLiteral("用于在流通环节中，将读者级别与所借图书文献的级别加以比较。"),
                   QStringLiteral("仅当读者所定义的级别大于或等于所借图书级别时，读者才能借阅该"
                                  "图书文献。")});

    tabs.push_back(generatedCodeTab(
        codeTab("violate_code", "volt_code", "违章类型代码",
                "SELECT volt_code,volt_name,df_type,df_value,remark,code_use_flag FROM violate_code ORDER BY "
                "volt_code ",
                "LT_violate_code",
                {text("代码"),
                 text("名称"),
                 text("默认处罚(0无/1天数/2金额)"),
                 {QStringLiteral("默认值"), Kind::Number, true},
                 text("备注"),
                 flag()}),
        5, {QStringLiteral("96"), QStringLiteral("98"), QStringLiteral("99")}));
    tabs.back().help =
        QStringLiteral("根据读者在图书流通环节中，可能出现的读者违章情况，定义其违章类型代码。");

    tabs.push_back(generatedCodeTab(
        codeTab("circ_type_code", "circ_type_code", "流通类型代码",
                "SELECT circ_type_code,circ_type_name,remark,code_use_flag FROM circ_type_code ORDER BY "
                "circ_type_code ",
                "XT_circ_type_code", {text("代码"), text("名称"), text("备注"), flag()}),
        3, {QStringLiteral("00"), QStringLiteral("99")}));
    tabs.back().help = helpLines(
        {QStringLiteral("流通类型代码是用于定义借阅规则而设定的。"),
         QStringLiteral(
             "指图书馆所藏图书在流通、阅览环节的一种分类，用于对读者在借阅过程中的权限控制。如小说、"
             "计算机等。"),
         QStringLiteral(
             "注意，流通类型与MARC中所定义的文献类型不同，流通类型的划分可根据各馆的书刊借阅规则来确"
             "定。"),
         QStringLiteral("如某馆要求在借阅过程中按照“计算机”、“小说”、“语言”、“其它”类对读者加以控制。")});

    tabs.push_back(codeTab("circ_type_sort", "circ_type_code", "流通类型区间分布", "", "",
                           {shown("代码"), shown("名称"), text("分类区间")}));
    tabs.back().allowNew = false;
    tabs.back().allowDelete = false;
    tabs.back().help =
        helpLines({QStringLiteral(
                       "分类表用于在业务操作中，根据指定分类法及分类号（如TP312），自动分配图书的流通类型。"),
                   QStringLiteral("说明：  中图法：要求在分类区间域中逐一列出。如A1，TP，J688等。"),
                   QStringLiteral("        科图法：可以设定区间。如01-02,03-05等。"),
                   QStringLiteral("类别之间用“,”区分.科图法区间用 “-”表示。")});

    tabs.push_back(codeTab("department", "dep_id", "系别代码",
                           " SELECT dep_id,dep_name,dep_py,use_flag FROM department ORDER BY dep_id ",
                           "lt_dep_code", {text("代码"), text("名称"), text("拼音"), flag()}));
    tabs.back().useFlagColumn = 3;
    tabs.back().requiredColumns = {0, 1};
    tabs.back().help = QStringLiteral("用于定义系别的代码，名称。");

    tabs.push_back(generatedCodeTab(
        codeTab("limit_type", "limit_type_code", "限制类型代码",
                " SELECT limit_type_code,limit_type_name,remark,limit_use_flag FROM limit_type ORDER BY "
                "limit_type_code ",
                "lt_limit_type", {text("代码"), text("名称"), text("备注"), flag()}),
        3, {QStringLiteral("98"), QStringLiteral("99")}));
    tabs.back().help = QStringLiteral("用于定义限制类型的代码，名称。");

    tabs.push_back(codeTab("reader_credit_type", "credit_code", "读者积分代码",
                           " SELECT credit_code,credit_name,credit_type,credit_num,remark,credit_flag FROM "
                           "reader_credit_type ORDER BY credit_code ",
                           "",
                           {text("代码"),
                            text("名称"),
                            text("类型"),
                            {QStringLiteral("分值"), Kind::Number, true},
                            text("备注"),
                            flag(),
                            shown("已存")}));
    tabs.back().useFlagColumn = frmCircBase::CreditFlag;
    // A credit without its points would be stored as nothing; the number is asked for like the name.
    tabs.back().requiredColumns = {frmCircBase::CreditCode, frmCircBase::CreditName, frmCircBase::CreditNum};
    tabs.back().help = QStringLiteral("用于定义读者积分类型，名称，分值等。");
    return tabs;
}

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

short reloadCircTypeCache() {
    gstrSQL = QStringLiteral(" SELECT circ_type_code,circ_type_name,remark ") +
              QStringLiteral("  FROM circ_type_code ") + QStringLiteral(" WHERE code_use_flag = ") +
              LIB_SQLStr(QStringLiteral("1")) + QStringLiteral(" ORDER BY circ_type_code");
    return LIB_DB_Select(gstrSQL, gCodeCache[cache::CircType]);
}

// The cache entry each tab's table feeds; circulation types have their own statement.
int cacheEntryOf(int tab) {
    switch (tab) {
    case frmCircBase::LendGrade:
        return cache::LendGrade;
    case frmCircBase::Violation:
        return cache::Violation;
    case frmCircBase::CircTypeRange:
        return cache::CircTypeSort;
    case frmCircBase::Department:
        return cache::Department;
    case frmCircBase::LimitType:
        return cache::LimitType;
    default:
        return 0;
    }
}

// The credit type as a choice of its two words.
class CreditTypeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->addItems({CreditAdded, CreditDeducted});
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        qobject_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, qobject_cast<QComboBox*>(editor)->currentText());
    }
};

} // namespace

frmCircBase::frmCircBase(QWidget* parent)
    : CodeTableWindow(QStringLiteral("CircBase"), QStringLiteral("流通基本代码管理"), circTabs(), parent),
      m_cboClsId(new QComboBox(this)) {
    setObjectName(QStringLiteral("frmCircBase"));
    m_cboClsId->setObjectName(QStringLiteral("cboClsId"));
    const SelectResult& schemes = gCodeCache[cache::Classification];
    for (qsizetype r = 2; r < schemes.recordCount() + 2; ++r)
        m_cboClsId->addItem(schemes.text(r, 0) + QLatin1Char(' ') + schemes.text(r, 1));
    m_clsIdShown = m_cboClsId->currentIndex();
    addAboveGrid(CircTypeRange, m_cboClsId);
    connect(m_cboClsId, &QComboBox::currentIndexChanged, this, &frmCircBase::onClsIdChosen);
    QTableView* credits = view(ReaderCredit);
    credits->setItemDelegateForColumn(CreditType, new CreditTypeDelegate(credits));
    credits->setColumnHidden(CreditStored, true);
    openTabs();
}

// List entries put the code first; the code is the text before the first blank.
QString frmCircBase::clsId() const {
    return m_cboClsId->currentText().section(QLatin1Char(' '), 0, 0);
}

void frmCircBase::onClsIdChosen(int index) {
    if (index == m_clsIdShown)
        return;
    if (currentTab() == CircTypeRange && !confirmLeaveChanges()) {
        const QSignalBlocker block(m_cboClsId);
        m_cboClsId->setCurrentIndex(m_clsIdShown);
        return;
    }
    m_clsIdShown = index;
    reloadTab(CircTypeRange, true);
}

bool frmCircBase::loadRows(int tab) {
    if (tab == CircTypeRange)
        return loadRanges();
    if (tab == ReaderCredit)
        return loadCredits();
    return CodeTableWindow::loadRows(tab);
}

// One row per circulation type in use, with that type's ranges in the scheme chosen.
bool frmCircBase::loadRanges() {
    GridModel& g = grid(CircTypeRange);
    g.clear();
    if (clsId().isEmpty())
        return true;
    SelectResult ranges;
    gstrSQL = QStringLiteral(" SELECT circ_type_code,") + QStringLiteral("       class ") +
              QStringLiteral("  FROM circ_type_sort") + QStringLiteral(" WHERE cls_id=") +
              LIB_SQLStr(clsId()) + QStringLiteral(" ORDER BY circ_type_code ");
    if (LIB_DB_Select(gstrSQL, ranges) != 0)
        return false;
    QHash<QString, QString> classOf;
    for (qsizetype r = 2; r < ranges.recordCount() + 2; ++r)
        classOf.insert(ranges.text(r, 0), ranges.text(r, 1));
    const SelectResult& types = gCodeCache[cache::CircType];
    for (qsizetype r = 2; r < types.recordCount() + 2; ++r) {
        const QString code = types.text(r, 0);
        g.appendRow({code, types.text(r, 1), classOf.value(code)});
    }
    return true;
}

// Credits show their type as a word and their points without sign; only the library's own "8…"
// codes are open, and a stored row keeps its type because the save never rewrites it.
bool frmCircBase::loadCredits() {
    if (!CodeTableWindow::loadRows(ReaderCredit))
        return false;
    GridModel& g = grid(ReaderCredit);
    for (int r = 0; r < g.rowCount(); ++r) {
        g.setCell(r, CreditType, g.cell(r, CreditType) == QLatin1String("0") ? CreditDeducted : CreditAdded);
        QString points = g.cell(r, CreditNum);
        if (points.startsWith(QLatin1Char('-')))
            points.remove(0, 1);
        g.setCell(r, CreditNum, points);
        g.setCell(r, CreditStored, QStringLiteral("1"));
        g.setCellLocked(r, CreditType, true);
        if (!g.cell(r, CreditCode).startsWith(QLatin1Char('8'))) {
            for (int c = 0; c < g.columnCount(); ++c)
                g.setCellLocked(r, c, true);
        }
    }
    return true;
}

QString frmCircBase::saveArguments(int index, int row) const {
    if (index != Violation)
        return CodeTableWindow::saveArguments(index, row);
    const GridModel& g = grid(index);
    const bool upper = tab(index).upperCase;
    const auto [kind, value] = defaultPenalty(g.cell(row, 2), g.cell(row, 3));
    return QStringList{argument(g.cell(row, 0), upper), argument(g.cell(row, 1), upper),
                       argument(kind, upper),           argument(value, upper),
                       argument(g.cell(row, 4), upper), argument(g.cell(row, 5), upper)}
        .join(QLatin1Char(','));
}

bool frmCircBase::saveRows(int tab) {
    if (tab == CircTypeRange)
        return saveRanges();
    if (tab == ReaderCredit)
        return saveCredits();
    return CodeTableWindow::saveRows(tab);
}

// The scheme's rows of the types shown are replaced; a type without ranges gets no row. Ranges of
// types not in use are not in the grid and are kept, so disabling a type for a while loses nothing.
bool frmCircBase::saveRanges() {
    const QString cls = LIB_SQLStr(clsId());
    const GridModel& g = grid(CircTypeRange);
    if (g.rowCount() == 0)
        return true;
    QStringList shown;
    for (int r = 0; r < g.rowCount(); ++r)
        shown << LIB_SQLStr(g.cell(r, 0));
    gstrSQL = QStringLiteral("DELETE FROM circ_type_sort WHERE cls_id=") + cls +
              QStringLiteral(" AND circ_type_code IN (") + shown.join(QLatin1Char(',')) + QLatin1Char(')');
    if (LIB_DB_Execute(gstrSQL, 0) != 0)
        return false;
    const bool upper = tab(CircTypeRange).upperCase;
    for (int r = 0; r < g.rowCount(); ++r) {
        if (g.cell(r, 2).trimmed().isEmpty())
            continue;
        gstrSQL = QStringLiteral("INSERT INTO circ_type_sort (cls_id,circ_type_code,class) VALUES(") + cls +
                  QLatin1Char(',') + argument(g.cell(r, 0), upper) + QLatin1Char(',') +
                  argument(g.cell(r, 2), upper) + QLatin1Char(')');
        if (LIB_DB_Execute(gstrSQL, 0) != 0)
            return false;
    }
    return true;
}

bool frmCircBase::saveCredits() {
    for (int r = 0; r < grid(ReaderCredit).rowCount(); ++r) {
        if (!saveCredit(r))
            return false;
    }
    return true;
}

bool frmCircBase::isStoredCredit(int row) const {
    return grid(ReaderCredit).cell(row, CreditStored) == QLatin1String("1");
}

QString frmCircBase::signedCreditNum(int row) const {
    const GridModel& g = grid(ReaderCredit);
    QString points = g.cell(row, CreditNum).trimmed();
    if (points.startsWith(QLatin1Char('-')) || points.startsWith(QLatin1Char('+')))
        points.remove(0, 1);
    return g.cell(row, CreditType) == CreditDeducted ? QLatin1Char('-') + points : points;
}

// A row read from the table is updated (its type stays as stored); a new row is inserted.
bool frmCircBase::saveCredit(int row) {
    const GridModel& g = grid(ReaderCredit);
    const bool upper = tab(ReaderCredit).upperCase;
    const QString code = argument(g.cell(row, CreditCode), upper);
    const QString name = argument(g.cell(row, CreditName), upper);
    const QString points = LIB_SQLStr(signedCreditNum(row));
    const QString remark = argument(g.cell(row, CreditRemark), upper);
    const QString flagValue = argument(g.cell(row, CreditFlag), upper);
    if (isStoredCredit(row)) {
        gstrSQL = QStringLiteral(" UPDATE reader_credit_type SET credit_name=") + name + QLatin1Char(',') +
                  QStringLiteral(" credit_num=") + points + QLatin1Char(',') + QStringLiteral(" remark=") +
                  remark + QLatin1Char(',') + QStringLiteral(" credit_flag=") + flagValue +
                  QStringLiteral(" WHERE credit_code=") + code;
    } else {
        const QString type =
            LIB_SQLStr(g.cell(row, CreditType) == CreditDeducted ? QStringLiteral("0") : QStringLiteral("1"));
        gstrSQL = QStringLiteral(" INSERT INTO reader_credit_type(credit_code,credit_name,credit_type,"
                                 "credit_num,remark,credit_flag) VALUES(") +
                  QStringList{code, name, type, points, remark, flagValue}.join(QLatin1Char(',')) +
                  QLatin1Char(')');
    }
    return LIB_DB_Execute(gstrSQL, 0) == 0;
}

void frmCircBase::addRow(int tab) {
    if (tab != ReaderCredit) {
        CodeTableWindow::addRow(tab);
        return;
    }
    const int row = grid(tab).appendRow({{}, {}, CreditAdded, {}, {}, QStringLiteral("1"), {}});
    setCurrentRow(row);
    markChanged();
}

bool frmCircBase::isProtected(int tab, int row) const {
    if (tab == ReaderCredit)
        return isStoredCredit(row) && !grid(tab).cell(row, CreditCode).startsWith(QLatin1Char('8'));
    return CodeTableWindow::isProtected(tab, row);
}

bool frmCircBase::deleteRow(int index, int row) {
    if (index != ReaderCredit)
        return CodeTableWindow::deleteRow(index, row);
    if (!isStoredCredit(row))
        return true;
    return LIB_DB_InTransaction([&] {
        gstrSQL = QStringLiteral(" DELETE FROM reader_credit_type WHERE credit_code=") +
                  LIB_SQLStr(grid(index).cell(row, CreditCode));
        if (LIB_DB_Execute(gstrSQL, 0) != 0)
            return false;
        LIB_WriteOperLog(deleteLogCode(index), {}, {}, {}, tab(index).caption);
        return true;
    });
}

// New credit rows must stay in the library's own "8…" range: any other code could never be
// edited or deleted again.
bool frmCircBase::canSave(int tab) const {
    if (tab == CircTypeRange)
        return !clsId().isEmpty();
    if (tab != ReaderCredit)
        return true;
    const GridModel& g = grid(tab);
    for (int r = 0; r < g.rowCount(); ++r) {
        if (!isStoredCredit(r) && !g.cell(r, CreditCode).trimmed().startsWith(QLatin1Char('8')))
            return false;
    }
    return true;
}

// Every change of these tables is logged as a save of the tab.
QString frmCircBase::deleteLogCode(int) const {
    return QStringLiteral("60026");
}

void frmCircBase::afterChange(int tab) {
    short refreshed = 0;
    if (tab == CircType)
        refreshed = reloadCircTypeCache();
    else if (cacheEntryOf(tab) > 0)
        refreshed = LIB_ReloadCodeCache(cacheEntryOf(tab));
    if (refreshed != 0)
        LIB_DB_ShowError();
    // The ranges list one row per circulation type in use.
    if (tab == CircType)
        reloadTab(CircTypeRange, true);
    // Read back what was stored: normalised penalties, new credits as stored rows.
    if ((tab == Violation || tab == ReaderCredit) && !isDirty())
        reloadTab(tab, true);
}
