/*
 * A tabbed child window that edits code tables, with one grid and view per CodeTab definition.
 * Each tab reads its rows through its load hook or its readSql, and saves them through its save
 * hook or one procedure call per row. Tabs whose rewrittenSet gives the same reads share one
 * GuardedSet, which reads them together and runs their saves and deletes. Edits go through
 * markChanged, which sets the dirty flag and works out whether Save is allowed and why not; reads
 * and successful saves go through markClean. After a save or delete, afterChange refreshes the
 * code cache and may re-read the tab.
 */
#include "CodeTableWindow.h"

#include "CodeCache.h"
#include "CodeGenerator.h"
#include "DbCalls.h"
#include "ErrorReport.h"
#include "FieldCaptions.h"
#include "GridColumns.h"
#include "LibMsg.h"
#include "Transaction.h"
#include "ValueDelegate.h"
#include "basLibCommon.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A refused save names the cell's column by its heading.
std::vector<FieldCaptions::Caption> captionsOf(const GridModel& grid) {
    // One caption per grid column, in column order: the stored name paired with the heading.
    std::vector<FieldCaptions::Caption> captions;
    for (int c = 0; c < grid.columnCount(); ++c)
        captions.emplace_back(grid.column(c).stored, grid.column(c).caption);
    return captions;
}

const QString NoRowNote = QStringLiteral("请先选择一行。");
const QString CodesUsedUpNote = QStringLiteral("代码已用完，不能再增加。");
const QString ProtectedNote = QStringLiteral("代码“%1”由系统保留，不能删除。");
// %1 takes the one-based row number and %2 the column heading (see saveRefusal).
const QString EmptyRequiredNote = QStringLiteral("第%1行的“%2”不能为空，填写后才能保存。");
// The unique-key message of the database, for a new row whose code is taken.
const QString TakenCodeMessage = QStringLiteral("ECM010");

} // namespace

CodeTableWindow::CodeTableWindow(const QString& title, std::vector<CodeTab> tabs, QWidget* parent)
    : ChildWindow(parent), m_title(title), m_tabDefinitions(std::move(tabs)), m_tabs(new QTabWidget(this)),
      m_help(new QLabel(this)), m_saveRefusal(new QLabel(this)) {
    setWindowTitle(title);
    m_tabs->setObjectName(QStringLiteral("sstCode"));
    m_help->setObjectName(QStringLiteral("lblHelp"));
    m_help->setWordWrap(true);
    m_saveRefusal->setObjectName(QStringLiteral("lblSaveRefusal"));
    m_saveRefusal->setWordWrap(true);
    m_saveRefusal->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_saveRefusal);
    layout->addWidget(m_help);
    // Tabs are built in definition order, so the index of a tab, its grid and its view are the
    // same.
    for (int i = 0; i < tabCount(); ++i)
        buildTab(i);
    // Connected only after every tab exists, so the current-tab change made by the first addTab
    // does not reach onTabChanged.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CodeTableWindow::onTabChanged);
}

void CodeTableWindow::buildTab(int index) {
    CodeTab& definition = m_tabDefinitions[static_cast<size_t>(index)];
    // Every code table's key is its first column; rows are stored by it.
    definition.columns.front().fixedOnceStored = true;
    // The grid is built after the key column is flagged, so it sees the flag.
    auto* grid = new GridModel(definition.columns, this);
    auto* page = new QWidget(m_tabs);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QTableView(page);
    pageLayout->addWidget(view);
    view->setObjectName(QStringLiteral("spdCode%1").arg(index));
    view->setModel(grid);
    view->setItemDelegate(new ValueDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    // Row height is the font's line height plus 8 pixels.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    m_tabs->addTab(page, definition.caption);
    // Pushed in tab order, which is what grid(index) and view(index) rely on.
    m_grids.push_back(grid);
    m_views.push_back(view);
    // Any cell edit marks the window changed; a move of the current row only refreshes the keys,
    // since Up and Down depend on the row.
    connect(grid, &GridModel::cellEdited, this, [this] { markChanged(); });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateKeys(); });
}

