#pragma once

#include "BatchRun.h"
#include "IndexRebuild.h"
#include "MarcRun.h"
#include "MarcStore.h"

#include <QStringList>
#include <optional>

// Where the import and export runs meet the catalogue: records are stored through the save routine
// and read through the read routine of their family.

// "bib", "authority" or "order"; nothing for another name.
std::optional<MarcFamily> MarcFamilyFromName(QStringView name);

// The records of the scope in ascending number order as the rows of a run: the record number and
// its marc_type ("C" or "U"); nothing when the select fails (gLastErr tells why).
std::optional<std::vector<BatchRow>> SelectMarcRecordRows(const RebuildScope& scope);
MarcKind MarcKindOfRow(const BatchRow& row);

// The header a new record is stored with: its MARC kind, the document type given, the language
// and country the record codes (MARC 21 008/35-37 and 008/15-17; CNMARC 101 $a and 102 $a), in use,
// catalogued on `today` (yyyy-MM-dd) by the session's operator.
QStringList ImportedMarcHeader(MarcFamily family, MarcKind kind, const MarcRecord& record,
                               const QString& docType, const QString& today);

// Stores each record as a new record of the family through the save routine, dated with the
// server's date when the store is made.
MarcStore CatalogueStore(MarcFamily family, MarcKind kind, const QString& docType);
// Reads each record through the read routine, as UTF-8 ISO 2709 with its lengths computed again.
MarcFetch CatalogueFetch(MarcFamily family);

// An earlier import that stored records of a file with the same checksum: the latest one, when it
// ran ("yyyy-MM-dd hh:mm:ss") and how many records it stored.
struct EarlierMarcImport {
    QString path; // the file about to be imported
    QString when;
    QString done;
};
// The files imported before, found by their checksums in the operation log; nothing when the log
// cannot be read (gLastErr tells why).
std::optional<std::vector<EarlierMarcImport>>
FindEarlierMarcImports(const std::vector<MarcImportFile>& files);

// The operation-log rows of an import: one per file, its name and checksum as the selection (so that
// the same file is known again), its records stored and refused.
void WriteMarcImportLog(const std::vector<MarcImportFile>& files, const MarcImportTally& tally);

// What an export chose, as the operation log shows it: "书目MARC 全部 记录号 1-3 ISO 2709".
QString MarcExportScope(const RebuildScope& scope, MarcFileFormat format);
// The operation-log row of an export: what it chose and the file it wrote, its records written and
// refused.
void WriteMarcExportLog(const QString& scope, const QString& path, qint64 done, qint64 refused);
