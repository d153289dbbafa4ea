/*
 * The operator list window, a ListWindow over lib_worker keyed by operator number. It edits rows
 * through frmUserEdit and deletes them through removeOperator. listQuery returns the enabled
 * operators, or every operator when the show-all tick is set, and toggling the tick reloads. After
 * each reload afterReload paints disabled rows red and hides every column except number, name and
 * remark. printList prints those same columns. subOperate screens a delete through
 * mayDeleteCurrent before passing any toolbar key on to ListWindow.
 */
#include "frmUser.h"

#include "DbCalls.h"
#include "LibMsg.h"
#include "OperLogCodes.h"
#include "OperatorLogins.h"
#include "PrintService.h"
#include "Rights.h"
#include "SelectResultModel.h"
#include "ToolbarKeys.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "frmUserEdit.h"

#include <QCheckBox>
#include <QTableView>

VELLUM_REGISTER_WINDOW(frmUser, New, Copy, Modify, Delete, Print)

namespace {

// Column positions shown on screen and printed; afterReload and printList both walk this list in
// this order.
const QList<int> ShownColumns = {frmUser::Number, frmUser::Name, frmUser::Remark};

QStringList listCaptions() {
    // Sized to Remark + 1 entries, so every Column index has a slot; the columns not shown keep
    // empty captions.
    QStringList captions(frmUser::Remark + 1, QString());
    captions[frmUser::Number] = QStringLiteral("工号");
    captions[frmUser::Name] = QStringLiteral("姓名");
    captions[frmUser::Remark] = QStringLiteral("说明");
    return captions;
}

// Only key[0], the operator number, is used. The four tables are cleared in this order, with
// lib_worker last, each with the number quoted by LIB_SQLStr.
QStringList deleteStatements(const QStringList& key) {
    QStringList statements;
    for (const char* table : {"user_auth_lst", "user_comp_lst", "user_location", "lib_worker"})
        statements << QStringLiteral("DELETE FROM %1 WHERE wkr_no=").arg(QLatin1String(table)) +
                          LIB_SQLStr(key[0]);
    return statements;
}

// The operator's login role goes with its rows, in the same transaction.
bool removeOperator(ListWindow&, const QStringList& key) {
    // The first failing statement returns false at once, so the later tables and the login sync
    // are never reached.
    for (const QString& statement : deleteStatements(key)) {
        if (!dbExecute(statement))
            return false;
    }
    return LIB_SyncOperatorLogin(key[0], std::nullopt);
}

ListDefinition userList() {
    // Rows are removed through removeOperator, and the deletion log takes its values from the
    // number and name columns.
    return {
        .title = frmUserEdit::Title,
        .help =
            QStringLiteral("用于设定工作人员的基本信息，操作权限，可登录的工作站，以及\r\n可处理的馆藏地等"),
        .query = {},
        .captions = listCaptions(),
        .keyColumns = {frmUser::Number},
        .editor = [](ListWindow& window, ModalEditor::Mode mode,
                     const QStringList& key) { return std::make_unique<frmUserEdit>(mode, key, &window); },
        .deleteStatements = {},
        .deleteLog = {userlog::OperatorDeleted, {frmUser::Number, frmUser::Name}},
        .removeRow = removeOperator,
    };
}

} // namespace

frmUser::frmUser(QWidget* parent) : ListWindow(userList(), parent), m_chkUser(new QCheckBox(this)) {
    m_chkUser->setObjectName(QStringLiteral("chkUser"));
    m_chkUser->setText(QStringLiteral("显示全部用户（含已停用的用户）"));
    addAboveList(m_chkUser);
    // Each toggle reloads the list, which reads listQuery again with the new tick state.
    connect(m_chkUser, &QCheckBox::toggled, this, [this] { reload(); });
}

void frmUser::subOperate(const QString& key, int argument) {
    // Only a delete with a current row is screened; a refused delete never reaches ListWindow.
    if (key == toolbar::Delete && currentRow() >= 0 && !mayDeleteCurrent())
        return;
    ListWindow::subOperate(key, argument);
}

// ROOT is never deleted, and nobody deletes the operator they are logged in as.
bool frmUser::mayDeleteCurrent() {
    const QString number = cell(currentRow(), Number);
    if (number == QLatin1String(RootOperator)) {
        LIB_ShowMsg(QStringLiteral("E不能删除ROOT用户！"));
        return false;
    }
    if (number == gstrOperNo) {
        LIB_ShowMsg(QStringLiteral("E不能删除当前登录的用户！"));
        return false;
    }
    return true;
}

QString frmUser::listQuery() const {
    // While m_chkUser is not set, the query falls back to enabled operators only.
    return QStringLiteral(" SELECT * FROM lib_worker ") +
           (m_chkUser != nullptr && m_chkUser->isChecked()
                ? QStringLiteral(" ORDER BY wkr_no ")
                : QStringLiteral(" WHERE wkr_flag='1' ORDER BY wkr_no "));
}

void frmUser::afterReload() {
    auto* rows = qobject_cast<SelectResultModel*>(view()->model());
    // A Flag of "0" marks a disabled operator. Such rows appear only with the show-all tick,
    // because the default query keeps wkr_flag='1'.
    for (int row = 0; row < rowCount(); ++row)
        rows->setRowRed(row, cell(row, Flag) == QLatin1String("0"));
    // Hiding goes by position: every column not in ShownColumns, Flag included, is hidden.
    for (int column = 0; column < rows->columnCount(); ++column)
        view()->setColumnHidden(column, !ShownColumns.contains(column));
}

// Only the columns the list shows are printed.
void frmUser::printList(const PrintJob& job) {
    // value() yields an empty string for a missing header or cell, so a short row prints blanks
    // instead of failing.
    PrintJob shown{.title = job.title, .headers = {}, .rows = {}};
    for (int column : ShownColumns)
        shown.headers << job.headers.value(column);
    for (const QStringList& row : job.rows) {
        QStringList cells;
        for (int column : ShownColumns)
            cells << row.value(column);
        shown.rows.push_back(cells);
    }
    ListWindow::printList(shown);
}