void CodeTableWindow::addAboveGrid(int index, QWidget* widget) {
    // Relies on the page layout being the QVBoxLayout made in buildTab. Inserting at the view's
    // position puts the widget above the grid.
    auto* pageLayout = qobject_cast<QVBoxLayout*>(view(index)->parentWidget()->layout());
    pageLayout->insertWidget(pageLayout->indexOf(view(index)), widget);
}

bool CodeTableWindow::readContents() {
    QList<int> read;
    for (int i = 0; i < tabCount(); ++i) {
        // Reading a tab of a shared set reads every member. If tabs 0 and 2 share a set, loading 0
        // records 0 and 2, and tab 2 is not read again; its columns are still fitted.
        if (!read.contains(i) && !loadRows(i))
            return false;
        read << tabsOfSet(i);
        fitGridColumns(view(i));
    }
    // Tab 0 is the one shown after the read, so its help text is shown.
    m_help->setText(tab(0).help);
    markClean();
    return true;
}

int CodeTableWindow::currentTab() const {
    return m_tabs->currentIndex();
}

int CodeTableWindow::currentRow() const {
    // Gives -1 when the view has no current index.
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
    // Each key has its own gate. New uses canAdd rather than the key's state. Up and Down check
    // only movableRows, and moveCurrent checks the bounds. The argument is not used.
    if (key == QLatin1String("New") && canAdd(currentTab()))
        addRow(currentTab());
    else if (key == QLatin1String("Delete") && isKeyEnabled(key))
        removeCurrent();
    else if (key == QLatin1String("Save") && isKeyEnabled(key) && canSave(currentTab()))
        save();
    else if (key == QLatin1String("Cancel") && isKeyEnabled(key))
        cancel();
    else if (key == QLatin1String("Up") && tab(currentTab()).movableRows)
        moveCurrent(-1);
    else if (key == QLatin1String("Down") && tab(currentTab()).movableRows)
        moveCurrent(1);
}

bool CodeTableWindow::loadRows(int index) {
    GuardedSet* guard = guardOf(index);
    // A tab outside a shared set reads alone. Otherwise the guard's remember runs first, then
    // every member of the set reads; the first false stops the load.
    if (guard == nullptr)
        return readRows(index);
    if (!guard->remember())
        return false;
    for (int member : tabsOfSet(index)) {
        if (!readRows(member))
            return false;
    }
    return true;
}

GuardedSet* CodeTableWindow::guardOf(int index) {
    if (!tab(index).rewrittenSet)
        return nullptr;
    const QStringList reads = tab(index).rewrittenSet();
    // Guards are keyed by the read list joined with newlines, so tabs with equal reads share one
    // guard. It is made on the first request, and its callback quietly reloads the tab that asked
    // first.
    auto& guard = m_guards[reads.join(QLatin1Char('\n'))];
    if (!guard) {
        guard = std::make_unique<GuardedSet>(m_title, [this, index] { reloadTab(index, true); });
        guard->setReads(reads);
    }
    return guard.get();
}

// The tab itself, and the tabs that read the same set.
QList<int> CodeTableWindow::tabsOfSet(int index) const {
    if (!tab(index).rewrittenSet)
        return {index};
    const QStringList reads = tab(index).rewrittenSet();
    QList<int> members;
    // Members come in tab order and include the tab itself.
    for (int i = 0; i < tabCount(); ++i) {
        if (tab(i).rewrittenSet && tab(i).rewrittenSet() == reads)
            members << i;
    }
    return members;
}

