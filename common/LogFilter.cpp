/*
 * Builds SQL text for log queries from a LogFilter. Every value passes through LIB_SQLStr, and the
 * conditions assume log_detl aliased as a. The deletion and its count share one WHERE clause, so
 * the count is the number of rows the deletion removes.
 */
#include "LogFilter.h"

#include "OperLogCodes.h"
#include "basLibCommon.h"

QString LogFilter::dateRange() const {
    return QStringLiteral("a.LOG_DATE >= %1 AND a.LOG_DATE <= %2")
        .arg(LIB_SQLStr(startDate), LIB_SQLStr(endDate));
}

QString LogFilter::narrowing(const QString& typeColumn, TypeConditions types) const {
    QString sql;
    const bool byOperation = !operationCode.isEmpty();
    // With business "6" and operation "60001", the default adds only the operation condition;
    // BusinessAndOperation adds both.
    if (!businessChar.isEmpty() && (!byOperation || types == TypeConditions::BusinessAndOperation))
        sql += QStringLiteral(" AND SUBSTR(a.LOG_TYPE,1,1) = ") + LIB_SQLStr(businessChar);
    if (byOperation)
        sql += QStringLiteral(" AND %1 = %2").arg(typeColumn, LIB_SQLStr(operationCode));
    if (!operatorId.isEmpty())
        sql += QStringLiteral(" AND a.WKR_NO = ") + LIB_SQLStr(operatorId);
    if (!computer.isEmpty())
        sql += QStringLiteral(" AND a.COMPUTER = ") + LIB_SQLStr(computer);
    return sql;
}

bool LIB_LogDeletionAllowed(const QDate& endDate, const QDate& serverDate) {
    // daysTo is positive when serverDate is later: an end 366 days back is allowed, 365 is not. An
    // invalid date refuses.
    return endDate.isValid() && serverDate.isValid() && endDate.daysTo(serverDate) > LogKeptDays;
}

namespace {

// What a deletion selects over log_detl as a: the filter's rows, the deletion records excepted.
QString deletionCondition(const LogFilter& filter) {
    // The deletion's own records are excepted, so a deletion never removes the trace of earlier
    // deletions.
    return QStringLiteral(" WHERE ") + filter.dateRange() + QStringLiteral(" AND a.log_type<>") +
           LIB_SQLStr(QLatin1String(auditlog::RowsDeleted)) + filter.narrowing(QStringLiteral("a.LOG_TYPE"));
}

} // namespace

QString LIB_LogDeletionSql(const LogFilter& filter) {
    return QStringLiteral("DELETE FROM log_detl AS a") + deletionCondition(filter);
}

QString LIB_LogDeletionCountSql(const LogFilter& filter) {
    return QStringLiteral("SELECT count(*) AS row_count FROM log_detl a") + deletionCondition(filter);
}
