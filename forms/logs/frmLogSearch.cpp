/*
 * A log search window. The constructor adds record, item, card and three data fields to the shared
 * criteria grid, and puts two read-only detail grids under the results. Choosing an operation
 * relabels the data fields from LOG_TYPE's data_name columns and locks any field without a name.
 * searchSql turns every filled field into an equality condition. Selecting a result row runs
 * showDetail, which loads the row's item or MARC record and the reader's cards into the detail
 * grids; failed queries are reported.
 */
#include "frmLogSearch.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "GridColumns.h"
#include "LogCriteria.h"
#include "SelectResultModel.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

VELLUM_REGISTER_WINDOW(frmLogSearch, Search, Print)

namespace {

// These captions are shown when no operation is chosen, in the order DATA1 to DATA3.
const std::array<QString, frmLogSearch::DataFieldCount> DefaultDataCaptions = {
    QStringLiteral("事务内容一"), QStringLiteral("事务内容二"), QStringLiteral("事务内容三")};

// These captions follow the column order of both selects in showItemOrRecord.
const QStringList BookCaptions = {
    QStringLiteral("索书号"), QStringLiteral("题名"),   QStringLiteral("责任者"),  QStringLiteral("ISBN"),
    QStringLiteral("出版社"), QStringLiteral("出版年"), QStringLiteral("文献类型")};
// These captions follow the column order of the select in showReader.
const QStringList ReaderCaptions = {QStringLiteral("姓名"),     QStringLiteral("证件号"),
                                    QStringLiteral("当前证号"), QStringLiteral("读者类型"),
                                    QStringLiteral("单位"),     QStringLiteral("读者代码"),
                                    QStringLiteral("系别代码")};

QLineEdit* newEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// wideColumns chooses dbSelectWide instead of dbSelect. On failure the model keeps its rows, and
// false is returned for the caller to report.
bool fillDetail(SelectResultModel* model, const QString& sql, const QStringList& captions, bool wideColumns) {
    SelectResult rows;
    if (!(wideColumns ? dbSelectWide(sql, rows) : dbSelect(sql, rows)))
        return false;
    model->setRows(std::move(rows), captions);
    return true;
}

} // namespace

frmLogSearch::frmLogSearch(QWidget* parent)
    : LogQueryWindow(QStringLiteral("日志查询"), parent),
      m_txtMarcRecNo(newEdit(QStringLiteral("txtMarcRecNo"), this)),
      m_txtPropNo(newEdit(QStringLiteral("txtPropNo"), this)),
      m_txtCertId(newEdit(QStringLiteral("txtCertId"), this)), m_itemDetail(new SelectResultModel(this)),
      m_readerDetail(new SelectResultModel(this)) {
    addSearchFields();
    auto* details = new QHBoxLayout;
    // The item grid and the reader grid share one row, with widths in a 3:2 ratio.
    details->addWidget(addDetailGrid(QStringLiteral("spdItem"), m_itemDetail), 3);
    details->addWidget(addDetailGrid(QStringLiteral("spdReader"), m_readerDetail), 2);
    body()->addLayout(details);
    connect(criteria(), &LogCriteria::operationChanged, this, &frmLogSearch::showDataCaptions);
    connect(resultView()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid current index, as when the selection is cleared, changes nothing. A
                // failed detail query is reported here.
                if (current.isValid() && !showDetail(current.row()))
                    LIB_DB_ShowError();
            });
    // With an empty code every caption is empty, so the labels show the defaults while all three
    // data fields start locked and cleared.
    showDataCaptions({});
}