bool CodeTableWindow::readRows(int index) {
    const CodeTab& definition = tab(index);
    GridModel& g = grid(index);
    if (definition.hooks.load)
        return definition.hooks.load(g);
    SelectResult rows;
    if (!dbSelect(definition.readSql, rows))
        return false;
    g.load(rows);
    // Cell text is limited to the widths LIB_DB_TextWidths gives for the tab's table.
    g.limitWidths(LIB_DB_TextWidths(definition.table));
    return true;
}

bool CodeTableWindow::reloadTab(int index, bool quiet) {
    // A reload that is not quiet asks WCM001 first, and an answer of 2 keeps the edits. Saves and
    // the guard reload quietly.
    if (!quiet && LIB_ShowMsg(QStringLiteral("WCM001")) == 2)
        return false;
    if (!loadRows(index)) {
        // The failure is reported here, so callers only see false.
        LIB_DB_ShowError();
        return false;
    }
    // Only the shown tab marks the window clean, since the dirty flag describes that tab.
    if (index == currentTab())
        markClean();
    return true;
}

QString CodeTableWindow::argument(const QString& value, bool upper) {
    const QString trimmed = value.trimmed();
    // A blank value goes as SQL NULL. Otherwise the trimmed text, upper-cased when asked, goes
    // through LIB_SQLStr: "  ab " with upper gives LIB_SQLStr("AB").
    if (trimmed.isEmpty())
        return QStringLiteral("NULL");
    return LIB_SQLStr(upper ? trimmed.toUpper() : trimmed);
}

QStringList CodeTableWindow::cellArguments(const GridModel& grid, int row, bool upper) {
    QStringList arguments;
    // One argument per column in column order, so the procedure's parameters follow the grid's
    // columns.
    for (int c = 0; c < grid.columnCount(); ++c)
        arguments << argument(grid.cell(row, c), upper);
    return arguments;
}

bool CodeTableWindow::saveRows(int index) {
    const CodeTab& definition = tab(index);
    const GridModel& g = grid(index);
    if (definition.hooks.save)
        return definition.hooks.save(g);
    for (int r = 0; r < g.rowCount(); ++r) {
        // Every row is sent, stored or new. The arguments hook, when set, builds a row's arguments
        // in place of the cells.
        const QStringList arguments = definition.hooks.arguments ? definition.hooks.arguments(g, r)
                                                                 : cellArguments(g, r, definition.upperCase);
        // The call text is the procedure name, a space, then the arguments joined by commas. The
        // first failing row stops the loop.
        if (!dbCall(definition.procedure + QLatin1Char(' ') + arguments.join(QLatin1Char(','))))
            return false;
    }
    return true;
}

// The save procedures store by key, inserting or updating: a new row must not reach them with a
// code that is stored already, or it would overwrite that row.
std::optional<int> CodeTableWindow::rowWithTakenCode(int index) {
    const CodeTab& definition = tab(index);
    const GridModel& g = grid(index);
    // Codes are compared in their argument form, so trimming and upper-casing match what the save
    // would send.
    const auto codeOf = [&](int row) { return argument(g.cell(row, 0), definition.upperCase); };
    QSet<QString> seen;
    for (int r = 0; r < g.rowCount(); ++r) {
        if (g.isStored(r))
            seen.insert(codeOf(r));
    }
    QStringList newCodes;
    for (int r = 0; r < g.rowCount(); ++r) {
        // New rows with a blank code are left to the required-column checks.
        if (g.isStored(r) || g.cell(r, 0).trimmed().isEmpty())
            continue;
        // A new row repeating a stored code, or one of an earlier new row, is returned without
        // asking the database: stored 01 and new 01 give the new row.
        if (seen.contains(codeOf(r)))
            return r;
        seen.insert(codeOf(r));
        newCodes << codeOf(r);
    }
    // Gives nullopt when the query fails, -1 when no new code clashes, else the clashing row.
    if (newCodes.isEmpty())
        return -1;
    SelectResult taken;
    if (!dbSelect(QStringLiteral("SELECT ") + definition.keyColumn + QStringLiteral(" FROM ") +
                      definition.table + QStringLiteral(" WHERE ") + definition.keyColumn +
                      QStringLiteral(" IN (") + newCodes.join(QLatin1Char(',')) + QLatin1Char(')'),
                  taken))
        return std::nullopt;
    // Only the first stored key the query returns is matched, against the first new row holding
    // it.
    const std::optional<SelectRecord> found = taken.first();
    if (!found)
        return -1;
    const QString stored = LIB_SQLStr(found->text(definition.keyColumn).trimmed());
    for (int r = 0; r < g.rowCount(); ++r) {
        if (!g.isStored(r) && codeOf(r) == stored)
            return r;
    }
    return -1;
}

