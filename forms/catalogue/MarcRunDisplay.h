#pragma once

#include "BatchRun.h"
#include "MarcRun.h"

#include <QElapsedTimer>

class QLabel;
class QListWidget;
class QProgressBar;
class QVBoxLayout;
class QWidget;

// What the import and export windows show of a run: a progress bar, the records refused with their
// place and reason, and the summary line at the end.
class MarcRunDisplay {
public:
    MarcRunDisplay(QVBoxLayout* layout, QWidget* parent);

    QProgressBar* progressBar() const { return m_progress; }
    QListWidget* refusedList() const { return m_refused; }
    QLabel* summaryLabel() const { return m_summary; }

    // A new run of that many records; `refusedBefore` lists what was refused before it began.
    void begin(qsizetype rows, const QStringList& refusedBefore);
    BatchHooks hooks();
    // Records refused for what they hold: listed, counted as refused, and the run goes on.
    MarcRefused refusedHook();
    void end(const BatchOutcome& outcome);
    // Ends a run whose output was lost: the summary says why instead of counting.
    void endWithoutOutput(const QString& summary);
    // The records of the run done (stored or written), and refused or failed.
    qsizetype done(const BatchOutcome& outcome) const;
    qsizetype refused(const BatchOutcome& outcome) const;

private:
    void step();
    void list(const BatchRow& row, const QString& reason);

    QProgressBar* m_progress;
    QListWidget* m_refused;
    QLabel* m_summary;
    QElapsedTimer m_clock;
    qsizetype m_refusedBefore = 0;
    qsizetype m_refusedRows = 0;
};
