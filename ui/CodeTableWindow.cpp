#include "CodeTableWindow.h"

#include "CodeGenerator.h"
#include "LibMsg.h"
#include "Transaction.h"
#include "basLibCommon.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMetaObject>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

CodeTableWindow::CodeTableWindow(const QString& kind, const QString& title, std::vector<CodeTab> tabs,
                                 QWidget* parent)
    : ChildWindow(kind, parent), m_title(title), m_specs(std::move(tabs)), m_tabs(new QTabWidget(this)),
      m_help(new QLabel(this)) {
    setWindowTitle(title);
    m_tabs->setObjectName(QStringLiteral("sstCode"));
    m_help->setObjectName(QStringLiteral("lblHelp"));
    m_help->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_help);
    for (int i = 0; i < tabCount(); ++i)
        buildTab(i);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CodeTableWindow::onTabChanged);
}

void CodeTableWindow::buildTab(int index) {
    const CodeTab& spec = tab(index);
    auto* grid = new GridModel(spec.columns, this);
    auto* page = new QWidget(m_tabs);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QTableView(page);
    pageLayout->addWidget(view);
    view->setObjectName(QStringLiteral("spdCode%1").arg(index));
    view->setModel(grid);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    m_tabs->addTab(page, spec.caption);
    m_grids.push_back(grid);
    m_views.push_back(view);
    connect(grid, &GridModel::cellEdited, this, [this] { markChanged(); });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateKeys(); });
}

void CodeTableWindow::addAboveGrid(int index, QWidget* widget) {
    auto* pageLayout = qobject_cast<QVBoxLayout*>(view(index)->parentWidget()->layout());
    pageLayout->insertWidget(pageLayout->indexOf(view(index)), widget);
}

void CodeTableWindow::openTabs() {
    for (int i = 0; i < tabCount(); ++i) {
        if (!loadRows(i)) {
            LIB_DB_ShowError();
            m_opened = false;
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            return;
        }
    }
    m_help->setText(tab(0).help);
    markClean();
}

int CodeTableWindow::currentTab() const {
    return m_tabs->currentIndex();
}

int CodeTableWindow::currentRow() const {
    return view(currentTab())->currentIndex().row();
}

void CodeTableWindow::setCurrentRow(int row) {
    QTableView* v = view(currentTab());
    v->setCurrentIndex(grid(currentTab()).index(row, 0));
}

void CodeTableWindow::selectTab(int index) {
    if (index >= 0 && index < tabCount())
        m_tabs->setCurrentIndex(index);
}

void CodeTableWindow::subOperate(const QString& key, int) {
    if (key == QLatin1String("New") && canAdd(currentTab()))
        addRow(currentTab());
    else if (key == QLatin1String("Delete") && isKeyEnabled(key))
        removeCurrent();
    else if (key == QLatin1String("Save") && isKeyEnabled(key) && canSave(currentTab()))
        save();
    else if (key == QLatin1String("Cancel") && isKeyEnabled(key))
        cancel();
    else if (key == QLatin1String("Up") && canMoveRows(currentTab()))
        moveCurrent(-1);
    else if (key == QLatin1String("Down") && canMoveRows(currentTab()))
        moveCurrent(1);
}

bool CodeTableWindow::loadRows(int index) {
    SelectResult rows;
    gstrSQL = tab(index).readSql;
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    GridModel& g = grid(index);
    g.load(rows);
    // Rows are stored by key: an edited code would leave the old row behind, so stored codes stay as read.
    for (int r = 0; r < g.rowCount(); ++r)
        g.setCellLocked(r, 0, true);
    return true;
}

bool CodeTableWindow::reloadTab(int index, bool quiet) {
    if (!quiet && LIB_ShowMsg(QStringLiteral("WCM001")) == 2)
        return false;
    if (!loadRows(index)) {
        LIB_DB_ShowError();
        return false;
    }
    if (index == currentTab())
        markClean();
    return true;
}

QString CodeTableWindow::argument(const QString& value, bool upper) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("NULL");
    return LIB_SQLStr(upper ? trimmed.toUpper() : trimmed);
}

QString CodeTableWindow::saveArguments(int index, int row) const {
    QStringList arguments;
    for (int c = 0; c < grid(index).columnCount(); ++c)
        arguments << argument(grid(index).cell(row, c), tab(index).upperCase);
    return arguments.join(QLatin1Char(','));
}

bool CodeTableWindow::saveRows(int index) {
    for (int r = 0; r < grid(index).rowCount(); ++r) {
        gstrSQL = tab(index).procedure + QLatin1Char(' ') + saveArguments(index, r);
        if (LIB_DB_CallProc(gstrSQL, 0) != 0)
            return false;
    }
    return true;
}