void frmLogSearch::addSearchFields() {
    QGridLayout* grid = criteria()->grid();
    // Each field uses two grid columns, the label at column*2 and the edit at column*2+1, so
    // column 2 lands in grid columns 4 and 5. The labels are made without a parent, and setParent
    // here gives them an owner.
    const auto addField = [this, grid](int row, int column, QLabel* label, QLineEdit* field) {
        label->setParent(this);
        grid->addWidget(label, row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
    };
    addField(0, 2, new QLabel(QStringLiteral("MARC记录号")), m_txtMarcRecNo);
    addField(1, 2, new QLabel(QStringLiteral("财产号")), m_txtPropNo);
    addField(2, 2, new QLabel(QStringLiteral("读者证件号")), m_txtCertId);
    for (int i = 0; i < DataFieldCount; ++i) {
        const auto index = static_cast<size_t>(i);
        m_lblData[index] = new QLabel;
        m_lblData[index]->setObjectName(QStringLiteral("lblData%1").arg(i + 1));
        m_txtData[index] = newEdit(QStringLiteral("txtData%1").arg(i + 1), this);
        addField(3, i, m_lblData[index], m_txtData[index]);
    }
}

QTableView* frmLogSearch::addDetailGrid(const QString& name, SelectResultModel* model) {
    auto* view = new QTableView(this);
    view->setObjectName(name);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // Keeps each detail grid short: at most the height of four default rows.
    view->setMaximumHeight(view->verticalHeader()->defaultSectionSize() * 4);
    // Each row shown is sized anew, so that a title or an ISBN is not cut at a fixed width.
    connect(model, &QAbstractItemModel::modelReset, view, [view] { fitGridColumns(view); });
    return view;
}

// Returns what the label shows, so search's captions follow the operation chosen, or the defaults
// when none is chosen.
QString frmLogSearch::dataCaption(int index) const {
    return m_lblData[static_cast<size_t>(index)]->text();
}

void frmLogSearch::showDataCaptions(const QString& operationCode) {
    std::array<QString, DataFieldCount> captions{};
    if (!operationCode.isEmpty()) {
        SelectResult rows;
        // Only the first row returned is used, with its names trimmed. An operation with no
        // LOG_TYPE row gives empty captions, so all three labels go blank and the fields lock.
        if (!dbSelect(
                QStringLiteral(
                    "SELECT distinct data_name1,data_name2,data_name3 FROM log_type WHERE log_type = ") +
                    LIB_SQLStr(operationCode),
                rows)) {
            // On failure the labels and fields keep their previous state.
            LIB_DB_ShowError();
            return;
        }
        if (const std::optional<SelectRecord> operation = rows.first()) {
            for (size_t i = 0; i < captions.size(); ++i)
                captions[i] = operation->text(QStringLiteral("data_name%1").arg(i + 1)).trimmed();
        }
    }
    for (size_t i = 0; i < captions.size(); ++i) {
        const bool open = !captions[i].isEmpty();
        // With an operation chosen, an empty name blanks the label rather than falling back to the
        // default caption.
        m_lblData[i]->setText(operationCode.isEmpty() ? DefaultDataCaptions[i] : captions[i]);
        m_txtData[i]->setEnabled(open);
        if (!open)
            m_txtData[i]->clear();
    }
}

QString frmLogSearch::searchSql() const {
    const LogFilter filter = criteria()->filter();
    QString sql = QStringLiteral("SELECT a.LOG_DATE || ' ' || a.LOG_TIME, b.LOG_NAME, a.LOG_TYPE, a.WKR_NO, "
                                 "a.COMPUTER, a.LOCATION_NAME, a.MARC_REC_NO, a.PROP_NO, a.CERT_ID, a.DATA1, "
                                 "a.DATA2, a.DATA3 FROM LOG_DETL a, LOG_TYPE b WHERE ") +
                  filter.dateRange() + QStringLiteral(" AND a.LOG_TYPE = b.LOG_TYPE");
    // The business and operation choices narrow the search on b.LOG_TYPE.
    sql += filter.narrowing(QStringLiteral("b.LOG_TYPE"), LogFilter::TypeConditions::BusinessAndOperation);
    const QString recordNumber = m_txtMarcRecNo->text().trimmed();
    // A record number of any other length after trimming is ignored without notice; a
    // nine-character entry, for example, adds no condition.
    if (recordNumber.size() == RecordNumberLength)
        sql += QStringLiteral(" AND a.MARC_REC_NO = ") + LIB_SQLStr(recordNumber);
    // Empty fields add nothing. Each value is trimmed, quoted through LIB_SQLStr and compared for
    // equality with its a.-prefixed column.
    const auto addValue = [&sql](const QString& column, const QLineEdit* field) {
        const QString value = field->text().trimmed();
        if (!value.isEmpty())
            sql += QStringLiteral(" AND a.%1 = ").arg(column) + LIB_SQLStr(value);
    };
    addValue(QStringLiteral("PROP_NO"), m_txtPropNo);
    addValue(QStringLiteral("CERT_ID"), m_txtCertId);
    for (int i = 0; i < DataFieldCount; ++i)
        addValue(QStringLiteral("DATA%1").arg(i + 1), m_txtData[static_cast<size_t>(i)]);
    return sql + QStringLiteral(" ORDER BY a.LOG_DATE,a.LOG_TIME ");
}

bool frmLogSearch::search() {
    // Nine fixed captions plus the three data captions make twelve, one for each column searchSql
    // selects. The third column, LOG_TYPE, is shown as the business name.
    QStringList captions = {
        QStringLiteral("操作日期"),   QStringLiteral("操作类型"), QStringLiteral("业务类型"),
        QStringLiteral("工作人员"),   QStringLiteral("计算机名"), QStringLiteral("馆藏地"),
        QStringLiteral("MARC记录号"), QStringLiteral("财产号"),   QStringLiteral("读者证件号")};
    for (int i = 0; i < DataFieldCount; ++i)
        captions << dataCaption(i);
    // The detail grids are emptied first, so they never show the detail of a row from the previous
    // result.
    m_itemDetail->setRows({});
    m_readerDetail->setRows({});
    if (!showResults(searchSql(), captions, u"LOG_TYPE")) {
        LIB_DB_ShowError();
        return false;
    }
    return true;
}

bool frmLogSearch::showDetail(int row) {
    const SelectResult& rows = results().rows();
    // The view row is mapped through the model to its record in the select result, and columns are
    // looked up by name rather than by position.
    const qsizetype record = results().resultRow(row);
    const auto value = [&](QStringView column) {
        return rows.text(record, rows.fieldIndex(column)).trimmed();
    };
    const QString itemNumber = value(u"PROP_NO");
    const QString recordNumber = value(u"MARC_REC_NO");
    const QString cardNumber = value(u"CERT_ID");
    // The && stops after a failed item query, which leaves the reader grid as it was.
    return showItemOrRecord(itemNumber, recordNumber) && showReader(cardNumber);
}

bool frmLogSearch::showItemOrRecord(const QString& itemNumber, const QString& recordNumber) {
    // An item number takes precedence over a record number. It is joined through INDI_ACCT to get
    // its copy's call number, while a record number alone gives the MARC record's own call number.
    if (!itemNumber.isEmpty())
        return fillDetail(
            m_itemDetail,
            QStringLiteral("SELECT a.CALL_NO, b.M_TITLE, b.M_AUTHOR, b.M_ISBN, b.M_PUBLISHER, "
                           "b.M_PUB_YEAR, b.DOC_TYPE_CODE FROM INDI_ACCT a, MARC b WHERE a.PROP_NO = ") +
                LIB_SQLStr(itemNumber) + QStringLiteral(" AND a.MARC_REC_NO = b.MARC_REC_NO"),
            BookCaptions, true);
    if (!recordNumber.isEmpty())
        return fillDetail(
            m_itemDetail,
            QStringLiteral("SELECT M_CALL_NO, M_TITLE, M_AUTHOR, M_ISBN, M_PUBLISHER, M_PUB_YEAR, "
                           "DOC_TYPE_CODE FROM MARC WHERE MARC.MARC_REC_NO = ") +
                LIB_SQLStr(recordNumber),
            BookCaptions, true);
    // With neither number the item grid is emptied and true is returned, since nothing failed.
    m_itemDetail->setRows({});
    return true;
}

// The card in use comes first, then the replaced cards, newest first.
bool frmLogSearch::showReader(const QString& cardNumber) {
    if (cardNumber.isEmpty()) {
        m_readerDetail->setRows({});
        return true;
    }
    // Joins reader to reader_cert on cert_id, giving one row per card the reader has had, each
    // with its bar code; the select is the narrow one.
    return fillDetail(
        m_readerDetail,
        QStringLiteral("SELECT reader.redr_name, reader.cert_id, reader_cert.bar_code, "
                       "reader.redr_type_code, reader.redr_dept, reader.code01, reader.r_dep_id "
                       "FROM reader, reader_cert WHERE reader.cert_id = reader_cert.cert_id AND "
                       "reader.cert_id = ") +
            LIB_SQLStr(cardNumber) +
            QStringLiteral(" ORDER BY reader_cert.cert_flag DESC, reader_cert.oper_date DESC"),
        ReaderCaptions, false);
}
