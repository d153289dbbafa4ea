/*
 * Defines the branch window as an organisation tree over the branch table, with branch_id as each
 * node's code and branch_name as its name. The definition supplies the captions, the listing SQL,
 * the log codes, the help text and the warning for a branch that still has locations. Branch 00000
 * is listed as undeletable. A new branch's code is proposed by firstFreeCode from the existing
 * codes with 00000 as its second argument, and its name starts with "新分馆".
 */
#include "frmBranch.h"

#include "CodeGenerator.h"
#include "OperLogCodes.h"
#include "WindowRegistry.h"

// The window is registered with the New, Modify and Delete commands.
VELLUM_REGISTER_WINDOW(frmBranch, New, Modify, Delete)

namespace {

OrgTreeDefinition branchDefinition() {
    return {
        .kind = QStringLiteral("Branch"),
        .title = QStringLiteral("分馆管理"),
        .rootText = QStringLiteral("分馆"),
        .commands = {.levelNoun = QStringLiteral("分馆"),
                     .locationNoun = {},
                     .fixedCodes = {},
                     .undeletable = {QStringLiteral("00000")}},
        .levelSql = QStringLiteral(" SELECT branch_id,branch_name FROM branch ORDER BY branch_id "),
        .table = QStringLiteral("branch"),
        .codeColumn = QStringLiteral("branch_id"),
        .nameColumn = QStringLiteral("branch_name"),
        .locationColumn = QStringLiteral("branch_id"),
        .fixedLevel = std::nullopt,
        .orphansUnderRoot = false,
        .menuKey = QStringLiteral("Branch"),
        .proposeCode = [](const QStringList& codes) { return firstFreeCode(codes, QStringLiteral("00000")); },
        .newNamePrefix = QStringLiteral("新分馆"),
        .newLog = orglog::BranchAdded,
        .renameLog = orglog::BranchRenamed,
        .deleteLog = orglog::BranchDeleted,
        .deleteWarning = QStringLiteral("该分馆已存在所属馆藏地，不能删除。"),
        .help = QStringLiteral("分馆：地理位置相同地馆藏地应该同属一个分馆，不同分馆之间可以实现委托借阅。"),
    };
}

} // namespace

// All behaviour comes from OrgTreeWindow, driven by this definition.
frmBranch::frmBranch(QWidget* parent) : OrgTreeWindow(branchDefinition(), parent) {}
