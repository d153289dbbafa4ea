#pragma once

#include "ChildWindow.h"
#include "ListEditor.h"
#include "SelectResultModel.h"

#include <QStringList>
#include <functional>
#include <memory>

class ListSearchBar;
class QLabel;
class QTableView;
class QVBoxLayout;
struct PrintJob;

// An operation-log row: its code and the columns of the row that fill data 1, data 2, ...
struct ListLog {
    QString code;
    QList<int> dataColumns;
};

class ListWindow;

// What a list window is. The window shows the rows of its query read-only, with the derived
// columns beside the query's own, opens its editor for New (mode 0), Modify (1) and Copy (2) with
// the key of the current row, and deletes the current row with its statements in one transaction.
// Column numbers other than the grid's own (captions, keys, log data, what derived columns read)
// are the query's. The hooks get the window they run for, built and opened.
struct ListDefinition {
    QString title;
    QString help;
    QString query; // read again after every change; empty: nothing to show yet
    QStringList captions;
    QList<int> keyColumns = {0}; // identify a row: the editor's key, the cursor after a reload, deletes
    // The editor is the window's child.
    std::function<std::unique_ptr<ListEditor>(ListWindow& window, ModalEditor::Mode mode,
                                              const QStringList& key)>
        editor;
    std::function<QStringList(const QStringList& key)> deleteStatements;
    ListLog deleteLog; // no code: a delete writes no log row
    std::vector<DerivedColumn> derivedColumns{};
    // A delete that is more than statements, run inside the delete's transaction instead of them;
    // false on the first failure.
    std::function<bool(ListWindow& window, const QStringList& key)> removeRow{};
    // Every change rewrites the list's rows whole from the window's copy: the query is the set of a
    // GuardedSet, and a change made elsewhere since the list was read refuses the next one.
    bool rewritesWholeList = false;
};

// The list windows: one read-only grid over a select result and the commands around it. New is
// always on; Modify, Copy and Delete need a current row, Print a row to print; Search is the window's
// own. A double click is Modify. After a save the list is read again and the cursor goes to the
// saved row; after a delete it stays where it was.
class ListWindow : public ChildWindow {
    Q_OBJECT
public:
    void subOperate(const QString& key, int argument = 0) override;

    QTableView* view() const { return m_view; }
    const SelectResultModel& model() const { return *m_model; }
    int rowCount() const;
    int currentRow() const;
    void setCurrentRow(int row);
    // The query's cell of that row.
    QString cell(int row, int column) const;
    // What the grid shows in that row and grid column, derived columns counted.
    QString shownText(int row, int column) const;
    bool isRowRed(int row) const;
    QStringList keyOf(int row) const;
    // The row as the delete question names it, with the captions: what its delete log records (its code
    // and name), else its key.
    QString rowName(int row) const;
    // The view row holding that key; -1 when none does.
    int findRow(const QStringList& key) const;
    // Reads the rows again, keeping the cursor on the same key when it is still there.
    bool reload();

protected:
    ListWindow(ListDefinition definition, QWidget* parent = nullptr);
    // Reads the rows and puts the cursor on the first.
    bool readContents() override;

    // The query the list shows now; windows whose list depends on a search override it.
    virtual QString listQuery() const;
    virtual void search();
    virtual void printList(const PrintJob& job);
    // After every read of the rows.
    virtual void afterReload();
    void setHelp(const QString& text);
    // Puts a control (a detail pane) above or below the grid.
    void addAboveList(QWidget* widget);
    void addBelowList(QWidget* widget);
    // Puts the search line above the grid; Enter in its text runs search().
    ListSearchBar* addSearchBar(const QString& caption, const QString& fieldName);
    void setRowRed(int row, bool red);
    // Turns the toolbar keys on and off for the current row; windows with keys of their own add them.
    virtual void updateKeys();
    // Runs a change in one transaction; a list that is rewritten whole checks it was not changed elsewhere.
    GuardedSet::Outcome runChange(const std::function<bool()>& work);

private:
    bool readRows();
    void fitColumnsOnce();
    bool reread(const QStringList& key, int fallbackRow);
    void placeCursor(const QStringList& key, int fallbackRow);
    void openEditor(ModalEditor::Mode mode);
    void deleteCurrent();
    void print();
    bool hasCurrentRow(const QString& command);
    bool deleteRow(int row);

    ListDefinition m_definition;
    SelectResultModel* m_model;
    QTableView* m_view;
    QLabel* m_help;
    QVBoxLayout* m_layout;
    bool m_columnsFitted = false;
    std::unique_ptr<GuardedSet> m_set;
};
