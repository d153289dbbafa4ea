#pragma once

#include "BatchRun.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// What one start of a tool runs: the driving rows, the work of one row, the tool's own hooks and the
// operation-log row the run writes. Its progress hook runs after the counter is set and before pending
// events; its failed hook runs before the window reports the error (the report clears it).
struct BatchJob {
    std::vector<BatchRow> rows{};
    BatchRun::RowWork work{};
    BatchHooks hooks{};
    JobLogEntry log{};
};

// The base of the tools that run a long job row by row (a BatchRun): the start, stop and exit
// commands and a label counting down the rows still to do. While a job runs, start and exit are
// disabled and closing the window is refused; pending events run between rows, so stop stays live.
// Stop asks whether to stop when the row under way is done, and the run waits for the answer: OK
// stops it there, Cancel goes on. Exit asks "是否确定退出？" and closes the window on OK.
// A failed row is reported with LIB_DB_ShowError after the tool's own failed hook. A lost session or
// disk stops the run with one message naming the row to resume from. Every run writes the job's
// operation-log row. Tab goes through the tool's controls as they are laid out, then the commands;
// the first control has the focus when the window opens.
class BatchToolWindow : public QDialog {
    Q_OBJECT
public:
    explicit BatchToolWindow(const QString& title, QWidget* parent = nullptr);

    QPushButton* startButton() const { return m_cmdStart; }
    QPushButton* stopButton() const { return m_cmdStop; }
    QPushButton* exitButton() const { return m_cmdExit; }
    QLabel* counterLabel() const { return m_lblCount; }
    bool running() const { return m_run.running(); }

    // Prepares the tool's job and runs it; nothing happens while start is disabled.
    void start();
    void stop();
    void exitTool();
    void reject() override;

protected:
    // Where the tool puts its own controls, above the counter and the commands.
    QVBoxLayout* body() const { return m_body; }
    // The job of this start, or nothing when the tool refuses to start (it has told the operator why).
    virtual std::optional<BatchJob> prepareJob() = 0;
    // After the run; the tool shows its closing message here.
    virtual void finished(const BatchOutcome& outcome);
    // Whether the tool's choices allow a start; tools call refreshCommands when these change.
    virtual bool canStart() const { return true; }
    void refreshCommands();
    // For a tool whose own labels count what its run does: the row counter is not shown.
    void hideRowCounter();
    // Stops the run after the row under way without asking, for a job that cannot go on.
    void stopRun();

private:
    BatchHooks windowHooks(const BatchHooks& jobHooks, qsizetype rows);
    void showRowsLeft(qsizetype rowsLeft);
    void showEvent(QShowEvent* event) override;
    // Between rows: asks the question of a stop pressed meanwhile, and stops the run on OK.
    void answerStop(qsizetype rows, qsizetype rowsLeft);

    QVBoxLayout* m_body;
    QLabel* m_lblCount;
    QPushButton* m_cmdStart;
    QPushButton* m_cmdStop;
    QPushButton* m_cmdExit;
    BatchRun m_run;
    bool m_stopPressed = false;
    bool m_tabsOrdered = false;
};
