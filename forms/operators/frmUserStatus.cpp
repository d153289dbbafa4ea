/*
 * Lists the database sessions from v$session in a read-only grid, one row per session and ordered
 * by session id. The Refresh button runs the query again, and Exit rejects the dialog. The
 * constructor builds the grid and buttons, then runs the first read itself, so the dialog opens
 * either filled or with the error already shown.
 */
#include "frmUserStatus.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "GridColumns.h"
#include "SelectResultModel.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmUserStatus)

frmUserStatus::frmUserStatus(QWidget* parent)
    : QDialog(parent), m_model(new SelectResultModel(this)), m_spdSessions(new QTableView(this)) {
    setWindowTitle(QStringLiteral("用户状态"));
    m_spdSessions->setObjectName(QStringLiteral("spdSessions"));
    m_spdSessions->setModel(m_model);
    m_spdSessions->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_spdSessions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_spdSessions->verticalHeader()->hide();
    auto* refreshButton = new QPushButton(QStringLiteral("刷新(&R)"), this);
    auto* exitButton = new QPushButton(QStringLiteral("退出(&X)"), this);
    connect(refreshButton, &QPushButton::clicked, this, &frmUserStatus::refresh);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(refreshButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_spdSessions);
    layout->addLayout(buttons);
    resize(900, 420);
    refresh();
}

// The query fills a local result that reaches the model only on success, so a failed read leaves
// the rows shown before in place. The logon time arrives already formatted by the query as
// year-month-day hour:minute:second text.
bool frmUserStatus::refresh() {
    SelectResult rows;
    if (!dbSelect(
            QStringLiteral("SELECT sid,username,status,osuser,machine,program,to_char(logon_time,'yyyy-mm-dd "
                           "hh24:mi:ss') FROM v$session ORDER BY sid"),
            rows)) {
        LIB_DB_ShowError();
        return false;
    }
    // The seven captions name the seven selected columns, in the same order.
    m_model->setRows(std::move(rows),
                     {QStringLiteral("会话号"), QStringLiteral("用户名"), QStringLiteral("状态"),
                      QStringLiteral("操作系统用户"), QStringLiteral("机器名"), QStringLiteral("运行程序"),
                      QStringLiteral("登录时间")});
    fitGridColumns(m_spdSessions);
    return true;
}
