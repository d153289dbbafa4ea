/*
 * Lists max_class_serial rows whose class number starts with the searched text, and lets the user
 * add, modify and delete them. A search upper-cases the text, keeps it in m_searched and reads
 * rows into a SelectResultModel; name columns are added beside the hidden code columns. Add and
 * modify open frmClassEdit. After an accepted edit the last search is read again and the saved row
 * is selected. Delete asks for confirmation, calls the delete procedure in a transaction and
 * re-reads the rows. Buttons are found by object name, and updateButtons enables them from the
 * search text and the current row.
 */
#include "frmClsMan.h"

#include "CodeCache.h"
#include "DbCalls.h"
#include "ErrorReport.h"
#include "GridColumns.h"
#include "LibMsg.h"
#include "MessageService.h"
#include "SelectResultModel.h"
#include "Transaction.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "frmClassEdit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmClsMan)

namespace {

// The query's columns; the grid shows the names of the first two beside them, the codes hidden.
enum Field { DocType, Scheme, ClassNo, Prefix, MaxSerial };
// These are the view's columns once the two name columns are inserted. For example, query column
// Scheme (1) shows at column 2, because DocTypeName sits after column 0.
enum ShownColumn { DocTypeCode, DocTypeName, SchemeCode, SchemeName, ShownClassNo };

// Each entry is an object name and a caption; button() looks the buttons up by the name.
const char* const Buttons[][2] = {{"cmdSearch", "查询(&S)"},
                                  {"cmdAdd", "增加(&A)"},
                                  {"cmdModify", "修改(&M)"},
                                  {"cmdDelete", "删除(&D)"},
                                  {"cmdExit", "退出(&X)"}};

// Inserts a name column after DocType and after Scheme, filled by looking up each row's code.
std::vector<DerivedColumn> nameColumns() {
    return {{.after = DocType,
             .caption = QStringLiteral("文献类型"),
             .text = [](const DerivedColumn::Cell& cell) { return LIB_GetDocTypeName(cell(DocType)); }},
            {.after = Scheme,
             .caption = QStringLiteral("分类法"),
             .text = [](const DerivedColumn::Cell& cell) { return LIB_GetClsName(cell(Scheme)); }}};
}

// Captions for the five query columns, in Field order.
const QStringList Captions = {QStringLiteral("文献类型代码"), QStringLiteral("分类法代码"),
                              QStringLiteral("分类号"), QStringLiteral("前缀"), QStringLiteral("最大种次号")};

} // namespace

