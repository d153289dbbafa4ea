/*
 * A dialog that finds the sessions holding a lock that another session is waiting for, and ends a
 * chosen one. search runs HoldersQuery, which takes the locks some waiting session's lockwait
 * points at. It matches them by id1 to locks held with request 0 and lists one kill statement per
 * holding session. unlock runs the current line's statement in a transaction of its own and
 * removes the line only when it succeeds. The list changes only through search and unlock, so a
 * line can refer to a session that has already gone.
 */
#include "frmUnLock.h"

#include "DbCalls.h"
#include "DbError.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "OraObjects.h"
#include "Transaction.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmUnLock)

namespace {

// The statement keeps a blank before the quoted "sid,serial#", the form the session layer ends sessions by.
const QString HoldersQuery = QStringLiteral(
    " SELECT 'alter system kill session '||chr(39)||my_session.sid||','||my_session.serial#||chr(39) "
    " AS kill_statement "
    " FROM "
    " (SELECT username,sid,serial#,lockwait,machine,status,last_call_et,sql_hash_value,program "
    " FROM v$session "
    " WHERE nvl(username,'NULL')<>'NULL') my_session,"
    " (SELECT id1,sid,request "
    " FROM v$lock) my_lock "
    " WHERE my_lock.id1 IN "
    " (SELECT DISTINCT e.id1 "
    " FROM "
    " (SELECT username,sid,lockwait "
    " FROM v$session "
    " WHERE nvl(username,'NULL')<>'NULL') d,"
    " (SELECT id1,kaddr,sid "
    " FROM v$lock) e "
    " WHERE d.lockwait=e.kaddr) "
    " AND my_session.sid = my_lock.sid "
    " AND my_lock.request=0 ");

// True only when a database object exists and uses the SQLite dialect; search uses it only to
// choose the message for an empty result.
bool embedded() {
    return gOraDatabase != nullptr && gOraDatabase->dialect() == vellum::db::Dialect::SQLite;
}

} // namespace

frmUnLock::frmUnLock(QWidget* parent) : QDialog(parent), m_lstLocks(new QListWidget(this)) {
    setWindowTitle(QStringLiteral("数据库解锁工具"));
    m_lstLocks->setObjectName(QStringLiteral("lstLocks"));
    auto* searchButton = new QPushButton(QStringLiteral("查找(&S)"), this);
    auto* unlockButton = new QPushButton(QStringLiteral("解锁(&U)"), this);
    auto* exitButton = new QPushButton(QStringLiteral("退出(&X)"), this);
    connect(searchButton, &QPushButton::clicked, this, &frmUnLock::search);
    connect(unlockButton, &QPushButton::clicked, this, &frmUnLock::unlock);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {searchButton, unlockButton, exitButton})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("加锁对象"), this));
    layout->addWidget(m_lstLocks);
    layout->addLayout(buttons);
    resize(560, 360);
}

void frmUnLock::search() {
    SelectResult rows;
    if (!dbSelect(HoldersQuery, rows)) {
        LIB_DB_ShowError();
        return;
    }
    // The list is cleared only after the query succeeds, so a failed search keeps the previous
    // lines.
    m_lstLocks->clear();
    for (const SelectRecord& holder : rows.records())
        m_lstLocks->addItem(holder.text(u"kill_statement"));
    // Selecting the first line gives unlock a current item straight after a search that found
    // something.
    if (m_lstLocks->count() > 0)
        m_lstLocks->setCurrentRow(0);
    else if (embedded())
        LIB_ShowMsg(QStringLiteral("I嵌入式数据库只有本客户端一个会话，没有可解除的锁。"));
    else
        LIB_ShowMsg(QStringLiteral("I没有会话在等待其他会话持有的锁。"));
}

// A kill fails mostly for want of the right to end another user's session; the server's words follow.
void frmUnLock::unlock() {
    QListWidgetItem* line = m_lstLocks->currentItem();
    // With no line selected there is nothing to run, and no message is shown.
    if (line == nullptr)
        return;
    const QString statement = line->text();
    // FailureReport::Silent leaves the reporting to the two branches below, which read gLastErr to
    // tell the cases apart.
    const bool ended =
        LIB_DB_InTransaction([&statement] { return dbExecute(statement); }, FailureReport::Silent);
    // A session that has ended since the search is told apart from a refusal, so the operator is
    // sent back to search rather than shown a rights message.
    if (!ended && gLastErr.oraNumber == vellum::db::ora::SessionNotFound) {
        LIB_ShowMsg(QStringLiteral("E没有找到该会话，它可能已经结束；请重新查找加锁对象。"));
        return;
    }
    if (!ended) {
        LIB_ShowMsg(QStringLiteral("E无法结束该会话：当前数据库用户可能没有结束其他会话的权限。\n") +
                    gLastErr.description);
        return;
    }
    // The statement was copied out before it ran; deleting the item takes the line out of the
    // list.
    delete line;
}
