/*
 * Sets up the campus dialog on ListEditor. fields() describes five columns, two of them choice
 * lists filled from the campus's own locations. load appends a "<不使用>" entry to each choice and
 * selects it when nothing else is selected. store inserts or updates by mode. An insert that finds
 * the code already stored sets m_duplicate, so reportFailure shows the duplicate message in place
 * of the generic report. An update also rewrites location_dept in the campus's locations.
 */
#include "frmCampusEdit.h"

#include "DbCalls.h"
#include "LibMsg.h"
#include "OperLog.h"
#include "OperLogCodes.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// This entry's item data is an empty string, unlike the location items, which come from the query.
const QString NotUsed = QStringLiteral("<不使用>");
// These must match the columns given to the two pickUp fields, or load's choice() lookups miss.
const QStringList PickUpColumns = {QStringLiteral("take_location"), QStringLiteral("rele_take_loca")};

// Builds a plain line-edit field. Every other property keeps its EditorField default.
EditorField text(const char* column, const char* caption, const char* name) {
    return {.column = QLatin1String(column),
            .caption = QString::fromUtf8(caption),
            .objectName = QLatin1String(name)};
}

// The campus's own locations; "<不使用>" is added after them.
EditorField pickUp(const char* column, const char* caption, const char* name, const QString& campusCode) {
    EditorField field = text(column, caption, name);
    field.control = EditorField::Control::Choice;
    // The query lists only locations whose location_property is this campus. A code that no
    // location refers to gives lists holding only the entry that load appends.
    field.choices = QStringLiteral("SELECT location_lst.location, location_lst.location_name, "
                                   "location_lst.location_property FROM location_lst WHERE "
                                   "location_lst.location_property = ") +
                    LIB_SQLStr(campusCode) + QStringLiteral(" ORDER BY location_lst.location_name");
    return field;
}

std::vector<EditorField> fields(const QString& campusCode) {
    EditorField name = text("campus_name", "校区名称：", "txtCampusName");
    name.required = QStringLiteral("E校区名称不能为空！");
    // The order here is the order shown, and it matches frmCampus's detail page.
    return {text("campus_code", "校区代码：", "txtCampusCode"), name,
            text("campus_remark", "校区说明：", "txtCampusRemark"),
            pickUp("take_location", "预约取书地：", "cboTakeLocation", campusCode),
            pickUp("rele_take_loca", "委托取书地：", "cboReleTakeLoca", campusCode)};
}

} // namespace

frmCampusEdit::frmCampusEdit(ModalEditor::Mode mode, const QString& campusCode, QWidget* parent)
    : ListEditor(mode, QStringLiteral("校区管理"), {campusCode}, parent) {
    setCaptionOrder(CaptionOrder::TitleFirst);
    setRecord({.table = QStringLiteral("campus"), .keyColumns = {QStringLiteral("campus_code")}},
              fields(campusCode));
    // A new campus gets the proposed free code; a stored code is the row's key.
    line(u"campus_code")->setReadOnly(true);
    showValue(u"campus_code", campusCode);
    auto* buttons = findChild<QDialogButtonBox*>();
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定(&O)"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消(&C)"));
    // The width is fixed at 420, and the height follows the form's own size hint.
    resize(420, sizeHint().height());
}

// A pick-up location that is not stored is "<不使用>".
bool frmCampusEdit::load() {
    if (!ListEditor::load())
        return false;
    for (const QString& column : PickUpColumns) {
        QComboBox* list = choice(column);
        // The entry is appended after the query's rows, so it is always the last item.
        list->addItem(NotUsed, QString());
        // A negative index means no item was selected after the base load, as for a new campus.
        // "<不使用>" at count() - 1 is then chosen.
        if (list->currentIndex() < 0)
            list->setCurrentIndex(list->count() - 1);
    }
    return true;
}

bool frmCampusEdit::store() {
    // Resetting the flag keeps a refused code from an earlier save from colouring a later,
    // different failure.
    m_duplicate = false;
    return mode() == Modify ? updateCampus() : insertCampus();
}

void frmCampusEdit::reportFailure() {
    if (m_duplicate)
        LIB_ShowMsg(QStringLiteral("E校区代码已经存在！"));
    else
        ListEditor::reportFailure();
}

bool frmCampusEdit::insertCampus() {
    const QString code = value(u"campus_code");
    SelectResult existing;
    if (!dbSelect(QStringLiteral("SELECT campus_code FROM campus WHERE campus_code = ") + LIB_SQLStr(code),
                  existing))
        return false;
    // A stored row means the code is taken. Nothing is written, and reportFailure shows
    // "E校区代码已经存在！".
    if (existing.first()) {
        m_duplicate = true;
        return false;
    }
    // The column list and the names given to quoted must stay in the same order, since values are
    // matched by position.
    if (!dbExecute(QStringLiteral("INSERT INTO campus(campus_code,campus_name,campus_remark,take_location,"
                                  "rele_take_loca) VALUES (") +
                   quoted({"campus_code", "campus_name", "campus_remark", "take_location", "rele_take_loca"})
                       .join(QLatin1Char(',')) +
                   QLatin1Char(')')))
        return false;
    LIB_WriteOperLog(orglog::CampusAdded, {}, {}, {}, code, value(u"campus_name"));
    // The saved key is the inserted code, which the campus window also reloads to.
    setSavedKey({code});
    return true;
}

// The campus name is copied into its locations, in the same transaction.
bool frmCampusEdit::updateCampus() {
    // The key given at construction identifies the row. For Modify, this is the campus chosen in
    // the tree.
    const QString code = key().value(0);
    const QString name = value(u"campus_name");
    // The location update runs only when the campus update succeeded, because || stops at the
    // first failure.
    if (!dbExecute(QStringLiteral("UPDATE campus SET campus_name = ") + LIB_SQLStr(name) +
                   QStringLiteral(", campus_remark = ") + LIB_SQLStr(value(u"campus_remark")) +
                   QStringLiteral(" ,take_location=") + LIB_SQLStr(value(u"take_location")) +
                   QStringLiteral(" ,rele_take_loca=") + LIB_SQLStr(value(u"rele_take_loca")) +
                   QStringLiteral(" WHERE campus_code = ") + LIB_SQLStr(code)) ||
        !dbExecute(QStringLiteral("UPDATE location_lst SET location_dept = ") + LIB_SQLStr(name) +
                   QStringLiteral(" WHERE location_property = ") + LIB_SQLStr(code)))
        return false;
    LIB_WriteOperLog(orglog::CampusChanged, {}, {}, {}, code, name);
    setSavedKey({code});
    return true;
}
