#pragma once

#include "SelectResult.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

// One driving row of a long job: the columns of its query, as text.
using BatchRow = QStringList;

// The records of a select result as driving rows (rows 2 .. of the grid, every field).
std::vector<BatchRow> batchRowsOf(const SelectResult& rows);

// How a batch run tells its caller what happens. Every hook may be left empty.
struct BatchHooks {
    // Before the first row with the row count, then after every row: the rows still to do. The window
    // updates its counter and processes pending events here, so that its stop command stays live.
    std::function<void(qsizetype rowsLeft)> progress{};
    // After a row was committed.
    std::function<void(const BatchRow& row)> succeeded{};
    // After a row was rolled back; the last error (gLastErr) still describes why, error is its text.
    // The window reports with LIB_DB_ShowError, the command line prints.
    std::function<void(const BatchRow& row, const QString& error)> failed{};
};

struct BatchOutcome {
    qsizetype succeeded = 0;
    qsizetype failed = 0;
    qsizetype skipped = 0; // left undone by a stop
    bool stopped = false;
    // The session or the database's disk was lost: the run stopped at resumeRow, which was rolled back
    // and is the first row a new run has to do; lostReason is the database's text.
    bool lost = false;
    BatchRow resumeRow{};
    QString lostReason{};
};

// The one message of a run that stopped at a lost session or disk: the counts so far and where to
// resume (resumeFrom names the first row left undone as the caller's choices name it).
QString BatchLossMessage(const BatchOutcome& outcome, const QString& resumeFrom);

// The operation-log row a bulk job writes when a run ends, whoever started it and however it ended:
// its joblog:: type and the selection it ran over. The counts are the rows done and refused unless
// the job counts otherwise.
struct JobLogEntry {
    const char* type = nullptr;
    QString selection{};
    std::function<std::pair<qint64, qint64>(const BatchOutcome&)> counts{};
};
// Writes the row of a run; nothing when the entry names no type.
void LIB_WriteRunLog(const JobLogEntry& entry, const BatchOutcome& outcome);

// Runs a long job row by row in the calling thread. Each row runs in its own transaction
// (LIB_DB_InTransaction): the work returns true when all the row's statements succeeded; otherwise
// the row is rolled back, reported through the failed hook, and the run goes on with the next row.
// A stop requested (from a hook, or from an event the progress hook processes) takes effect before the
// next row; the row under way always finishes, so every row is either done whole or untouched. A row
// that fails because the session or the disk is lost ends the run at once (outcome.lost), unreported
// by the failed hook: it is not refused for what it holds.
class BatchRun {
public:
    using RowWork = std::function<bool(const BatchRow& row)>;

    explicit BatchRun(BatchHooks hooks = {}) : m_hooks(std::move(hooks)) {}

    BatchOutcome run(const std::vector<BatchRow>& rows, const RowWork& work);
    void requestStop() { m_stopRequested = true; }
    bool running() const { return m_running; }

private:
    void reportProgress(qsizetype rowsLeft) const;

    BatchHooks m_hooks;
    bool m_stopRequested = false;
    bool m_running = false;
};
