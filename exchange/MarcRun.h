#pragma once

#include "BatchRun.h"
#include "MarcExchange.h"
#include "MarcRecord.h"

#include <QStringList>
#include <functional>
#include <memory>

// Imports and exports as batch runs, one record per row: the command line and the windows run the
// same jobs and only show them differently. A record refused for what it holds (broken, not valid in
// its character set, without data) is told to the refused hook and its row ends there, with nothing
// written; only a failing database or file fails the row (the last error tells why). Either way the
// run goes on with the next record.

// A record refused, with the reason.
using MarcRefused = std::function<void(const BatchRow& row, const QString& reason)>;
// Stores one record inside the row's transaction; false when the database refused it.
using MarcStore = std::function<bool(MarcRecord record)>;
// Reads one stored record by its number as UTF-8 ISO 2709; nothing with the reason when it cannot.
using MarcFetch = std::function<std::optional<QByteArray>(const QString& recordNo, QString* reason)>;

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
MarcImportJob PrepareMarcImport(const QStringList& files, const MarcImportOptions& options, MarcStore store,
                                MarcRefused refused);

// Where a row of an import stands: "FILE at byte N"; for an export "record N".
QString MarcRowPlace(const BatchRow& row);

// The work of an export whose rows are record numbers: each record fetched and written to a writer
// the caller finishes after the run.
BatchRun::RowWork MarcExportWork(MarcFetch fetch, MarcFileWriter& writer, MarcRefused refused);
