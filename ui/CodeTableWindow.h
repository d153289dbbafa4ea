#pragma once

#include "ChildWindow.h"
#include "GridModel.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class QTabWidget;
class QTableView;

// One tab of a code-table window: the table, how it is read, saved and numbered.
struct CodeTab {
    QString table;
    QString keyColumn;
    QString caption; // the table's display name, also the object of its log rows
    QString readSql;
    QString procedure; // the save procedure called once per row; empty when the window saves the tab itself
    std::vector<GridModel::Column> columns;
    QString codePattern;    // "00", "000", "0000": generated codes; empty: the operator types the code
    int useFlagColumn = -1; // ticked on new rows
    QList<int> requiredColumns;
    QStringList protectedCodes; // never deleted
    bool allowNew = true;
    bool allowDelete = true;
    bool upperCase = true; // saved values are upper-cased
    QString help;
};

// The shared behaviour of the code-table windows: one grid per tab, toolbar commands for the tab
// showing, the generic save through the tab's procedure in one transaction, delete by key with
// protected codes, generated codes, and change tracking ("WCM001" on Cancel, "WCM003" on leaving a
// changed tab or closing). Windows describe their tabs and override what differs.
class CodeTableWindow : public ChildWindow {
    Q_OBJECT
public:
    void subOperate(const QString& key, int argument = 0) override;
    void selectTab(int index) override;

    int currentTab() const;
    int tabCount() const { return static_cast<int>(m_specs.size()); }
    GridModel& grid(int tab) const { return *m_grids[static_cast<size_t>(tab)]; }
    QTableView* view(int tab) const { return m_views[static_cast<size_t>(tab)]; }
    int currentRow() const;
    void setCurrentRow(int row);
    // Re-reads one tab; without quiet it first asks "WCM001" and a refusal changes nothing.
    bool reloadTab(int tab, bool quiet);
    // False when a tab could not be read when the window opened (the window then closes).
    bool opened() const { return m_opened; }

protected:
    CodeTableWindow(const QString& kind, const QString& title, std::vector<CodeTab> tabs,
                    QWidget* parent = nullptr);
    // Reads every tab; call at the end of the window's constructor.
    void openTabs();

    const CodeTab& tab(int index) const { return m_specs[static_cast<size_t>(index)]; }

    virtual bool loadRows(int tab);
    virtual QString saveArguments(int tab, int row) const;
    virtual bool saveRows(int tab);
    virtual void addRow(int tab);
    virtual bool deleteRow(int tab, int row);
    virtual bool isProtected(int tab, int row) const;
    // After a save or delete went through; windows refresh the caches they own.
    virtual void afterChange(int tab);
    virtual bool canMoveRows(int tab) const;
    virtual bool canAdd(int tab) const;
    virtual bool canSave(int tab) const;
    virtual void updateKeys();
    // The operation-log code of a delete that went through.
    virtual QString deleteLogCode(int tab) const;

    // A cell value as its procedure argument: trimmed (and upper-cased), quoted; an empty cell is NULL.
    static QString argument(const QString& value, bool upper);
    bool hasEmptyRequiredCell(int tab) const;
    // Puts a control (a list to choose what the grid shows) above a tab's grid.
    void addAboveGrid(int tab, QWidget* widget);
    // Enables Save and Cancel, keeping Save off while a required cell is empty.
    void markChanged();
    void markClean();

private:
    void buildTab(int index);
    void save();
    void removeCurrent();
    void cancel();
    void moveCurrent(int step);
    void onTabChanged(int index);

    QString m_title;
    std::vector<CodeTab> m_specs;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_help = nullptr;
    std::vector<GridModel*> m_grids;
    std::vector<QTableView*> m_views;
    int m_shownTab = 0;
    bool m_switching = false;
    bool m_opened = true;
};
