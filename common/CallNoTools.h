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

// The highest serial per class number, over call numbers that have a class number before their
// separator. Serials compare as numbers: TP312/45 beats TP312/7. A class whose call numbers carry
// no serial gets 0.
std::map<QString, qint64> HighestSerials(const QStringList& callNos, const QString& separator);

// Which call numbers a circulation-type rebuild covers: all, those beginning with a prefix, or a
// range (both ends included).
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

// Which max_class_serial rows the highest-serial tool replaces, and which call numbers it reads:
// those of records of the document type, in the scheme, optionally beginning with the prefix and
// ending with the suffix.
struct MaxSerialScope {
    QString docType{};
    QString clsId{};
    QString group{};
    QString prefix{};
    QString suffix{};
};

// The call numbers of the scope; nothing when the select fails.
std::optional<QStringList> SelectScopeCallNumbers(const MaxSerialScope& scope);

// Computes the highest serials of the scope first, then replaces the scope's rows of
// max_class_serial in one transaction (unless the caller holds one), so that a failure leaves the
// old numbers in place.
// `progress` (optional) is told each class number with the count of classes left after it.
// Returns the number of class numbers written, or nothing on failure (gLastErr holds why).
std::optional<qsizetype>
RebuildMaxClassSerials(const MaxSerialScope& scope,
                       const std::function<void(const QString&, qsizetype)>& progress = {});
