#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// The circulation type of a call number when no row of circ_type_sort matches it.
inline constexpr auto NoCircType = "00";

// One row of circ_type_sort as cached: `classes` holds prefixes and "low-high" numeric ranges,
// joined by ",".
struct CircTypeSortRow {
    QString clsId{};
    QString circTypeCode;
    QString classes;
};

// The class number of a call number: the part before the first separator, trimmed; the whole
// call number when it holds no separator (or the separator is empty).
QString ClassNumberOfCallNo(const QString& callNo, const QString& separator);

// The circulation type of a call number of scheme clsId. Rows of other schemes are skipped; the
// rest are scanned in order. A range item ("01-05", ends included, compared as numbers) that holds
// the class number decides at once; otherwise the longest prefix item the class number begins with
// decides (the first row wins a tie); without any match the result is NoCircType.
QString CircTypeForCallNo(const QString& callNo, const QString& clsId, const QString& separator,
                          const std::vector<CircTypeSortRow>& rows);
// The same over cache entry 7 and the separator of system parameter 20.
QString CircTypeForCallNo(const QString& callNo, const QString& clsId);
// The rows of cache entry 7.
std::vector<CircTypeSortRow> CachedCircTypeSortRows();

// The serial number of a call number: the run of digits right after the first separator; nothing
// when no digit follows it or the call number has no separator.
std::optional<qint64> SerialOfCallNo(const QString& callNo, const QString& separator);

// The highest serial of one class number, or the call number whose serial the rule cannot read
// (no digit right after the separator, as in a letter-led 025.04/E35, or a serial of 0).
struct ClassSerial {
    qint64 highest = 0;
    QString unreadable{};
};

// The highest serial per class number, over call numbers that have a class number before their
// separator. Serials compare as numbers: TP312/45 beats TP312/7. One call number whose serial cannot
// be read makes the whole class unreadable: its highest number is not known.
std::map<QString, ClassSerial> HighestSerials(const QStringList& callNos, const QString& separator);

// Which call numbers a circulation-type rebuild covers: all, those beginning with a prefix (its
// characters as they stand, no wildcards), or a range (both ends included).
struct CallNoScope {
    enum class Kind { All, Prefix, Range };
    Kind kind = Kind::All;
    QString prefix{};
    QString low{};
    QString high{};
};

struct CallNoRow {
    QString callNo;
    QString clsId{};
};

// The call numbers of the scope in call-number order; nothing when the select fails (gLastErr
// holds why).
std::optional<std::vector<CallNoRow>> SelectCallNumbers(const CallNoScope& scope);

// What a circulation-type rebuild changes in each call number.
struct CircTypeUpdate {
    bool circType = true; // recompute circ_type_code
    bool grade = false;   // set lend_grd to `lendGrade`
    QString lendGrade{};
};

// Updates one call number, in one transaction unless the caller holds one; false (gLastErr set) on
// failure, when the caller rolls back.
// With neither option chosen there is nothing to write and it succeeds.
bool UpdateCallNoCircType(const CallNoRow& row, const CircTypeUpdate& update,
                          const std::vector<CircTypeSortRow>& sortRows, const QString& separator);

// The scope and the changes of a circulation-type rebuild as the operation log names them.
QString DescribedCallNoScope(const CallNoScope& scope, const CircTypeUpdate& update);

// Which call numbers the highest-serial tool reads: those of records of the document type, in the
// scheme, optionally beginning with the prefix and ending with the suffix (as they stand, no
// wildcards). The rows it writes get the group.
struct MaxSerialScope {
    QString docType{};
    QString clsId{};
    QString group{};
    QString prefix{};
    QString suffix{};
};

// The call numbers of the scope; nothing when the select fails.
std::optional<QStringList> SelectScopeCallNumbers(const MaxSerialScope& scope);

// The scope as the operation log names it.
QString DescribedMaxSerialScope(const MaxSerialScope& scope);

// A class number whose highest serial was not recomputed, and why.
struct RefusedClass {
    QString classNo;
    QString reason;
};

struct MaxSerialOutcome {
    qsizetype written = 0;
    std::vector<RefusedClass> refused{};
};

// Computes the highest serials of the scope's class numbers first, then writes the row of each class
// it could compute in one transaction (unless the caller holds one), so that a failure leaves the old
// numbers in place. Only those rows change: the row of a class is updated whatever group it held and
// given the scope's group, its prefix kept; a class without a row gets one. A class whose serials the
// rule cannot read is refused and its row left as it was.
// `progress` (optional) is told each class number with the count of classes left after it.
// Returns what was written and refused, or nothing on failure (gLastErr holds why).
std::optional<MaxSerialOutcome>
RebuildMaxClassSerials(const MaxSerialScope& scope,
                       const std::function<void(const QString&, qsizetype)>& progress = {});
