/*
 * Describes the workstation list to ListWindow in one definition. A query joins each workstation
 * to its location's name. The captions follow frmComputer::Column. The editor factory opens
 * frmComputerEdit, and the delete statements and log are keyed on the Name column.
 */
#include "frmComputer.h"

#include "OperLogCodes.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "frmComputerEdit.h"

VELLUM_REGISTER_WINDOW(frmComputer, New, Modify, Delete, Print)

namespace {

ListDefinition computerList() {
    return {
        .title = frmComputerEdit::Title,
        .help = QStringLiteral("指图书馆工作人员所使用的计算机属性。用于控制工作人员使用系统的权限。"),
        .query = QStringLiteral(
            "SELECT loca_comp_lst.comp_name, loca_comp_lst.comp_ip, location_lst.location_name "
            "FROM loca_comp_lst LEFT JOIN location_lst "
            "ON location_lst.location = loca_comp_lst.location "
            "ORDER BY loca_comp_lst.comp_name"),
        .captions = {QStringLiteral("计算机名称"), QStringLiteral("IP 地址"), QStringLiteral("所属馆藏地")},
        .keyColumns = {frmComputer::Name},
        .editor =
            [](ListWindow& window, ModalEditor::Mode mode, const QStringList& key) {
                // key holds the selected row's comp_name, the single key column.
                return std::make_unique<frmComputerEdit>(mode, key, &window);
            },
        // The operators' permissions go first: they refer to the workstation.
        .deleteStatements =
            [](const QStringList& key) {
                // key[0] is the workstation name. The two statements are returned in the order
                // given, operator permissions first.
                return QStringList{
                    QStringLiteral(" DELETE FROM user_comp_lst WHERE comp_name=") + LIB_SQLStr(key[0]),
                    QStringLiteral("DELETE FROM loca_comp_lst WHERE comp_name=") + LIB_SQLStr(key[0])};
            },
        .deleteLog = {orglog::WorkstationDeleted, {frmComputer::Name}},
    };
}

} // namespace

// All behaviour comes from the definition handed to ListWindow.
frmComputer::frmComputer(QWidget* parent) : ListWindow(computerList(), parent) {}
