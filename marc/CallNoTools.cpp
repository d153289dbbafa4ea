/*
 * Call-number helpers. They split a call number at the configured separator into a class number
 * and a serial, and choose a circulation type from circ_type_sort rows. They also select call
 * numbers by scope, update a call number's circulation type and lending grade, and rebuild
 * max_class_serial. RebuildMaxClassSerials chains three of them: SelectScopeCallNumbers reads the
 * call numbers, HighestSerials groups them by class, and the writes then run in one transaction.
 * Shared state is gblnInTrans (whether a transaction is open), gCodeCache for the sort rows, and
 * gLastErr for failure reasons.
 */
#include "CallNoTools.h"

#include "CodeCache.h"
#include "DbCalls.h"
#include "RuntimeEnv.h"
#include "Transaction.h"
#include "basLibCommon.h"

#include <QSet>

namespace {

constexpr QChar RangeMark = QLatin1Char('-');
constexpr QChar ListSeparator = QLatin1Char(',');

// Whether a "low-high" item holds the class number; nothing when the item is not a range.
std::optional<bool> rangeHolds(const QString& item, const QString& classNo) {
    // Only the first dash splits: "01-05" gives low "01" and high "05".
    const qsizetype dash = item.indexOf(RangeMark);
    if (dash < 0)
        return std::nullopt;
    bool lowOk = false;
    bool highOk = false;
    bool classOk = false;
    const double low = item.left(dash).trimmed().toDouble(&lowOk);
    const double high = item.mid(dash + 1).trimmed().toDouble(&highOk);
    const double value = classNo.toDouble(&classOk);
    // An unparsable end or class number makes the range fail to hold, yet the item still counts as
    // a range and is never tried as a prefix. For example, class "3" against "01-05" gives 1 <= 3
    // <= 5, true; class "TP312" does not parse as a number, so false.
    return lowOk && highOk && classOk && low <= value && value <= high;
}

QString callNoSeparator() {
    return LIB_GetSysPara(syspara::CallNoSeparator).toString();
}

// Call numbers that begin with the prefix character for character: "%" and "_" are no wildcards.
QString prefixCondition(const QString& prefix) {
    // The length is counted in code points through toUcs4, not UTF-16 units; prefix "TP3" gives
    // substr(call_no,1,3) compared for equality with "TP3".
    return QStringLiteral("substr(call_no,1,%1)=").arg(prefix.toUcs4().size()) + LIB_SQLStr(prefix);
}

// Runs the work in the caller's transaction, or in one of its own when the caller holds none.
bool inTransaction(const std::function<bool()>& work) {
    // Work inside a caller's transaction runs directly, so the caller's commit or rollback covers
    // it.
    return gblnInTrans ? work() : LIB_DB_InTransaction(work, FailureReport::Silent);
}

} // namespace

QString ClassNumberOfCallNo(const QString& callNo, const QString& separator) {
    // An empty separator is never searched for, so the whole call number is kept; "TP312/45" with
    // "/" gives "TP312".
    const qsizetype at = separator.isEmpty() ? -1 : callNo.indexOf(separator);
    return (at < 0 ? callNo : callNo.left(at)).trimmed();
}

