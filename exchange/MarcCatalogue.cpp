/*
 * Connects the MARC import and export runs to the catalogue: it builds the header an imported
 * record is saved with, wraps a family's save and read routines as the store and fetch callables a
 * run calls per record, and writes and searches the operation-log rows of runs. An import row ends
 * with ChecksumMark and the file's checksum, and FindEarlierMarcImports finds earlier imports by
 * matching that ending with LIKE, so both sides rely on the mark and on the checksum staying last.
 */
#include "MarcCatalogue.h"

#include "DbCalls.h"
#include "OperLog.h"
#include "basLibCommon.h"

#include <QDir>
#include <utility>

namespace {

// The in-use, shown-in-OPAC and full-level columns of the header; every imported record gets these
// values.
constexpr auto InUse = "1";
constexpr auto ShownInOpac = "1";
constexpr auto FullLevel = "1";
constexpr qsizetype DateLength = 10; // yyyy-MM-dd of the server's date and time
// MARC 21 008: the place of publication and the language.
constexpr qsizetype Marc21CountryAt = 15;
constexpr qsizetype Marc21LanguageAt = 35;
constexpr qsizetype CodeLength = 3;
constexpr qsizetype LogTextRoom = 255; // log_detl.data1
// Put between the path and the checksum in an import row and searched for after a leading
// wildcard, so the checksum must stay the last thing in the text.
const QString ChecksumMark = QStringLiteral(" SHA-256:");

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

// Every kind other than CNMARC is written as "U".
QString marcType(MarcKind kind) {
    return kind == MarcKind::CNMARC ? QStringLiteral("C") : QStringLiteral("U");
}

// Empty when the record has no such field; spaces around the subfield are dropped.
QString subfieldA(const MarcRecord& record, QStringView tag) {
    const MarcField* field = record.field(tag);
    return field ? field->subfield(QLatin1Char('a')).toString().trimmed() : QString();
}

// An 008 shorter than at + 3 gives a shorter or empty code, since mid clamps to the data.
QString fixedCode(const MarcRecord& record, qsizetype at) {
    const MarcField* field = record.field(u"008");
    return field ? field->data().mid(at, CodeLength).trimmed() : QString();
}

// The path shortened at its front when it and the text around it would not fit the log column.
QString fittedPath(const QString& before, const QString& path, const QString& after) {
    // Example: with before empty and after 73 characters, room is 182, and a 200-character path
    // becomes "…" and its last 181 characters.
    const qsizetype room = LogTextRoom - before.size() - after.size();
    const QString native = QDir::toNativeSeparators(path);
    return before + (native.size() <= room ? native : QStringLiteral("…") + native.right(room - 1)) + after;
}

} // namespace

std::optional<MarcFamily> MarcFamilyFromName(QStringView name) {
    if (name == QLatin1String("bib"))
        return MarcFamily::Bibliographic;
    if (name == QLatin1String("authority"))
        return MarcFamily::Authority;
    if (name == QLatin1String("order"))
        return MarcFamily::Order;
    return std::nullopt;
}

std::optional<std::vector<BatchRow>> SelectMarcRecordRows(const RebuildScope& scope) {
    const std::optional<std::vector<RebuildRecord>> records = SelectRebuildRecords(scope);
    if (!records)
        return std::nullopt;
    std::vector<BatchRow> rows;
    rows.reserve(records->size());
    for (const RebuildRecord& record : *records)
        rows.push_back({record.number, marcType(record.kind)});
    return rows;
}

MarcKind MarcKindOfRow(const BatchRow& row) {
    return marcKindOfType(row.value(1));
}

QStringList ImportedMarcHeader(MarcFamily family, MarcKind kind, const MarcRecord& record,
                               const QString& docType, const QString& today) {
    const bool cnmarc = kind == MarcKind::CNMARC;
    // CNMARC takes the first three characters of 101 $a, MARC 21 those of 008/35-37, upper-cased:
    // a 101 $a of "chieng" gives "CHI".
    const QString language =
        (cnmarc ? subfieldA(record, u"101") : fixedCode(record, Marc21LanguageAt)).left(CodeLength).toUpper();
    const QString country =
        (cnmarc ? subfieldA(record, u"102") : fixedCode(record, Marc21CountryAt)).left(CodeLength).toUpper();
    const QStringList all = {marcType(kind),  docType, language,   country, latin(InUse),
                             gstrOperNo,      today,   gstrOperNo, today,   latin(ShownInOpac),
                             latin(FullLevel)};
    // A family whose header has fewer columns keeps only the leading ones, so this list must
    // follow the column order.
    return all.mid(0, marcHeaderColumns(family).size());
}

