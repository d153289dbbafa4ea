/*
 * A dialog that deletes the log rows selected on its LogCriteria panel. The constructor puts the
 * panel above Delete and Exit buttons and loads the panel's choices. deleteRows checks the date
 * order, the server-date guard and the operator's confirmation, in that order. It then counts the
 * rows, deletes them and writes an operation log row, all inside one transaction. deletionObject
 * builds that log row's object from the same criteria.
 */
#include "frmToolLog.h"

#include "DbCalls.h"
#include "EnvValues.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "LogCriteria.h"
#include "MessageService.h"
#include "OperLog.h"
#include "Transaction.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmToolLog)

frmToolLog::frmToolLog(QWidget* parent)
    : QDialog(parent), m_criteria(new LogCriteria(ServiceIdSet::Deletion, this)) {
    setWindowTitle(QStringLiteral("日志批量删除"));
    auto* remove = new QPushButton(QStringLiteral("删除(&D)"), this);
    remove->setObjectName(QStringLiteral("cmdDelete"));
    auto* exit = new QPushButton(QStringLiteral("退出(&E)"), this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    connect(remove, &QPushButton::clicked, this, &frmToolLog::deleteRows);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto* commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(remove);
    commands->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_criteria);
    layout->addLayout(commands);
    // A failed load is only reported; the dialog still opens with whatever the panel holds.
    if (!m_criteria->load())
        LIB_DB_ShowError();
}

bool frmToolLog::deleteRows() {
    // The counting and the deleting statement are both built from this one filter, so they use the
    // same criteria.
    const LogFilter filter = m_criteria->filter();
    // A start later than the end stops here, before any database work, and returns false as if
    // nothing had been deleted.
    if (m_criteria->startDate()->date() > m_criteria->endDate()->date()) {
        LIB_ShowMsg(QStringLiteral("E起始日期晚于截止日期，没有删除任何日志明细。"));
        return false;
    }
    // The one-year guard uses the server's date, read as a yyyy-MM-dd string, not the client
    // clock; a value that does not parse is reported as a database error.
    const QDate serverDate =
        QDate::fromString(LIB_GetEnv(envcode::ServerDate).toString(), QStringLiteral("yyyy-MM-dd"));
    if (!serverDate.isValid()) {
        LIB_DB_ShowError();
        return false;
    }
    // Only the end date is weighed against the server date; LIB_LogDeletionAllowed decides whether
    // it lies far enough back.
    if (!LIB_LogDeletionAllowed(m_criteria->endDate()->date(), serverDate)) {
        LIB_ShowMsg(QStringLiteral("W不能删除最近一年的日志明细。"));
        return false;
    }
    // Any answer other than MsgOk cancels without touching the database.
    if (LIB_ShowMsg(QStringLiteral("QCM003")) != MsgOk)
        return false;
    QString deletedRows;
    // If any step returns false, LIB_DB_InTransaction returns false, deletedRows is never shown
    // and no success message appears.
    const bool deleted = LIB_DB_InTransaction([&] {
        SelectResult count;
        if (!dbSelect(LIB_LogDeletionCountSql(filter), count))
            return false;
        // When the count query returns no row, deletedRows stays empty and the success message
        // shows an empty count.
        if (const std::optional<SelectRecord> counted = count.first())
            deletedRows = counted->text(u"row_count");
        if (!dbExecute(LIB_LogDeletionSql(filter)))
            return false;
        LIB_WriteOperLog(QLatin1String(auditlog::RowsDeleted), {}, {}, {}, deletionObject());
        return true;
    });
    if (deleted)
        LIB_ShowMsg(QStringLiteral("I数据删除成功，共删除 %1 条日志明细。").arg(deletedRows));
    return deleted;
}

// Example: start S, end E, business B and the other three combos empty give S|E|B|||.
QString frmToolLog::deletionObject() const {
    const LogFilter filter = m_criteria->filter();
    return QStringList{filter.startDate,
                       filter.endDate,
                       m_criteria->business()->currentText(),
                       m_criteria->operation()->currentText(),
                       m_criteria->computer()->currentText(),
                       m_criteria->worker()->currentText()}
        .join(QLatin1Char('|'));
}
