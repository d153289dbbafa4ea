#pragma once

#include "ChildWindow.h"
#include "PrintService.h"

class LogCriteria;
class QHBoxLayout;
class QTableView;
class QVBoxLayout;
class SelectResultModel;

// What the log search and the log statistics share: the criteria under "查询条件", the commands
// "查询" (go), "打印" and "退出", and the result grid, printed with lines that say what it covers.
// Its own buttons run the commands, and so do the main toolbar's "Search" and "Print".
class LogQueryWindow : public ChildWindow {
    Q_OBJECT
public:
    LogCriteria* criteria() const { return m_criteria; }
    const SelectResultModel& results() const { return *m_results; }
    QTableView* resultView() const { return m_resultView; }

    // "Search" runs the query, "Print" prints the grid.
    void subOperate(const QString& key, int argument = 0) override;
    // Runs the query of the criteria into the grid; false (reported) when it failed.
    virtual bool search() = 0;
    // The grid as it prints: the window's title, the criteria's lines, then the rows.
    virtual PrintJob printJob() const;
    void print();

protected:
    explicit LogQueryWindow(const QString& title, QWidget* parent = nullptr);
    // Fills the criteria's lists.
    bool readContents() override;
    // Shows a select result under the captions given, the operation codes of the column businessColumn
    // as the name of their business type; false (not reported) when the query failed.
    bool showResults(const QString& sql, const QStringList& captions, QStringView businessColumn);
    // The row that holds the grid; windows put what goes beside it here.
    QHBoxLayout* resultRow() const { return m_resultRow; }
    // The window's whole layout; what goes under the grid is added here.
    QVBoxLayout* body() const { return m_body; }

private:
    LogCriteria* m_criteria;
    SelectResultModel* m_results;
    QTableView* m_resultView;
    QHBoxLayout* m_resultRow;
    QVBoxLayout* m_body;
};

// The lines a printed log list begins with: the period, the operator, business and operation entries,
// who made the list and when.
QStringList logPrintHeader(const LogCriteria& criteria);
