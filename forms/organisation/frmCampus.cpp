/*
 * Builds the campus window on the shared organisation tree. campusDefinition names the campus
 * table, the fixed gift-and-exchange level "04" and the undeletable "00", and says how a new code
 * is proposed. The constructor adds a detail page of five disabled line edits, matched by index to
 * CampusLabels and CampusColumns. Selecting a stored campus reads its row into that page. New and
 * Modify both go through editCampus, which runs frmCampusEdit and reloads the tree after an OK.
 */
#include "frmCampus.h"

#include "CodeGenerator.h"
#include "DbCalls.h"
#include "ErrorReport.h"
#include "ModalEditor.h"
#include "OperLogCodes.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "frmCampusEdit.h"

#include <QFormLayout>
#include <QLineEdit>

VELLUM_REGISTER_WINDOW(frmCampus, New, Modify, Delete)

namespace {

// The fixed campus code, used as the fixed level, in the fixed command codes and as the code left
// out when proposing. nodeSelected hands it to the base window.
const QString GiftAndExchange = QStringLiteral("04");

OrgTreeDefinition campusDefinition() {
    return {
        .kind = QStringLiteral("Campus"),
        .title = QStringLiteral("校区管理"),
        .rootText = QStringLiteral("校区"),
        .commands = {.levelNoun = QStringLiteral("校区"),
                     .locationNoun = {},
                     .fixedCodes = {GiftAndExchange},
                     .undeletable = {QStringLiteral("00")}},
        .levelSql = QStringLiteral("SELECT campus_code,campus_name FROM campus ORDER BY campus_code"),
        .table = QStringLiteral("campus"),
        .codeColumn = QStringLiteral("campus_code"),
        .nameColumn = QStringLiteral("campus_name"),
        .locationColumn = QStringLiteral("location_property"),
        .fixedLevel = OrgLevel{GiftAndExchange, QStringLiteral("赠送交换")},
        .orphansUnderRoot = false,
        .menuKey = QStringLiteral("Campus"),
        .proposeCode =
            [](const QStringList& codes) {
                // The stored codes, the "00" start and GiftAndExchange go to firstFreeCode.
                // newLevel receives its result through proposedCode.
                return firstFreeCode(codes, QStringLiteral("00"), {GiftAndExchange});
            },
        .newNamePrefix = {},
        .newLog = orglog::CampusAdded,
        .renameLog = {},
        .deleteLog = orglog::CampusDeleted,
        .deleteWarning = QStringLiteral("该校区已存在所属馆藏地，不能删除。"),
        .help = QStringLiteral("校区：地理位置相同地馆藏地应该同属一个校区，不同校区之间可以实现委托借阅。"),
    };
}

// The campus row as the page shows it: code, name and remark as stored, the pick-up locations by name.
constexpr const char* CampusLabels[] = {"校区代码：", "校区名称：", "校区说明：", "预约取书地：",
                                        "委托取书地："};
// Index i here, in CampusLabels and in m_campusFields names the same field. All three arrays must
// keep five entries in this order.
constexpr QStringView CampusColumns[] = {u"campus_code", u"campus_name", u"campus_remark", u"take_location",
                                         u"rele_take_loca"};
// Fields from this index on hold location codes that nodeSelected turns into names. Earlier fields
// show the stored text.
constexpr size_t FirstPickUpField = 3;

} // namespace

// m_campusPage is parented to the window, so Qt deletes it with the window.
frmCampus::frmCampus(QWidget* parent)
    : OrgTreeWindow(campusDefinition(), parent), m_campusPage(new QWidget(this)) {
    auto* form = new QFormLayout(m_campusPage);
    for (size_t i = 0; i < m_campusFields.size(); ++i) {
        m_campusFields[i] = new QLineEdit(m_campusPage);
        // The page only displays. Changes go through the dialog that editCampus opens.
        m_campusFields[i]->setEnabled(false);
        form->addRow(QString::fromUtf8(CampusLabels[i]), m_campusFields[i]);
    }
    addDetailPage(m_campusPage);
}

void frmCampus::editCampus(ModalEditor::Mode mode, const QString& code) {
    frmCampusEdit editor(mode, code, this);
    // When the record cannot be read, the error is shown and no dialog opens.
    if (!editor.load()) {
        LIB_DB_ShowError();
        return;
    }
    // Reloading at the edited campus's key reselects it. For a new campus this is the proposed
    // code, which the dialog keeps read-only.
    if (editor.exec() == QDialog::Accepted)
        reload(levelKey(code));
}

void frmCampus::newLevel() {
    // When no code is proposed, nothing opens.
    if (const std::optional<QString> code = proposedCode())
        editCampus(ModalEditor::New, *code);
}

void frmCampus::modifyLevel(const QString& code) {
    editCampus(ModalEditor::Modify, code);
}

// Both the code and the name are written to the moved location, so location_dept carries the
// campus name. For example, target {"01", "东校区"} gives location_property = LIB_SQLStr("01") and
// location_dept = LIB_SQLStr("东校区").
QString frmCampus::moveAssignment(const OrgLevel& target) const {
    return QStringLiteral("location_property = ") + LIB_SQLStr(target.code) +
           QStringLiteral(", location_dept = ") + LIB_SQLStr(target.name);
}

void frmCampus::nodeSelected(const QString& key) {
    // Root nodes, location nodes and the fixed level keep the base window's display. Only a stored
    // campus reads its own row.
    if (nodeKindOf(key) != NodeKind::Level || nodeCode(key) == GiftAndExchange) {
        OrgTreeWindow::nodeSelected(key);
        return;
    }
    SelectResult row;
    if (!dbSelect(
            QStringLiteral("SELECT campus_code,campus_name,campus_remark,take_location,rele_take_loca FROM "
                           "campus WHERE campus_code = ") +
                LIB_SQLStr(nodeCode(key)),
            row)) {
        LIB_DB_ShowError();
        return;
    }
    // With no row, for example when the campus was deleted elsewhere, every field is cleared
    // rather than left stale.
    const std::optional<SelectRecord> campus = row.first();
    for (size_t i = 0; i < m_campusFields.size(); ++i) {
        const QString value = campus ? campus->text(CampusColumns[i]) : QString();
        // A pick-up field shows the name that names().locations holds for the stored code, not the
        // code itself.
        m_campusFields[i]->setText(i < FirstPickUpField ? value : names().locations.value(value));
    }
    showDetail(m_campusPage);
}
