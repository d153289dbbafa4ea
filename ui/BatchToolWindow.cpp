#include "BatchToolWindow.h"

#include "ErrorReport.h"
#include "LibMsg.h"
#include "MessageService.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace {

const QString ConfirmExit = QStringLiteral("Q是否确定退出？");

bool confirmed() {
    return LIB_ShowMsg(ConfirmExit) == MsgOk;
}

bool stopConfirmed(qsizetype done, qsizetype left) {
    return LIB_ShowMsg(
               QStringLiteral("Q是否停止运行？已处理 %1 条，其余 %2 条将不再处理。").arg(done).arg(left)) ==
           MsgOk;
}

// Narrower, a tool's rows and its commands would be squeezed.
constexpr int MinimumWidthInCharacters = 64;

// The controls of a layout that Tab stops at, in the order the layout shows them.
void collectTabStops(const QLayout* layout, QList<QWidget*>& stops) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget()) {
            if ((widget->focusPolicy() & Qt::TabFocus) != 0)
                stops << widget;
            else if (widget->layout() != nullptr)
                collectTabStops(widget->layout(), stops);
        } else if (item->layout() != nullptr) {
            collectTabStops(item->layout(), stops);
        }
    }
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
    // Enter starts, as the first command; the controls the tools add before it do not take it over.
    m_cmdStart->setDefault(true);
    auto* commands = new QHBoxLayout;
    commands->addWidget(m_lblCount);
    commands->addStretch(1);
    for (QPushButton* button : {m_cmdStart, m_cmdStop, m_cmdExit})
        commands->addWidget(button);
    // The commands stand apart at the foot, as under an editor's fields.
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_body, 1);
    layout->addWidget(rule);
    layout->addLayout(commands);
    setMinimumWidth(fontMetrics().averageCharWidth() * MinimumWidthInCharacters);
    refreshCommands();
}

void BatchToolWindow::hideRowCounter() {
    m_lblCount->hide();
}

// The base makes its commands before the tool makes its controls, so the creation order would put
// the commands first and the tool's rows in the order they were made: the order is taken from the
// layout once the tool is built.
void BatchToolWindow::showEvent(QShowEvent* event) {
    if (!m_tabsOrdered) {
        m_tabsOrdered = true;
        QList<QWidget*> stops;
        collectTabStops(layout(), stops);
        for (qsizetype i = 1; i < stops.size(); ++i)
            setTabOrder(stops[i - 1], stops[i]);
        // The chain is a ring: the window opens on its first control, not on a command.
        const auto first =
            std::find_if(stops.cbegin(), stops.cend(), [](const QWidget* w) { return w->isEnabled(); });
        if (focusWidget() == nullptr && first != stops.cend())
            (*first)->setFocus();
    }
    QDialog::showEvent(event);
}

void BatchToolWindow::start() {
    if (!m_cmdStart->isEnabled())
        return;
    std::optional<BatchJob> job = prepareJob();
    if (!job)
        return;
    m_stopPressed = false;
    m_run = BatchRun(windowHooks(job->hooks, static_cast<qsizetype>(job->rows.size())));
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

// The question is asked by the run itself between rows, so that the run waits for the answer
// whichever event loop delivered the command.
void BatchToolWindow::stop() {
    if (running())
        m_stopPressed = true;
}

void BatchToolWindow::stopRun() {
    m_run.requestStop();
}

void BatchToolWindow::answerStop(qsizetype rows, qsizetype rowsLeft) {
    if (!m_stopPressed || rowsLeft == 0)
        return;
    m_stopPressed = false;
    if (stopConfirmed(rows - rowsLeft, rowsLeft))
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

BatchHooks BatchToolWindow::windowHooks(const BatchHooks& jobHooks, qsizetype rows) {
    BatchHooks hooks = jobHooks;
    hooks.progress = [this, rows, jobProgress = jobHooks.progress](qsizetype rowsLeft) {
        showRowsLeft(rowsLeft);
        if (jobProgress)
            jobProgress(rowsLeft);
        QCoreApplication::processEvents();
        answerStop(rows, rowsLeft);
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