void CodeTableWindow::save() {
    const int index = currentTab();
    const bool saved = LIB_DB_InTransaction([&] {
        if (!saveRows(index))
            return false;
        LIB_WriteOperLog(QStringLiteral("60026"), {}, {}, {}, tab(index).caption);
        return true;
    });
    if (!saved)
        return;
    for (int r = 0; r < grid(index).rowCount(); ++r)
        grid(index).setCellLocked(r, 0, true);
    markClean();
    afterChange(index);
    showStatusNote(tab(index).caption + QStringLiteral("：保存成功"));
}

void CodeTableWindow::addRow(int index) {
    const CodeTab& spec = tab(index);
    GridModel& g = grid(index);
    QString code;
    if (!spec.codePattern.isEmpty()) {
        QStringList codes;
        for (int r = 0; r < g.rowCount(); ++r)
            codes << g.cell(r, 0);
        const auto next = nextFreeCode(codes, spec.codePattern);
        if (!next)
            return;
        code = *next;
    }
    const int row = g.appendRow({code});
    if (spec.useFlagColumn >= 0)
        g.setCell(row, spec.useFlagColumn, QStringLiteral("1"));
    setCurrentRow(row);
    markChanged();
}

bool CodeTableWindow::isProtected(int index, int row) const {
    return tab(index).protectedCodes.contains(grid(index).cell(row, 0));
}

bool CodeTableWindow::deleteRow(int index, int row) {
    const CodeTab& spec = tab(index);
    const QString code = grid(index).cell(row, 0);
    const QString where =
        QStringLiteral(" WHERE ") + spec.keyColumn + QStringLiteral(" = ") + LIB_SQLStr(code);
    SelectResult existing;
    gstrSQL = QStringLiteral("SELECT * FROM ") + spec.table + where;
    if (LIB_DB_Select(gstrSQL, existing) != 0) {
        LIB_DB_ShowError();
        return false;
    }
    if (existing.recordCount() == 0)
        return true;
    return LIB_DB_InTransaction([&] {
        gstrSQL = QStringLiteral("DELETE FROM ") + spec.table + where;
        if (LIB_DB_Execute(gstrSQL, 0) != 0)
            return false;
        LIB_WriteOperLog(deleteLogCode(index), {}, {}, {}, spec.caption);
        return true;
    });
}

void CodeTableWindow::removeCurrent() {
    const int index = currentTab();
    const int row = currentRow();
    if (row < 0 || isProtected(index, row) || !tab(index).allowDelete)
        return;
    if (LIB_ShowMsg(QStringLiteral("QCM003")) == 2)
        return;
    if (!deleteRow(index, row))
        return;
    grid(index).removeRowAt(row);
    updateKeys();
    afterChange(index);
}

void CodeTableWindow::cancel() {
    reloadTab(currentTab(), false);
}

void CodeTableWindow::moveCurrent(int step) {
    const int row = currentRow();
    const int target = row + step;
    GridModel& g = grid(currentTab());
    if (row < 0 || target < 0 || target >= g.rowCount())
        return;
    g.swapRows(row, target);
    setCurrentRow(target);
    markChanged();
}

bool CodeTableWindow::hasEmptyRequiredCell(int index) const {
    const GridModel& g = grid(index);
    for (int r = 0; r < g.rowCount(); ++r) {
        for (int c : tab(index).requiredColumns) {
            if (g.cell(r, c).trimmed().isEmpty())
                return true;
        }
    }
    return false;
}

void CodeTableWindow::markChanged() {
    setDirty(true);
    setKeyEnabled(QStringLiteral("Save"), canSave(currentTab()) && !hasEmptyRequiredCell(currentTab()));
    updateKeys();
}

void CodeTableWindow::markClean() {
    setDirty(false);
    updateKeys();
}

bool CodeTableWindow::canMoveRows(int) const {
    return false;
}
bool CodeTableWindow::canAdd(int index) const {
    return tab(index).allowNew;
}
bool CodeTableWindow::canSave(int) const {
    return true;
}
void CodeTableWindow::afterChange(int) {}
QString CodeTableWindow::deleteLogCode(int) const {
    return QStringLiteral("60002");
}

void CodeTableWindow::updateKeys() {
    const int index = currentTab();
    if (index < 0)
        return;
    const int rows = grid(index).rowCount();
    const int row = currentRow();
    setKeyEnabled(QStringLiteral("New"), canAdd(index));
    setKeyEnabled(QStringLiteral("Delete"), tab(index).allowDelete && rows > 0);
    const bool movable = canMoveRows(index) && rows >= 2;
    setKeyEnabled(QStringLiteral("Up"), movable && row > 0);
    setKeyEnabled(QStringLiteral("Down"), movable && row >= 0 && row < rows - 1);
}

void CodeTableWindow::onTabChanged(int index) {
    if (m_switching)
        return;
    const int previous = m_shownTab;
    if (!confirmLeaveChanges()) {
        m_switching = true;
        m_tabs->setCurrentIndex(previous);
        m_switching = false;
        return;
    }
    if (isDirty())
        loadRows(previous);
    m_shownTab = index;
    m_help->setText(tab(index).help);
    markClean();
}
