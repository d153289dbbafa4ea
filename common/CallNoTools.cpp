/*
 * Works on call numbers that the configured separator splits into a class number and a serial. A
 * circulation type is chosen from the sort rows of the same classification: a numeric range that
 * holds the class number wins, otherwise the longest matching prefix. The short overload reads the
 * separator and the cached sort rows itself. The select helpers build SQL for a scope and read
 * data records from index 2 on. The update and the rebuild write inside the caller's transaction
 * when one is open, and in one of their own otherwise.
 */
#include "CallNoTools.h"

#include "CodeCache.h"
#include "RuntimeEnv.h"
#include "Transaction.h"
#include "basLibCommon.h"

namespace {

constexpr QChar RangeMark = QLatin1Char('-');
constexpr QChar ListSeparator = QLatin1Char(',');

// Whether a "low-high" item holds the class number; nothing when the item is not a range.
std::optional<bool> rangeHolds(const QString& item, const QString& classNo) {
    // Only the first dash splits the item. When either end or the class number is not a number,
    // the item counts as a range that does not hold, so it is never tried as a prefix. For
    // example, "100-200" holds "150.5", and "K1-K9" holds nothing.
    const qsizetype dash = item.indexOf(RangeMark);
    if (dash < 0)
        return std::nullopt;
    bool lowOk = false;
    bool highOk = false;
    bool classOk = false;
    const double low = item.left(dash).trimmed().toDouble(&lowOk);
    const double high = item.mid(dash + 1).trimmed().toDouble(&highOk);
    const double value = classNo.toDouble(&classOk);
    return lowOk && highOk && classOk && low <= value && value <= high;
}

QString callNoSeparator() {
    return LIB_GetSysPara(syspara::CallNoSeparator).toString();
}

// Runs the work in the caller's transaction, or in one of its own when the caller holds none.
bool inTransaction(const std::function<bool()>& work) {
    return gblnInTrans ? work() : LIB_DB_InTransaction(work, FailureReport::Silent);
}

} // namespace

QString ClassNumberOfCallNo(const QString& callNo, const QString& separator) {
    // An empty or absent separator leaves the whole call number; "TP311/45" with "/" gives
    // "TP311".
    const qsizetype at = separator.isEmpty() ? -1 : callNo.indexOf(separator);
    return (at < 0 ? callNo : callNo.left(at)).trimmed();
}

QString CircTypeForCallNo(const QString& callNo, const QString& clsId, const QString& separator,
                          const std::vector<CircTypeSortRow>& rows) {
    const QString classNo = ClassNumberOfCallNo(callNo, separator);
    // NoCircType stands when nothing matches.
    QString best = QLatin1String(NoCircType);
    qsizetype bestLength = 0;
    for (const CircTypeSortRow& row : rows) {
        // Rows for another classification are ignored.
        if (row.clsId != clsId)
            continue;
        for (const QString& rawItem : row.classes.split(ListSeparator, Qt::SkipEmptyParts)) {
            const QString item = rawItem.trimmed();
            // A holding range returns at once, even after a prefix was found. Prefixes keep the
            // longest, and the earlier one on a tie; for TP311, "TP3" beats "T".
            if (const std::optional<bool> inRange = rangeHolds(item, classNo)) {
                if (*inRange)
                    return row.circTypeCode;
            } else if (item.size() > bestLength && classNo.startsWith(item)) {
                best = row.circTypeCode;
                bestLength = item.size();
            }
        }
    }
    return best;
}

std::vector<CircTypeSortRow> CachedCircTypeSortRows() {
    const SelectResult& cached = gCodeCache[cache::CircTypeSort];
    std::vector<CircTypeSortRow> rows;
    rows.reserve(static_cast<size_t>(cached.recordCount()));
    // Data records start at index 2 of the cached result.
    for (qsizetype r = 2; r < cached.recordCount() + 2; ++r)
        rows.push_back({cached.text(r, 0), cached.text(r, 1), cached.text(r, 2)});
    return rows;
}

QString CircTypeForCallNo(const QString& callNo, const QString& clsId) {
    // Reads the separator and rebuilds the rows from the cache on every call.
    return CircTypeForCallNo(callNo, clsId, callNoSeparator(), CachedCircTypeSortRows());
}

std::optional<qint64> SerialOfCallNo(const QString& callNo, const QString& separator) {
    const qsizetype at = separator.isEmpty() ? -1 : callNo.indexOf(separator);
    if (at < 0)
        return std::nullopt;
    qsizetype end = at + separator.size();
    const qsizetype begin = end;
    // Takes the digits right after the separator: "TP311/45a" gives 45, while "TP311/a" has none
    // and gives nothing.
    while (end < callNo.size() && callNo.at(end) >= QLatin1Char('0') && callNo.at(end) <= QLatin1Char('9'))
        ++end;
    bool ok = false;
    const qint64 serial = QStringView(callNo).sliced(begin, end - begin).toLongLong(&ok);
    return ok ? std::optional<qint64>(serial) : std::nullopt;
}

std::map<QString, qint64> HighestSerials(const QStringList& callNos, const QString& separator) {
    std::map<QString, qint64> highest;
    for (const QString& callNo : callNos) {
        // The class number must stand before the separator: "/45" has none.
        if (separator.isEmpty() || callNo.indexOf(separator) < 1)
            continue;
        qint64& best = highest[ClassNumberOfCallNo(callNo, separator)];
        // A call number without serial digits still enters its class with 0; "TP311/45" and
        // "TP311/7" leave TP311 at 45.
        best = std::max(best, SerialOfCallNo(callNo, separator).value_or(0));
    }
    return highest;
}

