#include "BatchToolWindow.h"

#include "ErrorReport.h"
#include "LibMsg.h"
#include "MessageService.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString ConfirmExit = QStringLiteral("Q是否确定退出？");

bool confirmed() {
    return LIB_ShowMsg(ConfirmExit) == MsgOk;
}

} // namespace

BatchToolWindow::BatchToolWindow(const QString& title, QWidget* parent)
    : QDialog(parent), m_body(new QVBoxLayout), m_lblCount(new QLabel(this)),
      m_cmdStart(new QPushButton(QStringLiteral("开始(&S)"), this)),
      m_cmdStop(new QPushButton(QStringLiteral("停止(&T)"), this)),
      m_cmdExit(new QPushButton(QStringLiteral("退出(&X)"), this)) {
    setWindowTitle(title);
    m_lblCount->setObjectName(QStringLiteral("lblCount"));
    m_cmdStart->setObjectName(QStringLiteral("cmdStart"));
    m_cmdStop->setObjectName(QStringLiteral("cmdStop"));
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    connect(m_cmdStart, &QPushButton::clicked, this, &BatchToolWindow::start);
    connect(m_cmdStop, &QPushButton::clicked, this, &BatchToolWindow::stop);
    connect(m_cmdExit, &QPushButton::clicked, this, &BatchToolWindow::exitTool);
    auto* commands = new QHBoxLayout;
    commands->addWidget(m_lblCount, 1);
    for (QPushButton* button : {m_cmdStart, m_cmdStop, m_cmdExit})
        commands->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_body, 1);
    layout->addLayout(commands);
    refreshCommands();
}

void BatchToolWindow::start() {
    if (!m_cmdStart->isEnabled())
        return;
    std::optional<BatchJob> job = prepareJob();
    if (!job)
        return;
    m_run = BatchRun(windowHooks(job->hooks));
    m_cmdStart->setEnabled(false);
    m_cmdExit->setEnabled(false);
    m_cmdStop->setEnabled(true);
    const BatchOutcome outcome = m_run.run(job->rows, job->work);
    refreshCommands();
    if (outcome.lost)
        LIB_ShowMsg(QStringLiteral("E") + BatchLossMessage(outcome, outcome.resumeRow.value(0)));
    LIB_WriteRunLog(job->log, outcome);
    finished(outcome);
}

void BatchToolWindow::stop() {
    if (running() && confirmed())
        m_run.requestStop();
}

void BatchToolWindow::exitTool() {
    if (!running() && confirmed())
        accept();
}

// Escape and the window's close button end up here; a running job must finish or stop first.
void BatchToolWindow::reject() {
    if (!running())
        QDialog::reject();
}

void BatchToolWindow::finished(const BatchOutcome&) {}

void BatchToolWindow::refreshCommands() {
    m_cmdStart->setEnabled(!running() && canStart());
    m_cmdExit->setEnabled(!running());
    m_cmdStop->setEnabled(running());
}

BatchHooks BatchToolWindow::windowHooks(const BatchHooks& jobHooks) {
    BatchHooks hooks = jobHooks;
    hooks.progress = [this, jobProgress = jobHooks.progress](qsizetype rowsLeft) {
        showRowsLeft(rowsLeft);
        if (jobProgress)
            jobProgress(rowsLeft);
        QCoreApplication::processEvents();
    };
    hooks.failed = [jobFailed = jobHooks.failed](const BatchRow& row, const QString& error) {
        if (jobFailed)
            jobFailed(row, error);
        LIB_DB_ShowError();
    };
    return hooks;
}

void BatchToolWindow::showRowsLeft(qsizetype rowsLeft) {
    m_lblCount->setText(QStringLiteral("剩余：%1").arg(rowsLeft));
}