void CodeTableWindow::save() {
    const int index = currentTab();
    const FieldCaptions captions(captionsOf(grid(index)));
    // The taken-code check runs only when rows go through the procedure, not through a save hook.
    const bool byProcedure = !tab(index).hooks.save;
    int takenRow = -1;
    const auto work = [&] {
        if (byProcedure) {
            const std::optional<int> taken = rowWithTakenCode(index);
            if (!taken)
                return false;
            takenRow = *taken;
            // A clash aborts the work with takenRow set, which picks the ECM010 message below.
            if (takenRow >= 0)
                return false;
        }
        if (!saveRows(index))
            return false;
        if (!tab(index).saveLogCode.isEmpty())
            LIB_WriteOperLog(tab(index).saveLogCode, {}, {}, {}, tab(index).caption);
        return true;
    };
    GuardedSet* guard = guardOf(index);
    // With a guard, the guard runs the work. Any outcome but Saved returns here, with the grid
    // left as it is and no message from here.
    if (guard != nullptr && guard->save(work) != GuardedSet::Outcome::Saved)
        return;
    // Reaching here with a guard means it saved. Without one, the transaction reports nothing
    // itself, because the failure is shown below as either the database error or the taken-code
    // message.
    const bool saved = guard != nullptr || LIB_DB_InTransaction(work, FailureReport::Silent);
    if (!saved) {
        if (takenRow < 0) {
            LIB_DB_ShowError();
            return;
        }
        LIB_ShowMsg(TakenCodeMessage);
        // The cursor moves to the row whose code is taken.
        setCurrentRow(takenRow);
        return;
    }
    // Rows are marked stored so the next taken-code check counts them. markClean comes before
    // afterChange so its re-read, which needs a clean window, can run.
    grid(index).markAllStored();
    markClean();
    afterChange(index);
    showStatusNote(tab(index).caption + QStringLiteral("：保存成功"));
}

void CodeTableWindow::addRow(int index) {
    const CodeTab& definition = tab(index);
    GridModel& g = grid(index);
    const auto proposed = [&]() -> std::optional<QString> {
        // The proposal is the newCode hook's code, else an empty code to type when there is no
        // pattern, else nextFreeCode over the first column in grid order.
        if (definition.hooks.newCode)
            return definition.hooks.newCode(g);
        if (definition.codePattern.isEmpty())
            return QString(); // typed by the operator
        QStringList codes;
        for (int r = 0; r < g.rowCount(); ++r)
            codes << g.cell(r, 0);
        return nextFreeCode(codes, definition.codePattern);
    };
    const std::optional<QString> code = proposed();
    // No proposal means the code space is used up.
    if (!code) {
        showStatusNote(CodesUsedUpNote);
        return;
    }
    const int row = g.appendRow({*code});
    // A tab with a use-flag column starts new rows at "1".
    if (definition.useFlagColumn >= 0)
        g.setCell(row, definition.useFlagColumn, QStringLiteral("1"));
    setCurrentRow(row);
    markChanged();
    editNewRow(index, row);
}