std::optional<std::vector<CallNoRow>> SelectCallNumbers(const CallNoScope& scope) {
    QString sql = QStringLiteral("SELECT call_no,cls_id FROM call_no_lst");
    switch (scope.kind) {
    case CallNoScope::Kind::All:
        break;
    case CallNoScope::Kind::Prefix:
        sql += QStringLiteral(" WHERE call_no LIKE ") + LIB_SQLStr(scope.prefix + QLatin1Char('%'));
        break;
    case CallNoScope::Kind::Range:
        // Both bounds are inclusive and compared as text.
        sql += QStringLiteral(" WHERE call_no>=") + LIB_SQLStr(scope.low) + QStringLiteral(" AND call_no<=") +
               LIB_SQLStr(scope.high);
        break;
    }
    sql += QStringLiteral(" ORDER BY call_no");
    SelectResult result;
    // A failed select gives nothing rather than an empty list.
    if (LIB_DB_Select(sql, result) != 0)
        return std::nullopt;
    std::vector<CallNoRow> rows;
    rows.reserve(static_cast<size_t>(result.recordCount()));
    for (qsizetype r = 2; r < result.recordCount() + 2; ++r)
        rows.push_back({result.text(r, 0), result.text(r, 1)});
    return rows;
}

bool UpdateCallNoCircType(const CallNoRow& row, const CircTypeUpdate& update,
                          const std::vector<CircTypeSortRow>& sortRows, const QString& separator) {
    QStringList assignments;
    if (update.circType)
        assignments << QStringLiteral("circ_type_code=") +
                           LIB_SQLStr(CircTypeForCallNo(row.callNo, row.clsId, separator, sortRows));
    if (update.grade)
        assignments << QStringLiteral("lend_grd=") + LIB_SQLStr(update.lendGrade);
    // With neither field asked for, nothing is written and the row counts as done.
    if (assignments.isEmpty())
        return true;
    const QString sql = QStringLiteral("UPDATE call_no_lst SET ") + assignments.join(ListSeparator) +
                        QStringLiteral(" WHERE call_no=") + LIB_SQLStr(row.callNo);
    return inTransaction([&] { return LIB_DB_Execute(sql, 0) == 0; });
}

std::optional<QStringList> SelectScopeCallNumbers(const MaxSerialScope& scope) {
    QString sql = QStringLiteral("SELECT call_no FROM call_no_lst WHERE marc_rec_no IN "
                                 "(SELECT marc_rec_no FROM marc WHERE doc_type_code=") +
                  LIB_SQLStr(scope.docType) + QStringLiteral(") AND cls_id=") + LIB_SQLStr(scope.clsId);
    // Prefix and suffix may both apply, as two LIKE conditions.
    if (!scope.prefix.isEmpty())
        sql += QStringLiteral(" AND call_no LIKE ") + LIB_SQLStr(scope.prefix + QLatin1Char('%'));
    if (!scope.suffix.isEmpty())
        sql += QStringLiteral(" AND call_no LIKE ") + LIB_SQLStr(QLatin1Char('%') + scope.suffix);
    SelectResult result;
    if (LIB_DB_Select(sql, result) != 0)
        return std::nullopt;
    QStringList callNos;
    callNos.reserve(result.recordCount());
    for (qsizetype r = 2; r < result.recordCount() + 2; ++r)
        callNos << result.text(r, 0);
    return callNos;
}

std::optional<qsizetype>
RebuildMaxClassSerials(const MaxSerialScope& scope,
                       const std::function<void(const QString&, qsizetype)>& progress) {
    const std::optional<QStringList> callNos = SelectScopeCallNumbers(scope);
    if (!callNos)
        return std::nullopt;
    const std::map<QString, qint64> highest = HighestSerials(*callNos, callNoSeparator());
    const bool replaced = inTransaction([&] {
        // The scope's old rows are deleted and the new ones inserted as one unit. Inside the
        // caller's transaction, a false return leaves the undoing to that caller.
        if (LIB_DB_Execute(QStringLiteral("DELETE FROM max_class_serial WHERE doc_type_code=") +
                               LIB_SQLStr(scope.docType) + QStringLiteral(" AND cls_id=") +
                               LIB_SQLStr(scope.clsId) + QStringLiteral(" AND grp_code=") +
                               LIB_SQLStr(scope.group),
                           0) != 0)
            return false;
        auto left = static_cast<qsizetype>(highest.size());
        for (const auto& [classNo, serial] : highest) {
            // Class numbers come in ascending map order, and the count left falls to 0 at the last
            // one.
            if (progress)
                progress(classNo, --left);
            if (LIB_DB_Execute(QStringLiteral("INSERT INTO max_class_serial(doc_type_code,cls_id,cls_no,"
                                              "max_serial,grp_code) VALUES(") +
                                   QStringList{LIB_SQLStr(scope.docType), LIB_SQLStr(scope.clsId),
                                               LIB_SQLStr(classNo), QString::number(serial),
                                               LIB_SQLStr(scope.group)}
                                       .join(ListSeparator) +
                                   QLatin1Char(')'),
                               0) != 0)
                return false;
        }
        return true;
    });
    // Returns how many class numbers were written, or nothing when the select or any statement
    // failed.
    return replaced ? std::optional<qsizetype>(static_cast<qsizetype>(highest.size())) : std::nullopt;
}
