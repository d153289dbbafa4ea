/*
 * Runs a generic list window: a read-only, single-row-selection table over a SelectResultModel
 * filled from the definition's query, with a help label below and toolbar commands dispatched
 * through subOperate. readRows is the one path by which rows enter the model. It refreshes the
 * GuardedSet's remembered read when the list is rewritten whole, fits the columns once and calls
 * afterReload. Every change, whether an editor's save or a delete, goes through runChange: inside
 * the GuardedSet when there is one, otherwise in a plain transaction. reread then reads the rows
 * again and places the cursor by key, else by position.
 */
#include "ListWindow.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "GridColumns.h"
#include "LibMsg.h"
#include "ListSearchBar.h"
#include "MessageService.h"
#include "PrintService.h"
#include "SelectResultModel.h"
#include "ToolbarKeys.h"
#include "Transaction.h"
#include "basLibCommon.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

ListWindow::ListWindow(ListDefinition definition, QWidget* parent)
    : ChildWindow(parent), m_definition(std::move(definition)), m_model(new SelectResultModel(this)),
      m_view(new QTableView(this)), m_help(new QLabel(this)), m_layout(new QVBoxLayout(this)) {
    setWindowTitle(m_definition.title);
    m_view->setObjectName(QStringLiteral("spdList"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->horizontalHeader()->setStretchLastSection(true);
    // Pads each row by 8 pixels over the font height; a 16-pixel font gives 24-pixel rows.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_help->setObjectName(QStringLiteral("lblHelp"));
    m_help->setWordWrap(true);
    m_help->setText(m_definition.help);
    m_layout->addWidget(m_view);
    m_layout->addWidget(m_help);
    // Going through subOperate means a double click gets the same current-row check as the Modify
    // key.
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this] { subOperate(toolbar::Modify); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateKeys(); });
    // The set's callback rereads with no key, so the cursor keeps only its position, clamped to
    // the rows left.
    if (m_definition.rewritesWholeList)
        m_set = std::make_unique<GuardedSet>(m_definition.title, [this] { reread({}, currentRow()); });
}

bool ListWindow::readContents() {
    if (!readRows())
        return false;
    placeCursor({}, 0);
    return true;
}

// Modify, Copy and Delete pass the command's name to hasCurrentRow, which notes its absence;
// unknown keys are ignored and the argument is unused.
void ListWindow::subOperate(const QString& key, int) {
    if (key == toolbar::New)
        openEditor(ModalEditor::New);
    else if (key == toolbar::Modify && hasCurrentRow(QStringLiteral("修改")))
        openEditor(ModalEditor::Modify);
    else if (key == toolbar::Copy && hasCurrentRow(QStringLiteral("复制")))
        openEditor(ModalEditor::Copy);
    else if (key == toolbar::Delete && hasCurrentRow(QStringLiteral("删除")))
        deleteCurrent();
    else if (key == toolbar::Print)
        print();
    else if (key == toolbar::Search)
        search();
}

int ListWindow::rowCount() const {
    return m_model->rowCount();
}

int ListWindow::currentRow() const {
    return m_view->currentIndex().row();
}

// Any row outside the model, -1 included, clears the current index; the keys are refreshed either
// way.
void ListWindow::setCurrentRow(int row) {
    if (row < 0 || row >= rowCount()) {
        m_view->setCurrentIndex({});
    } else {
        m_view->setCurrentIndex(m_model->index(row, 0));
        m_view->scrollTo(m_model->index(row, 0));
    }
    updateKeys();
}

// The view row is mapped to its record through resultRow, so column numbers here are the query's,
// not the grid's.
QString ListWindow::cell(int row, int column) const {
    return m_model->rows().text(m_model->resultRow(row), column);
}

QString ListWindow::shownText(int row, int column) const {
    return m_model->shownText(row, column);
}

bool ListWindow::isRowRed(int row) const {
    return m_model->isRowRed(row);
}

QStringList ListWindow::keyOf(int row) const {
    QStringList key;
    for (int column : m_definition.keyColumns)
        key << cell(row, column);
    return key;
}

// Uses the delete log's data columns when there are any, else the key columns; a column without a
// caption gets an empty one.
QString ListWindow::rowName(int row) const {
    QList<std::pair<QString, QString>> named;
    const QList<int>& logged = m_definition.deleteLog.dataColumns;
    for (int column : logged.isEmpty() ? m_definition.keyColumns : logged)
        named.append({m_definition.captions.value(column), cell(row, column)});
    return LIB_NameRow(named);
}

// Scans linearly; key.value(i) is empty past the key's end, so a short key still matches rows
// whose remaining key cells are empty.
int ListWindow::findRow(const QStringList& key) const {
    const SelectResult& rows = m_model->rows();
    for (int row = 0; row < rowCount(); ++row) {
        const qsizetype record = m_model->resultRow(row);
        bool same = true;
        for (qsizetype i = 0; same && i < m_definition.keyColumns.size(); ++i)
            same = rows.textView(record, m_definition.keyColumns[i]) == key.value(i);
        if (same)
            return row;
    }
    return -1;
}

bool ListWindow::reload() {
    const int row = currentRow();
    // With no current row the key is empty and the fallback of -1 clamps to the first row.
    return reread(row >= 0 ? keyOf(row) : QStringList(), row);
}

QString ListWindow::listQuery() const {
    return m_definition.query;
}

void ListWindow::search() {}

void ListWindow::printList(const PrintJob& job) {
    PrintService::preview(job, this);
}

void ListWindow::afterReload() {}

void ListWindow::setHelp(const QString& text) {
    m_help->setText(text);
}

void ListWindow::addAboveList(QWidget* widget) {
    m_layout->insertWidget(m_layout->indexOf(m_view), widget);
}

