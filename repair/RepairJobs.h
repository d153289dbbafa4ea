#pragma once

#include "BatchRun.h"

#include <QFile>
#include <QString>
#include <optional>
#include <vector>

// The data-repair jobs of the maintenance tools, by their place in the pick list.
namespace repairjob {
inline constexpr int ReaderCardsToUpper = 0;
inline constexpr int CallNumberFields = 1;
inline constexpr int LentCopies = 2;
inline constexpr int ReaderDebtFlags = 3;
inline constexpr int PropertyNumbersToUpper = 4;
} // namespace repairjob

// One repair job: its caption, the query of its driving rows, and the statements of one row, which
// run inside that row's transaction (true when all succeeded, the error recorded otherwise).
struct RepairJob {
    QString caption{};
    QString drivingQuery{};
    BatchRun::RowWork work{};
    bool writesResultFiles = false; // "success.txt" and "fail.txt" in the temporary folder
};

// The five jobs in pick-list order.
const std::vector<RepairJob>& repairJobs();

// The driving rows of a job; nothing, with the error recorded, when its query fails.
std::optional<std::vector<BatchRow>> LIB_RepairJobRows(const RepairJob& job);

// The result files of the property-number job: one line per row, the new number in "success.txt", the
// old number, ": " and the error text in "fail.txt"; both replace earlier contents.
class ConversionFiles {
public:
    // Opens both files in the folder; false, with the reason in error(), when either cannot be opened.
    bool open(const QString& folder);
    const QString& error() const { return m_error; }
    // The succeeded and failed hooks that write the lines.
    BatchHooks hooks();
    // "转换成功" + count + "条," + "转换失败" + count + "条。"
    static QString summary(const BatchOutcome& outcome);
    // Where the two files are, for the librarian.
    QString places() const;

private:
    QFile m_success;
    QFile m_fail;
    QString m_error;
};