// The operator types next into the new row: its code when the code is typed, else its first
// empty cell (the name).
void CodeTableWindow::editNewRow(int index, int row) {
    const GridModel& g = grid(index);
    int column = 0;
    // Stops at the first editable empty cell, else at the last column. A proposed code with an
    // empty name lands on the name; an empty editable code cell lands on the code.
    while (column < g.columnCount() - 1 &&
           !((g.flags(g.index(row, column)) & Qt::ItemIsEditable) && g.cell(row, column).isEmpty()))
        ++column;
    QTableView* v = view(index);
    const QModelIndex cell = g.index(row, column);
    v->setFocus();
    v->setCurrentIndex(cell);
    v->edit(cell);
}

bool CodeTableWindow::isProtected(int index, int row) const {
    const CodeTab& definition = tab(index);
    // A row is protected by its code being listed, or by the tab's hook.
    return definition.protectedCodes.contains(grid(index).cell(row, 0)) ||
           (definition.hooks.isProtected && definition.hooks.isProtected(grid(index), row));
}

bool CodeTableWindow::deleteRow(int index, int row) {
    const CodeTab& definition = tab(index);
    // A row never stored needs no database work.
    if (!grid(index).isStored(row))
        return true;
    const QString where = QStringLiteral(" WHERE ") + definition.keyColumn + QStringLiteral(" = ") +
                          LIB_SQLStr(grid(index).cell(row, 0));
    // Without a remove hook, the row is first looked up by key. If it is already gone, true lets
    // the grid drop it without a delete.
    if (!definition.hooks.remove) {
        SelectResult existing;
        if (!dbSelect(QStringLiteral("SELECT * FROM ") + definition.table + where, existing)) {
            LIB_DB_ShowError();
            return false;
        }
        if (existing.recordCount() == 0)
            return true;
    }
    const auto work = [&] {
        if (definition.hooks.remove) {
            if (!definition.hooks.remove(grid(index), row))
                return false;
        } else {
            if (!dbExecute(QStringLiteral("DELETE FROM ") + definition.table + where))
                return false;
        }
        // The delete log entry is written inside the same work, only after the row was removed.
        LIB_WriteOperLog(definition.deleteLogCode, {}, {}, {}, definition.caption);
        return true;
    };
    // The delete runs under the tab's guard when it has one, else in its own transaction.
    if (GuardedSet* guard = guardOf(index))
        return guard->save(work) == GuardedSet::Outcome::Saved;
    return LIB_DB_InTransaction(work);
}

void CodeTableWindow::removeCurrent() {
    const int index = currentTab();
    const int row = currentRow();
    if (row < 0) {
        showStatusNote(NoRowNote);
        return;
    }
    // Protection is checked before allowDelete, so a protected row gets its note even on a tab
    // that allows no deletes.
    if (isProtected(index, row)) {
        showStatusNote(ProtectedNote.arg(grid(index).cell(row, 0)));
        return;
    }
    if (!tab(index).allowDelete)
        return;
    // An answer of 2 to QCM003 cancels the delete.
    if (LIB_ShowMsg(QStringLiteral("QCM003")) == 2)
        return;
    if (!deleteRow(index, row))
        return;
    // The grid drops the row only after the database delete succeeded.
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
    if (row < 0) {
        showStatusNote(NoRowNote);
        return;
    }
    // A move past either end does nothing. The swap stays in the grid until a save.
    if (target < 0 || target >= g.rowCount())
        return;
    g.swapRows(row, target);
    setCurrentRow(target);
    markChanged();
}

// Caches first: what the tab's hook does next (re-reading another tab) may read them.
void CodeTableWindow::afterChange(int index) {
    const CodeTab& definition = tab(index);
    // Only tabs with a positive cache entry refresh a cache. The refreshCache hook replaces the
    // default reload, and a nonzero result is reported.
    if (definition.cacheEntry > 0) {
        const short refreshed =
            definition.refreshCache ? definition.refreshCache() : LIB_ReloadCodeCache(definition.cacheEntry);
        if (refreshed != 0)
            LIB_DB_ShowError();
    }
    if (definition.hooks.afterChange)
        definition.hooks.afterChange();
    // The grid shows what the table holds, not the text as typed.
    if ((definition.rereadAfterSave || definition.upperCase) && !isDirty())
        reloadTab(index, true);
}