MarcStore CatalogueStore(MarcFamily family, MarcKind kind, const QString& docType) {
    // Read once when the store is made, so every record of the run gets the same date.
    const QString today = LIB_GetServerDate().left(DateLength);
    return [=](MarcRecord record) {
        QStringList header = ImportedMarcHeader(family, kind, record, docType, today);
        return SaveMarcRecord(family,
                              {.number = {}, .header = std::move(header), .record = std::move(record)})
            .has_value();
    };
}

MarcFetch CatalogueFetch(MarcFamily family) {
    // reason is written on each failure without a null check, so callers must pass one.
    return [=](const QString& number, QString* reason) -> std::optional<QByteArray> {
        const std::optional<StoredMarc> stored = ReadMarcRecord(family, number, sessionMarcReadMode());
        if (!stored) {
            *reason = std::exchange(gLastErr, {}).description;
            return std::nullopt;
        }
        if (stored->text.isEmpty()) {
            *reason = QStringLiteral("记录没有数据");
            return std::nullopt;
        }
        const std::optional<MarcRecord> record = MarcRecord::fromText(stored->text, reason);
        if (!record)
            return std::nullopt;
        // A record that parses but cannot be written out is refused with the problem as its
        // reason.
        if (const std::optional<QString> problem = record->problemWriting()) {
            *reason = *problem;
            return std::nullopt;
        }
        return record->toIso2709();
    };
}

std::optional<std::vector<EarlierMarcImport>>
FindEarlierMarcImports(const std::vector<MarcImportFile>& files) {
    std::vector<EarlierMarcImport> earlier;
    for (const MarcImportFile& file : files) {
        SelectResult rows;
        // Newest first, so rows.first() is the latest import; rows whose data2 is '0', imports
        // that stored nothing, are left out; a failing select ends the whole search with nothing.
        if (!dbSelect(QStringLiteral("SELECT log_date, log_time, data2 FROM log_detl WHERE log_type = %1 AND "
                                     "data1 LIKE %2 AND data2 <> '0' ORDER BY log_date DESC, log_time DESC")
                          .arg(LIB_SQLStr(QLatin1String(joblog::MarcImport)),
                               LIB_SQLStr(QLatin1Char('%') + ChecksumMark + file.checksum)),
                      rows))
            return std::nullopt;
        // A file with no earlier import adds no entry, so the result can be shorter than files.
        if (const std::optional<SelectRecord> latest = rows.first())
            earlier.push_back({file.path,
                               latest->text(u"log_date") + QLatin1Char(' ') + latest->text(u"log_time"),
                               latest->text(u"data2")});
    }
    return earlier;
}

void WriteMarcImportLog(const std::vector<MarcImportFile>& files, const MarcImportTally& tally) {
    for (const MarcImportFile& file : files) {
        const MarcFileCounts counts = tally.counts(file.path);
        // Shortening at the front of the path keeps the mark and checksum at the end for the later
        // search.
        LIB_WriteJobLog(joblog::MarcImport, fittedPath({}, file.path, ChecksumMark + file.checksum),
                        counts.done, counts.refused);
    }
}

QString MarcExportScope(const RebuildScope& scope, MarcFileFormat format) {
    // No kind in the scope means every kind; the range reads "全部" only when both ends are empty.
    const QString kind = !scope.kind                       ? QStringLiteral("全部")
                         : *scope.kind == MarcKind::CNMARC ? QStringLiteral("CNMARC")
                                                           : QStringLiteral("USMARC");
    const QString records = scope.from.isEmpty() && scope.to.isEmpty()
                                ? QStringLiteral("全部")
                                : QStringLiteral("记录号 %1-%2").arg(scope.from, scope.to);
    const QString formatName =
        format == MarcFileFormat::Iso2709 ? QStringLiteral("ISO 2709") : QStringLiteral("MARCXML");
    return QStringList{QString::fromUtf8(marcFamily(scope.family).caption), kind, records, formatName}.join(
        QLatin1Char(' '));
}

void WriteMarcExportLog(const QString& scope, const QString& path, qint64 done, qint64 refused) {
    // When the text is too long, the front of the path gives way, not the scope before the arrow.
    LIB_WriteJobLog(joblog::MarcExport, fittedPath(scope + QStringLiteral(" → "), path, {}), done, refused);
}