void ListWindow::addBelowList(QWidget* widget) {
    m_layout->insertWidget(m_layout->indexOf(m_view) + 1, widget);
}

ListSearchBar* ListWindow::addSearchBar(const QString& caption, const QString& fieldName) {
    auto* bar = new ListSearchBar(caption, fieldName, this);
    addAboveList(bar);
    connect(bar, &ListSearchBar::searchRequested, this, [this] { search(); });
    return bar;
}

void ListWindow::setRowRed(int row, bool red) {
    m_model->setRowRed(row, red);
}

// With a set, the query is registered and remembered before the select; either failure returns
// false with the model untouched. An empty query installs an empty result.
bool ListWindow::readRows() {
    if (m_set) {
        m_set->setReads({listQuery()});
        if (!m_set->remember())
            return false;
    }
    SelectResult rows;
    const QString query = listQuery();
    if (!query.isEmpty() && !dbSelect(query, rows))
        return false;
    m_model->setRows(std::move(rows), m_definition.captions, m_definition.derivedColumns);
    fitColumnsOnce();
    afterReload();
    return true;
}

// Sized when the list first shows rows (a search list starts empty), then left as the operator sets
// them: a reload after a save does not move them.
void ListWindow::fitColumnsOnce() {
    // Marked fitted only once rows exist, so an empty first read is fitted again on the next one.
    if (m_columnsFitted)
        return;
    fitGridColumns(m_view);
    m_columnsFitted = rowCount() > 0;
}

// On failure the database error is shown and the old rows stay in the grid.
bool ListWindow::reread(const QStringList& key, int fallbackRow) {
    if (!readRows()) {
        LIB_DB_ShowError();
        return false;
    }
    placeCursor(key, fallbackRow);
    return true;
}

// The row with the key, else the row at the same place (the last when fewer are left), else the first.
void ListWindow::placeCursor(const QStringList& key, int fallbackRow) {
    // A fallback of 5 with 3 rows left clamps to 2; with no rows the index stays -1 and the
    // selection clears.
    int row = key.isEmpty() ? -1 : findRow(key);
    if (row < 0 && rowCount() > 0)
        row = std::clamp(fallbackRow, 0, rowCount() - 1);
    setCurrentRow(row);
}

// New passes an empty key. The transaction is attached only for a whole-list set. If load fails,
// the error is shown and no dialog opens. The editor is destroyed when this returns.
void ListWindow::openEditor(ModalEditor::Mode mode) {
    const QStringList key = mode == ModalEditor::New ? QStringList() : keyOf(currentRow());
    const std::unique_ptr<ListEditor> editor = m_definition.editor(*this, mode, key);
    if (m_set)
        editor->setTransaction([this](const std::function<bool()>& work) { return runChange(work); });
    if (!editor->load()) {
        LIB_DB_ShowError();
        return;
    }
    if (editor->exec() == QDialog::Accepted)
        reread(editor->savedKey(), currentRow());
    else if (editor->rowGone())
        reread({}, currentRow());
}

void ListWindow::deleteCurrent() {
    const int row = currentRow();
    if (LIB_ConfirmDelete(rowName(row)) == MsgCancel)
        return;
    // Rereads only on Saved. Keeping the deleted row's index as fallback puts the cursor on the
    // row that moved up into its place.
    if (runChange([this, row] { return deleteRow(row); }) == GuardedSet::Outcome::Saved)
        reread({}, row);
}

// A plain transaction only reports Saved or Failed; other outcomes come only from the GuardedSet.
GuardedSet::Outcome ListWindow::runChange(const std::function<bool()>& work) {
    if (m_set)
        return m_set->save(work);
    return LIB_DB_InTransaction(work) ? GuardedSet::Outcome::Saved : GuardedSet::Outcome::Failed;
}

bool ListWindow::deleteRow(int row) {
    const QStringList key = keyOf(row);
    // removeRow replaces the delete statements entirely; the first failing statement stops the
    // rest and fails the transaction.
    if (m_definition.removeRow) {
        if (!m_definition.removeRow(*this, key))
            return false;
    } else {
        for (const QString& statement : m_definition.deleteStatements(key)) {
            if (!dbExecute(statement))
                return false;
        }
    }
    const ListLog& log = m_definition.deleteLog;
    QStringList logData;
    // Log cells are read from the model before the reread, so they still hold the deleted row;
    // only the first three data columns reach the log, and missing ones are empty.
    for (int column : log.dataColumns)
        logData << cell(row, column);
    // A log row that cannot be written never blocks the change it records.
    if (!log.code.isEmpty())
        LIB_WriteOperLog(log.code, {}, {}, {}, logData.value(0), logData.value(1), logData.value(2));
    return true;
}

void ListWindow::print() {
    if (rowCount() == 0) {
        showStatusNote(QStringLiteral("列表中没有可打印的记录。"));
        return;
    }
    printList(PrintJob::fromModel(windowTitle(), *m_model));
}

bool ListWindow::hasCurrentRow(const QString& command) {
    if (currentRow() >= 0)
        return true;
    showStatusNote(QStringLiteral("请先在列表中选择要%1的记录。").arg(command));
    return false;
}

// New and Search are on regardless of the rows; Print needs any row, not a current one.
void ListWindow::updateKeys() {
    const bool onRow = currentRow() >= 0;
    setKeyEnabled(toolbar::New, true);
    setKeyEnabled(toolbar::Modify, onRow);
    setKeyEnabled(toolbar::Copy, onRow);
    setKeyEnabled(toolbar::Delete, onRow);
    setKeyEnabled(toolbar::Print, rowCount() > 0);
    setKeyEnabled(toolbar::Search, true);
}