QString CodeTableWindow::saveRefusal(int index) const {
    const GridModel& g = grid(index);
    // The hook's reason wins. Otherwise the first empty required cell, row by row, is named: row
    // index 2 is reported as row 3.
    if (tab(index).hooks.saveRefusal) {
        const QString reason = tab(index).hooks.saveRefusal(g);
        if (!reason.isEmpty())
            return reason;
    }
    for (int r = 0; r < g.rowCount(); ++r) {
        for (int c : tab(index).requiredColumns) {
            if (g.cell(r, c).trimmed().isEmpty())
                return EmptyRequiredNote.arg(r + 1).arg(g.column(c).caption);
        }
    }
    return {};
}

void CodeTableWindow::showSaveRefusal(const QString& reason) {
    m_saveRefusal->setText(reason);
    // The label is hidden when there is no reason.
    m_saveRefusal->setVisible(!reason.isEmpty());
}

void CodeTableWindow::markChanged() {
    setDirty(true);
    // setDirty has just enabled Save; this may disable it again, so the order matters. A refusal
    // is shown only when the tab otherwise allows saving.
    const bool allowed = canSave(currentTab());
    const QString refusal = allowed ? saveRefusal(currentTab()) : QString();
    setKeyEnabled(QStringLiteral("Save"), allowed && refusal.isEmpty());
    showSaveRefusal(refusal);
    updateKeys();
}

void CodeTableWindow::markClean() {
    // setDirty(false) disables Save and Cancel; any shown refusal is cleared.
    setDirty(false);
    showSaveRefusal({});
    updateKeys();
}

bool CodeTableWindow::canAdd(int index) const {
    const CodeTabHooks& hooks = tab(index).hooks;
    // A tab adds rows only when it allows new ones and its editable hook, if any, agrees.
    return tab(index).allowNew && (!hooks.editable || hooks.editable());
}

bool CodeTableWindow::canSave(int index) const {
    const CodeTabHooks& hooks = tab(index).hooks;
    // A missing hook counts as allowing.
    return (!hooks.editable || hooks.editable()) && (!hooks.canSave || hooks.canSave(grid(index)));
}

void CodeTableWindow::updateKeys() {
    const int index = currentTab();
    // No current tab (no tabs) leaves the keys as they are.
    if (index < 0)
        return;
    const int rows = grid(index).rowCount();
    const int row = currentRow();
    setKeyEnabled(QStringLiteral("New"), canAdd(index));
    setKeyEnabled(QStringLiteral("Delete"), tab(index).allowDelete && rows > 0);
    // Up and Down need a movable tab with two rows or more. A row of -1 disables both; with 3 rows
    // and row 2, Up is enabled and Down is not.
    const bool movable = tab(index).movableRows && rows >= 2;
    setKeyEnabled(QStringLiteral("Up"), movable && row > 0);
    setKeyEnabled(QStringLiteral("Down"), movable && row >= 0 && row < rows - 1);
}

void CodeTableWindow::onTabChanged(int index) {
    // Set while switching back below, so the currentChanged that switch emits is ignored.
    if (m_switching)
        return;
    const int previous = m_shownTab;
    if (!confirmLeaveChanges()) {
        m_switching = true;
        // A refused leave returns to the tab whose edits are kept.
        m_tabs->setCurrentIndex(previous);
        m_switching = false;
        return;
    }
    if (isDirty())
        loadRows(previous);
    // m_shownTab tracks the tab the dirty flag describes.
    m_shownTab = index;
    m_help->setText(tab(index).help);
    markClean();
}