QString CircTypeForCallNo(const QString& callNo, const QString& clsId, const QString& separator,
                          const std::vector<CircTypeSortRow>& rows) {
    const QString classNo = ClassNumberOfCallNo(callNo, separator);
    QString best = QLatin1String(NoCircType);
    qsizetype bestLength = 0;
    for (const CircTypeSortRow& row : rows) {
        if (row.clsId != clsId)
            continue;
        // SkipEmptyParts drops items between doubled commas; an item of blanks trims to length 0
        // and never beats bestLength.
        for (const QString& rawItem : row.classes.split(ListSeparator, Qt::SkipEmptyParts)) {
            const QString item = rawItem.trimmed();
            // The first range that holds returns at once, even when a longer prefix would match
            // later.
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
    for (const SelectRecord& row : cached.records())
        rows.push_back({row.text(u"cls_id"), row.text(u"circ_type_code"), row.text(u"class")});
    return rows;
}

QString CircTypeForCallNo(const QString& callNo, const QString& clsId) {
    // Reads the separator and rebuilds the rows on every call; the four-argument form lets a loop
    // reuse one copy of each.
    return CircTypeForCallNo(callNo, clsId, callNoSeparator(), CachedCircTypeSortRows());
}

std::optional<qint64> SerialOfCallNo(const QString& callNo, const QString& separator) {
    const qsizetype at = separator.isEmpty() ? -1 : callNo.indexOf(separator);
    if (at < 0)
        return std::nullopt;
    qsizetype end = at + separator.size();
    const qsizetype begin = end;
    // Only ASCII digits count: "TP312/45a" gives the run "45" and the serial 45.
    while (end < callNo.size() && callNo.at(end) >= QLatin1Char('0') && callNo.at(end) <= QLatin1Char('9'))
        ++end;
    bool ok = false;
    // An empty run, as in "025.04/E35", and a run too long for qint64 both make toLongLong fail,
    // so the result is nothing.
    const qint64 serial = QStringView(callNo).sliced(begin, end - begin).toLongLong(&ok);
    return ok ? std::optional<qint64>(serial) : std::nullopt;
}

std::map<QString, ClassSerial> HighestSerials(const QStringList& callNos, const QString& separator) {
    std::map<QString, ClassSerial> highest;
    for (const QString& callNo : callNos) {
        // The class number must stand before the separator: "/45" has none.
        if (separator.isEmpty() || callNo.indexOf(separator) < 1)
            continue;
        // operator[] creates the entry even when the serial turns out unreadable, so every class
        // seen gets an entry.
        ClassSerial& best = highest[ClassNumberOfCallNo(callNo, separator)];
        // A missing serial becomes 0, the same as a literal serial of 0, and both mark the class
        // unreadable; only the first such call number is kept as the example.
        const qint64 serial = SerialOfCallNo(callNo, separator).value_or(0);
        if (serial > 0)
            best.highest = std::max(best.highest, serial);
        else if (best.unreadable.isEmpty())
            best.unreadable = callNo;
    }
    return highest;
}

std::optional<std::vector<CallNoRow>> SelectCallNumbers(const CallNoScope& scope) {
    QString sql = QStringLiteral("SELECT call_no,cls_id FROM call_no_lst");
    switch (scope.kind) {
    case CallNoScope::Kind::All:
        break;
    case CallNoScope::Kind::Prefix:
        sql += QStringLiteral(" WHERE ") + prefixCondition(scope.prefix);
        break;
    case CallNoScope::Kind::Range:
        // The bounds are compared as strings by the database, both ends included.
        sql += QStringLiteral(" WHERE call_no>=") + LIB_SQLStr(scope.low) + QStringLiteral(" AND call_no<=") +
               LIB_SQLStr(scope.high);
        break;
    }
    sql += QStringLiteral(" ORDER BY call_no");
    SelectResult result;
    if (!dbSelect(sql, result))
        return std::nullopt;
    // Column positions are looked up once, outside the row loop.
    const int callNoColumn = result.fieldIndex(u"call_no");
    const int clsIdColumn = result.fieldIndex(u"cls_id");
    std::vector<CallNoRow> rows;
    rows.reserve(static_cast<size_t>(result.recordCount()));
    for (const SelectRecord& row : result.records())
        rows.push_back({row.text(callNoColumn), row.text(clsIdColumn)});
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
    // Returns before any transaction is opened or statement sent.
    if (assignments.isEmpty())
        return true;
    const QString sql = QStringLiteral("UPDATE call_no_lst SET ") + assignments.join(ListSeparator) +
                        QStringLiteral(" WHERE call_no=") + LIB_SQLStr(row.callNo);
    return inTransaction([&] { return dbExecute(sql); });
}

QString DescribedCallNoScope(const CallNoScope& scope, const CircTypeUpdate& update) {
    QStringList parts;
    switch (scope.kind) {
    case CallNoScope::Kind::All:
        parts << QStringLiteral("全部");
        break;
    case CallNoScope::Kind::Prefix:
        parts << QStringLiteral("前缀 ") + scope.prefix;
        break;
    case CallNoScope::Kind::Range:
        parts << QStringLiteral("区间 ") + scope.low + QLatin1Char('-') + scope.high;
        break;
    }
    if (update.circType)
        parts << QStringLiteral("修改流通类型");
    if (update.grade)
        parts << QStringLiteral("修改等级 ") + update.lendGrade;
    return parts.join(QLatin1Char(' '));
}

std::optional<QStringList> SelectScopeCallNumbers(const MaxSerialScope& scope) {
    QString sql = QStringLiteral("SELECT call_no FROM call_no_lst WHERE marc_rec_no IN "
                                 "(SELECT marc_rec_no FROM marc WHERE doc_type_code=") +
                  LIB_SQLStr(scope.docType) + QStringLiteral(") AND cls_id=") + LIB_SQLStr(scope.clsId);
    if (!scope.prefix.isEmpty())
        sql += QStringLiteral(" AND ") + prefixCondition(scope.prefix);
    SelectResult result;
    if (!dbSelect(sql, result))
        return std::nullopt;
    const int callNoColumn = result.fieldIndex(u"call_no");
    QStringList callNos;
    callNos.reserve(result.recordCount());
    for (const SelectRecord& row : result.records()) {
        // Filtered here rather than in SQL; an empty suffix matches every call number.
        if (row.textView(callNoColumn).endsWith(scope.suffix))
            callNos << row.text(callNoColumn);
    }
    return callNos;
}

QString DescribedMaxSerialScope(const MaxSerialScope& scope) {
    // The multi-argument arg fills %1 to %3 in one pass, so a "%2" inside a value is not
    // substituted again.
    QString described =
        QStringLiteral("文献类型 %1 分类法 %2 分组 %3").arg(scope.docType, scope.clsId, scope.group);
    if (!scope.prefix.isEmpty())
        described += QStringLiteral(" 前缀 ") + scope.prefix;
    if (!scope.suffix.isEmpty())
        described += QStringLiteral(" 后缀 ") + scope.suffix;
    return described;
}

namespace {

// The class numbers of the document type and scheme that have a row already, whatever its group.
std::optional<QSet<QString>> classesWithRows(const MaxSerialScope& scope) {
    SelectResult rows;
    if (!dbSelect(QStringLiteral("SELECT cls_no FROM max_class_serial WHERE doc_type_code=") +
                      LIB_SQLStr(scope.docType) + QStringLiteral(" AND cls_id=") + LIB_SQLStr(scope.clsId),
                  rows))
        return std::nullopt;
    const int classColumn = rows.fieldIndex(u"cls_no");
    QSet<QString> classes;
    for (const SelectRecord& row : rows.records())
        classes.insert(row.text(classColumn));
    return classes;
}

bool writeClassSerial(const MaxSerialScope& scope, const QString& classNo, qint64 serial, bool hasRow) {
    // hasRow picks UPDATE or INSERT; the UPDATE sets only max_serial and grp_code, so other
    // columns of the row keep their values.
    const QString sql =
        hasRow
            ? QStringLiteral("UPDATE max_class_serial SET max_serial=%1,grp_code=%2 WHERE doc_type_code=%3 "
                             "AND cls_id=%4 AND cls_no=%5")
                  .arg(QString::number(serial), LIB_SQLStr(scope.group), LIB_SQLStr(scope.docType),
                       LIB_SQLStr(scope.clsId), LIB_SQLStr(classNo))
            : QStringLiteral("INSERT INTO max_class_serial(doc_type_code,cls_id,cls_no,max_serial,grp_code) "
                             "VALUES(%1,%2,%3,%4,%5)")
                  .arg(LIB_SQLStr(scope.docType), LIB_SQLStr(scope.clsId), LIB_SQLStr(classNo),
                       QString::number(serial), LIB_SQLStr(scope.group));
    return dbExecute(sql);
}

} // namespace

std::optional<MaxSerialOutcome>
RebuildMaxClassSerials(const MaxSerialScope& scope,
                       const std::function<void(const QString&, qsizetype)>& progress) {
    const std::optional<QStringList> callNos = SelectScopeCallNumbers(scope);
    if (!callNos)
        return std::nullopt;
    // Serials are computed before the transaction, so it holds only the reads of existing rows and
    // the writes.
    const std::map<QString, ClassSerial> highest = HighestSerials(*callNos, callNoSeparator());
    MaxSerialOutcome outcome;
    const bool written = inTransaction([&] {
        // Reset at the start of the work so the counts describe only this run of it.
        outcome = {};
        // Read inside the transaction, so the choice between UPDATE and INSERT matches the rows
        // present when writing.
        const std::optional<QSet<QString>> existing = classesWithRows(scope);
        if (!existing)
            return false;
        // Counts down: with three classes, progress is told 2, 1, then 0.
        auto left = static_cast<qsizetype>(highest.size());
        for (const auto& [classNo, serial] : highest) {
            if (progress)
                progress(classNo, --left);
            if (!serial.unreadable.isEmpty()) {
                outcome.refused.push_back(
                    {classNo,
                     QStringLiteral("索书号 %1 的种次号不以数字开头，最大号未改").arg(serial.unreadable)});
                continue;
            }
            // The first failed write abandons the rest, and the rollback also undoes the rows
            // already written.
            if (!writeClassSerial(scope, classNo, serial.highest, existing->contains(classNo)))
                return false;
            ++outcome.written;
        }
        return true;
    });
    // On failure the partial outcome is discarded and only gLastErr tells why.
    return written ? std::optional(outcome) : std::nullopt;
}
