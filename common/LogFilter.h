#pragma once

#include <QDate>
#include <QString>

// Log rows of the last year are kept: a deletion must end more than this many days before the
// server's date.
inline constexpr int LogKeptDays = 365;

// What a log search, statistics run or deletion selects; empty members do not restrict.
struct LogFilter {
    QString startDate{}; // "yyyy-mm-dd"
    QString endDate{};
    QString businessChar{}; // the first character of the operation codes
    QString operationCode{};
    QString operatorId{};
    QString computer{};

    // "a.LOG_DATE >= start AND a.LOG_DATE <= end" over log_detl as a.
    QString dateRange() const;
    // Whether the business type still restricts once an operation type is chosen (the search) or
    // not (the statistics and the deletion).
    enum class TypeConditions { OperationElseBusiness, BusinessAndOperation };

    // " AND ..." conditions: the business and operation types as asked; the operator; the workstation.
    // typeColumn is the operation column the operation type compares with.
    QString narrowing(const QString& typeColumn,
                      TypeConditions types = TypeConditions::OperationElseBusiness) const;
};

// Whether log rows up to endDate may be deleted on serverDate: only when the end lies more than
// LogKeptDays days before it.
bool LIB_LogDeletionAllowed(const QDate& endDate, const QDate& serverDate);
// The statement that deletes what the filter selects, the deletion records excepted.
QString LIB_LogDeletionSql(const LogFilter& filter);
// The statement that counts the rows LIB_LogDeletionSql deletes, in its column row_count.
QString LIB_LogDeletionCountSql(const LogFilter& filter);