frmClsMan::frmClsMan(QWidget* parent)
    : QDialog(parent), m_txtClsNo(new QLineEdit(this)), m_model(new SelectResultModel(this)),
      m_view(new QTableView(this)) {
    setObjectName(QStringLiteral("frmClsMan"));
    setWindowTitle(QStringLiteral("分类种次号管理"));
    m_txtClsNo->setObjectName(QStringLiteral("txtClsNo"));
    m_view->setObjectName(QStringLiteral("spdClass"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->horizontalHeader()->setStretchLastSection(true);
    // An empty model at the start gives the headers and columns before any search, so the code
    // columns can be hidden now.
    m_model->setRows({}, Captions, nameColumns());
    m_view->setColumnHidden(DocTypeCode, true);
    m_view->setColumnHidden(SchemeCode, true);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("分类号："), this));
    searchRow->addWidget(m_txtClsNo, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const auto& [name, caption] : Buttons) {
        auto* pushButton = new QPushButton(QString::fromUtf8(caption), this);
        pushButton->setObjectName(QLatin1String(name));
        // With auto-default off, Return in the search field presses no button; returnPressed
        // handles it below.
        pushButton->setAutoDefault(false);
        buttons->addWidget(pushButton);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    connect(button(QStringLiteral("cmdSearch")), &QPushButton::clicked, this, &frmClsMan::search);
    connect(button(QStringLiteral("cmdAdd")), &QPushButton::clicked, this, &frmClsMan::add);
    connect(button(QStringLiteral("cmdModify")), &QPushButton::clicked, this, &frmClsMan::modify);
    connect(button(QStringLiteral("cmdDelete")), &QPushButton::clicked, this, &frmClsMan::remove);
    connect(button(QStringLiteral("cmdExit")), &QPushButton::clicked, this, &QDialog::reject);
    // Return searches only when the search button is enabled, that is, when the text is not blank.
    connect(m_txtClsNo, &QLineEdit::returnPressed, this, [this] {
        if (button(QStringLiteral("cmdSearch"))->isEnabled())
            search();
    });
    connect(m_txtClsNo, &QLineEdit::textChanged, this, &frmClsMan::updateButtons);
    connect(m_view, &QTableView::doubleClicked, this, &frmClsMan::modify);
    // Changing the current row re-enables or disables Modify and Delete.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmClsMan::updateButtons);
    updateButtons();
    resize(640, 420);
}

QPushButton* frmClsMan::button(const QString& name) const {
    return findChild<QPushButton*>(name);
}

int frmClsMan::rowCount() const {
    return m_model->rowCount();
}

void frmClsMan::setCurrentRow(int row) {
    // A row outside 0..rowCount()-1 clears the current index, so on an empty result
    // setCurrentRow(0) leaves no row current.
    m_view->setCurrentIndex(row >= 0 && row < rowCount() ? m_model->index(row, ShownClassNo) : QModelIndex());
    updateButtons();
}

QStringList frmClsMan::keyOf(int row) const {
    // The view row is mapped through resultRow to its record, and the key fields are read by
    // column name.
    const qsizetype record = m_model->resultRow(row);
    const SelectResult& rows = m_model->rows();
    const auto value = [&](QStringView column) { return rows.text(record, rows.fieldIndex(column)); };
    return {value(u"doc_type_code"), value(u"cls_id"), value(u"cls_no")};
}

bool frmClsMan::search() {
    const QString text = m_txtClsNo->text().trimmed().toUpper();
    // Blank text runs no query.
    if (text.isEmpty())
        return false;
    m_txtClsNo->setText(text);
    // Kept so that edits and deletes can re-read the same search.
    m_searched = text;
    if (!readRows())
        return false;
    // An empty result still counts as a successful search; only the message tells the user.
    if (rowCount() == 0)
        LIB_ShowMsg(QStringLiteral("I没有找到分类号以“%1”开头的最大种次号。").arg(text));
    return true;
}

bool frmClsMan::readRows() {
    SelectResult rows;
    // LIB_SQLLikePrefix turns the search into a prefix match on cls_no.
    if (!dbSelect(QStringLiteral(
                      " SELECT doc_type_code,cls_id,cls_no,class_prefix,max_serial FROM max_class_serial "
                      " WHERE cls_no LIKE ") +
                      LIB_SQLLikePrefix(m_searched) +
                      QStringLiteral(" ORDER BY doc_type_code,cls_id,cls_no,max_serial"),
                  rows)) {
        LIB_DB_ShowError();
        return false;
    }
    m_model->setRows(std::move(rows), Captions, nameColumns());
    fitGridColumns(m_view);
    // Selects the first row, or clears the selection when there are no rows.
    setCurrentRow(0);
    return true;
}

void frmClsMan::add() {
    openEditor(ModalEditor::New);
}

void frmClsMan::modify() {
    if (m_view->currentIndex().isValid())
        openEditor(ModalEditor::Modify);
}

void frmClsMan::openEditor(ModalEditor::Mode mode) {
    // A new row opens with an empty key, and a modified row opens with the current row's key.
    const QStringList key = mode == ModalEditor::New ? QStringList() : keyOf(m_view->currentIndex().row());
    frmClassEdit editor(mode, key, this);
    if (!editor.load()) {
        LIB_DB_ShowError();
        return;
    }
    // Rows are re-read only after an accepted edit and a previous search; a row added before any
    // search is not listed.
    if (editor.exec() != QDialog::Accepted || m_searched.isEmpty() || !readRows())
        return;
    // Compares every row's full key with the key the editor saved, and selects the match.
    for (int row = 0; row < rowCount(); ++row) {
        if (keyOf(row) == editor.savedKey())
            setCurrentRow(row);
    }
}

void frmClsMan::remove() {
    const int row = m_view->currentIndex().row();
    // Does nothing without a current row or when the confirmation, which names the class number
    // (key part 2), is cancelled.
    if (row < 0 ||
        LIB_ConfirmDelete(LIB_NameRow({{QStringLiteral("分类号"), keyOf(row).value(2)}})) == MsgCancel)
        return;
    QStringList arguments;
    for (const QString& value : keyOf(row))
        arguments << LIB_SQLStr(value);
    // The delete runs in a transaction, and the rows are re-read only when it succeeds.
    const bool deleted = LIB_DB_InTransaction([&arguments] {
        return dbCall(QStringLiteral("DELETE01_max_class_serial ") + arguments.join(QLatin1Char(',')));
    });
    if (deleted)
        readRows();
}

void frmClsMan::updateButtons() {
    const bool onRow = m_view->currentIndex().isValid();
    // Add and Exit stay enabled at all times. Search needs non-blank text, and Modify and Delete
    // need a current row.
    button(QStringLiteral("cmdSearch"))->setEnabled(!m_txtClsNo->text().trimmed().isEmpty());
    button(QStringLiteral("cmdModify"))->setEnabled(onRow);
    button(QStringLiteral("cmdDelete"))->setEnabled(onRow);
}
