#pragma once

#include "ChildWindow.h"
#include "GridModel.h"
#include "GuardedSet.h"
#include "OperLogCodes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QTabWidget;
class QTableView;

// What a tab does where it differs from the generic code table; an empty hook keeps the generic
// behaviour. Hooks that write run inside the save's or delete's transaction.
struct CodeTabHooks {
    // Fills the grid; generic: the tab's read statement, every row a stored row.
    std::function<bool(GridModel&)> load{};
    // Writes every row; generic: the tab's procedure once per row with the row's arguments.
    std::function<bool(const GridModel&)> save{};
    // One row's procedure arguments, already SQL text; generic: every cell in grid order.
    std::function<QStringList(const GridModel&, int row)> arguments{};
    // Whether the rows as they stand may be saved, besides their required cells.
    std::function<bool(const GridModel&)> canSave{};
    // Why the rows as they stand cannot be saved, naming the row; empty when they can. Save stays off
    // and the window shows the reason while it is not empty.
    std::function<QString(const GridModel&)> saveRefusal{};
    // The code of a new row; generic: the next free code of the tab's pattern.
    std::function<std::optional<QString>(const GridModel&)> newCode{};
    // Whether New and Save act on this tab now.
    std::function<bool()> editable{};
    // Deletes a stored row, inside the delete's transaction; generic: the table's row with its key.
    std::function<bool(const GridModel&, int row)> remove{};
    // A row that Delete leaves alone, besides the tab's protected codes.
    std::function<bool(const GridModel&, int row)> isProtected{};
    // After a save or delete went through and the cache entry was re-read.
    std::function<void()> afterChange{};
};

// One tab of a code-table window: the table, how it is read, saved and numbered.
struct CodeTab {
    QString table{};
    QString keyColumn{};
    QString caption{}; // the table's display name, also the object of its log rows
    QString readSql{};
    QString procedure{};                      // the save procedure called once per row
    std::vector<GridModel::Column> columns{}; // the first is the key
    QString codePattern{};  // "00", "000", "0000": generated codes; empty: the operator types the code
    int useFlagColumn = -1; // ticked on new rows
    QList<int> requiredColumns{};
    QStringList protectedCodes{}; // never deleted
    bool allowNew = true;
    bool allowDelete = true;
    bool upperCase = true; // saved values are upper-cased
    bool movableRows = false;
    QString help{};
    int cacheEntry = 0; // the code-cache entry the table feeds, re-read after each change; 0: none
    std::function<short()> refreshCache{}; // how that entry is re-read; empty: its start-up statement
    QString deleteLogCode = codelog::EntryDeleted;
    QString saveLogCode = codelog::TableSaved; // empty: the tab's save hook writes its own
    bool rereadAfterSave = false; // the save normalises values (beyond upper-casing): show them as stored
    // The statements that read the set of rows the tab's save rewrites whole (GuardedSet); empty: the
    // tab saves row by row. Tabs whose statements are the same share one set and are read together.
    std::function<QStringList()> rewrittenSet{};
    CodeTabHooks hooks{};
};

// The shared behaviour of the code-table windows: one grid per tab, toolbar commands for the tab
// showing, the generic save through the tab's procedure in one transaction, delete by key with
// protected codes, generated codes, and change tracking ("WCM001" on Cancel, "WCM003" on leaving a
// changed tab or closing). Windows describe their tabs; what differs per tab is in its hooks.
class CodeTableWindow : public ChildWindow {
    Q_OBJECT
public:
    void subOperate(const QString& key, int argument = 0) override;
    void selectTab(int index) override;

    int currentTab() const;
    int tabCount() const { return static_cast<int>(m_tabDefinitions.size()); }
    GridModel& grid(int tab) const { return *m_grids[static_cast<size_t>(tab)]; }
    QTableView* view(int tab) const { return m_views[static_cast<size_t>(tab)]; }
    int currentRow() const;
    void setCurrentRow(int row);
    // Re-reads one tab; without quiet it first asks "WCM001" and a refusal changes nothing.
    bool reloadTab(int tab, bool quiet);

    // A cell value as its procedure argument: trimmed (and upper-cased), quoted; an empty cell is NULL.
    static QString argument(const QString& value, bool upper);
    // A row's cells as procedure arguments, in grid order.
    static QStringList cellArguments(const GridModel& grid, int row, bool upper);

protected:
    CodeTableWindow(const QString& title, std::vector<CodeTab> tabs, QWidget* parent = nullptr);
    // Reads every tab.
    bool readContents() override;

    const CodeTab& tab(int index) const { return m_tabDefinitions[static_cast<size_t>(index)]; }

    // Puts a control (a list to choose what the grid shows) above a tab's grid.
    void addAboveGrid(int tab, QWidget* widget);
    // Enables Save and Cancel, keeping Save off while a required cell is empty; for changes made
    // outside the grids.
    void markChanged();

private:
    void buildTab(int index);
    // Reads a tab; a tab of a rewritten set reads the set's fingerprint first, then every tab of it.
    bool loadRows(int tab);
    bool readRows(int tab);
    // The guard of the set the tab rewrites, its reads brought up to date; null for row-by-row tabs.
    GuardedSet* guardOf(int tab);
    QList<int> tabsOfSet(int tab) const;
    bool saveRows(int tab);
    // The first new row whose code is stored already or given twice in the grid; -1 when none,
    // nothing when the table could not be read.
    std::optional<int> rowWithTakenCode(int tab);
    void save();
    void addRow(int tab);
    void editNewRow(int tab, int row);
    bool deleteRow(int tab, int row);
    bool isProtected(int tab, int row) const;
    void removeCurrent();
    void cancel();
    void moveCurrent(int step);
    void afterChange(int tab);
    bool canAdd(int tab) const;
    bool canSave(int tab) const;
    // Why Save is off for the rows as they stand (a tab's own reason or an empty required cell);
    // empty when they may be saved.
    QString saveRefusal(int tab) const;
    void showSaveRefusal(const QString& reason);
    void markClean();
    void updateKeys();
    void onTabChanged(int index);

    QString m_title;
    std::vector<CodeTab> m_tabDefinitions;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_help = nullptr;
    QLabel* m_saveRefusal = nullptr;
    std::vector<GridModel*> m_grids;
    std::vector<QTableView*> m_views;
    std::map<QString, std::unique_ptr<GuardedSet>> m_guards; // by the set's reads
    int m_shownTab = 0;
    bool m_switching = false;
};
