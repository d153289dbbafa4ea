#pragma once

#include "BatchRun.h"
#include "MarcExchange.h"

#include <QStringList>
#include <functional>
#include <memory>

// Imports and exports as batch runs, one record per row: the command line and the windows run the
// same jobs and only show them differently. A record that cannot be taken fails its row with the
// reason in the last error (gLastErr); the run goes on with the next.

// Stores one record (UTF-8 ISO 2709) inside the row's transaction; false when it was not stored,
// with the reason in the last error.
using MarcStore = std::function<bool(const QByteArray& record)>;
// Reads one stored record by its number as UTF-8 ISO 2709; nothing when it cannot, with the reason
// in the last error.
using MarcFetch = std::function<std::optional<QByteArray>(const QString& recordNo)>;

struct MarcImportOptions {
    MarcKind kind = MarcKind::USMARC;
    std::optional<MarcEncoding> encoding{}; // the records' own declaration when not given
};

// An import: one row per record of the files (file, byte offset, length), found by reading the files
// through once; the work decodes the record and stores it.
struct MarcImportJob {
    std::vector<BatchRow> rows;
    BatchRun::RowWork work;
    QStringList unreadable; // "FILE: reason" for files that could not be read
};
MarcImportJob PrepareMarcImport(const QStringList& files, const MarcImportOptions& options, MarcStore store);

// Where a row of an import stands: "FILE at byte N"; for an export "record N".
QString MarcRowPlace(const BatchRow& row);

// The work of an export whose rows are record numbers: each record fetched and written to a writer
// the caller finishes after the run.
BatchRun::RowWork MarcExportWork(MarcFetch fetch, MarcFileWriter& writer);
