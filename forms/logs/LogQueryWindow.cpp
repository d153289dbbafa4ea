/*
 * A shared base for the log query windows: the constructor builds the criteria panel on top, a
 * right-aligned row of go, print and exit buttons, and the result grid below it in a row that
 * subclasses can extend. Subclasses implement search, normally building SQL from the criteria and
 * passing it to showResults, which fills the shared model and sizes the columns. Printing turns
 * that same model into a print job headed by logPrintHeader's lines, so a print shows whatever the
 * last successful search left in the grid.
 */
#include "LogQueryWindow.h"

#include "DbCalls.h"
#include "EnvValues.h"
#include "GridColumns.h"
#include "LogCriteria.h"
#include "SelectResultModel.h"
#include "ToolbarKeys.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QPushButton* newButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

// The criteria panel is built for the search-and-statistics services. The grid is read-only and
// selects one whole row at a time. Both the grid and its row take the spare height (stretch 1).
LogQueryWindow::LogQueryWindow(const QString& title, QWidget* parent)
    : ChildWindow(parent), m_criteria(new LogCriteria(ServiceIdSet::SearchAndStatistics, this)),
      m_results(new SelectResultModel(this)), m_resultView(new QTableView(this)),
      m_resultRow(new QHBoxLayout), m_body(new QVBoxLayout(this)) {
    setWindowTitle(title);
    m_resultView->setObjectName(QStringLiteral("spdResult"));
    m_resultView->setModel(m_results);
    m_resultView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_resultView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_resultView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_resultView->verticalHeader()->hide();
    auto* go = newButton(QStringLiteral("cmdGo"), QStringLiteral("查询(&Q)"), this);
    auto* print = newButton(QStringLiteral("cmdPrint"), QStringLiteral("打印(&P)"), this);
    auto* exit = newButton(QStringLiteral("cmdExit"), QStringLiteral("退出(&X)"), this);
    connect(go, &QPushButton::clicked, this, &LogQueryWindow::search);
    connect(print, &QPushButton::clicked, this, &LogQueryWindow::print);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    auto* commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(go);
    commands->addWidget(print);
    commands->addWidget(exit);
    m_resultRow->addWidget(m_resultView, 1);
    m_body->addWidget(m_criteria);
    m_body->addLayout(commands);
    m_body->addLayout(m_resultRow, 1);
}

// The integer argument is ignored, and keys other than Search and Print do nothing.
void LogQueryWindow::subOperate(const QString& key, int) {
    if (key == toolbar::Search)
        search();
    else if (key == toolbar::Print)
        print();
}

bool LogQueryWindow::readContents() {
    return m_criteria->load();
}

bool LogQueryWindow::showResults(const QString& sql, const QStringList& captions,
                                 QStringView businessColumn) {
    SelectResult rows;
    // A failed select returns before the model is touched, so the grid keeps its previous rows and
    // the caller decides how to report the error.
    if (!dbSelect(sql, rows))
        return false;
    // Records only read: the codes are replaced through the grid's rows.
    const int column = rows.fieldIndex(businessColumn);
    // Each visited row's code is replaced by the name businessNameOf gives for its first
    // character, so a code starting with 'B' shows the name for 'B'. An empty code stays empty.
    for (qsizetype row = 2; row < rows.rowUpper(); ++row) {
        const QStringView type = rows.textView(row, column);
        rows.setGrid(row, column, type.isEmpty() ? QString() : businessNameOf(type.front()));
    }
    // The rows are moved into the model, so the replaced names are what both the grid and the
    // print job see.
    m_results->setRows(std::move(rows), captions);
    fitGridColumns(m_resultView);
    return true;
}

PrintJob LogQueryWindow::printJob() const {
    PrintJob job = PrintJob::fromModel(windowTitle(), *m_results);
    // The header lines are read from the criteria at print time, so they describe the current
    // entries, which may differ from those of the last search.
    job.headerLines = logPrintHeader(*m_criteria);
    return job;
}

void LogQueryWindow::print() {
    PrintService::preview(printJob(), this);
}

// The three choices are the combo boxes' visible text, the maker is gstrOperNo, and the date is
// today's, formatted as yyyy-MM-dd.
QStringList logPrintHeader(const LogCriteria& criteria) {
    const LogFilter filter = criteria.filter();
    return {
        QStringLiteral("统计时期: ") + filter.startDate + QStringLiteral("到") + filter.endDate,
        QStringLiteral("工作人员：") + criteria.worker()->currentText(),
        QStringLiteral("业务类型：") + criteria.business()->currentText(),
        QStringLiteral("操作类型：") + criteria.operation()->currentText(),
        QStringLiteral("制表人：") + gstrOperNo,
        QStringLiteral("制表日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
    };
}
