/*
 * Turns select results into text rows and runs a job over them with one transaction per row,
 * counting outcomes. It also words the lost-connection message and writes the job's log row.
 */
#include "BatchRun.h"

#include "ErrorReport.h"
#include "OperLog.h"
#include "Transaction.h"
#include "basLibCommon.h"

std::vector<BatchRow> batchRowsOf(const SelectResult& rows) {
    std::vector<BatchRow> out;
    out.reserve(static_cast<std::size_t>(rows.recordCount()));
    for (const SelectRecord& record : rows.records()) {
        BatchRow row;
        for (int c = 0; c < rows.fieldCount(); ++c)
            row << record.text(c);
        out.push_back(std::move(row));
    }
    return out;
}

BatchOutcome BatchRun::run(const std::vector<BatchRow>& rows, const RowWork& work) {
    BatchOutcome outcome;
    // Cleared at the start so that a stop from an earlier run does not end this one.
    m_stopRequested = false;
    m_running = true;
    auto rowsLeft = static_cast<qsizetype>(rows.size());
    reportProgress(rowsLeft);
    for (const BatchRow& row : rows) {
        if (m_stopRequested) {
            outcome.stopped = true;
            break;
        }
        // The hooks report; the runner keeps the error until the failed hook has it.
        if (LIB_DB_InTransaction([&] { return work(row); }, FailureReport::Silent)) {
            ++outcome.succeeded;
            if (m_hooks.succeeded)
                m_hooks.succeeded(row);
        } else if (LIB_DB_SessionOrDiskLost(gLastErr.oraNumber)) {
            outcome.stopped = true;
            outcome.lost = true;
            outcome.resumeRow = row;
            outcome.lostReason = gLastErr.description;
            gLastErr = {};
            break;
        } else {
            ++outcome.failed;
            if (m_hooks.failed)
                m_hooks.failed(row, gLastErr.description);
            gLastErr = {}; // the next row's failure must not show this one's words
        }
        reportProgress(--rowsLeft);
    }
    // Rows not reached count as skipped, including the lost row; lost at row 4 of 10 with 3 done
    // leaves 7.
    outcome.skipped = rowsLeft;
    m_running = false;
    return outcome;
}

void BatchRun::reportProgress(qsizetype rowsLeft) const {
    if (m_hooks.progress)
        m_hooks.progress(rowsLeft);
}

QString BatchLossMessage(const BatchOutcome& outcome, const QString& resumeFrom) {
    return QStringLiteral("与数据库的连接或数据库磁盘出错，作业已停止：已完成%1条，失败%2条，未处理%3条；"
                          "请从 %4 起重新运行。\n%5")
        .arg(outcome.succeeded)
        .arg(outcome.failed)
        .arg(outcome.skipped)
        .arg(resumeFrom, outcome.lostReason.simplified());
}

void LIB_WriteRunLog(const JobLogEntry& entry, const BatchOutcome& outcome) {
    if (entry.type == nullptr)
        return;
    // Without a counts function, the log gets the rows succeeded and failed.
    const auto [done, refused] =
        entry.counts ? entry.counts(outcome) : std::pair<qint64, qint64>{outcome.succeeded, outcome.failed};
    LIB_WriteJobLog(entry.type, entry.selection, done, refused);
}
