/*
 * Shows a batch run's progress, the rows that could not be handled and a closing summary. begin
 * must come before the run: it clears the list, lists reasons found beforehand, resets the
 * counters, sizes the progress bar and starts the clock. hooks() advances the bar on each finished
 * row and lists failed rows; refusedHook lists refused records and counts them, because the run
 * reports those rows as succeeded too. end then takes them out of the done count and adds them,
 * with failures and the earlier reasons, to the count not handled.
 */
#include "MarcRunDisplay.h"

#include "MarcRun.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
constexpr double MsPerSecond = 1000.0;
}

MarcRunDisplay::MarcRunDisplay(QVBoxLayout* layout, QWidget* parent)
    : m_progress(new QProgressBar(parent)), m_refused(new QListWidget(parent)),
      m_summary(new QLabel(parent)) {
    m_progress->setObjectName(QStringLiteral("prgRun"));
    m_refused->setObjectName(QStringLiteral("lstRefused"));
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    layout->addWidget(new QLabel(QStringLiteral("未能处理的记录："), parent));
    layout->addWidget(m_refused, 1);
    layout->addWidget(m_summary);
}

void MarcRunDisplay::begin(qsizetype rows, const QStringList& refusedBefore) {
    m_refused->clear();
    m_refused->addItems(refusedBefore);
    m_refusedBefore = refusedBefore.size();
    m_refusedRows = 0;
    m_summary->clear();
    // The bar's range is an int, so the row count is cast down.
    m_progress->setRange(0, static_cast<int>(rows));
    m_progress->setValue(0);
    m_clock.start();
}

BatchHooks MarcRunDisplay::hooks() {
    return {.progress = {},
            .succeeded = [this](const BatchRow&) { step(); },
            .failed =
                [this](const BatchRow& row, const QString& error) {
                    list(row, error);
                    step();
                }};
}

MarcRefused MarcRunDisplay::refusedHook() {
    return [this](const BatchRow& row, const QString& reason) {
        // Not stepped here: the same row still reaches the succeeded hook, which steps the bar.
        ++m_refusedRows;
        list(row, reason);
    };
}

void MarcRunDisplay::list(const BatchRow& row, const QString& reason) {
    m_refused->addItem(MarcRowPlace(row) + QStringLiteral("：") + reason);
}

void MarcRunDisplay::step() {
    m_progress->setValue(m_progress->value() + 1);
}

qsizetype MarcRunDisplay::done(const BatchOutcome& outcome) const {
    // E.g. 100 rows succeeded, 3 of them refused: 97 done.
    return outcome.succeeded - m_refusedRows;
}

qsizetype MarcRunDisplay::refused(const BatchOutcome& outcome) const {
    // E.g. 2 failed, 3 refused and 1 listed before the run: 6 not handled.
    return outcome.failed + m_refusedRows + m_refusedBefore;
}

void MarcRunDisplay::end(const BatchOutcome& outcome) {
    const double seconds = static_cast<double>(m_clock.elapsed()) / MsPerSecond;
    const qsizetype doneRows = done(outcome);
    // A run shorter than a millisecond shows a rate of 0 rather than dividing by zero. E.g. 97
    // records in 2.5 s: "用时 2.5 秒，每秒 39 条".
    const double rate = seconds > 0 ? static_cast<double>(doneRows) / seconds : 0;
    m_summary->setText(QStringLiteral("完成 %1 条，未能处理 %2 条，用时 %3 秒，每秒 %4 条")
                           .arg(doneRows)
                           .arg(refused(outcome))
                           .arg(seconds, 0, 'f', 1)
                           .arg(rate, 0, 'f', 0));
}

void MarcRunDisplay::endWithoutOutput(const QString& summary) {
    // Replaces the summary with the caller's text and leaves the counters unused.
    m_summary->setText(summary);
}
