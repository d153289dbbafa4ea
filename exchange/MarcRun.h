#pragma once

#include "BatchRun.h"
#include "MarcExchange.h"
#include "MarcRecord.h"

#include <QStringList>
#include <functional>
#include <map>
#include <memory>

// Imports and exports as batch runs, one record per row: the command line and the windows run the
// same jobs and only show them differently. A record refused for what it holds (broken, not valid in
// its character set, without a field of data) is told to the refused hook and its row ends there,
// with nothing written; only a failing database or file fails the row (the last error tells why).
// Either way the run goes on with the next record.

// A record refused, with the reason.
using MarcRefused = std::function<void(const BatchRow& row, const QString& reason)>;
// A record stored although its bytes were read in another character set than it declares, with the
// note saying so.
using MarcNoted = std::function<void(const BatchRow& row, const QString& note)>;
// Stores one record inside the row's transaction; false when the database refused it.
using MarcStore = std::function<bool(MarcRecord record)>;
// Reads one stored record by its number as UTF-8 ISO 2709; nothing with the reason when it cannot.
using MarcFetch = std::function<std::optional<QByteArray>(const QString& recordNo, QString* reason)>;

struct MarcImportOptions {
    MarcKind kind = MarcKind::USMARC;
    std::optional<MarcEncoding> encoding{}; // the records' own declaration when not given
};

// A file of an import with the SHA-256 checksum of its bytes (hexadecimal), which tells the same
// file again under any name.
struct MarcImportFile {
    QString path;
    QString checksum;
    qsizetype records = 0;
};

// What an import did with each of its files: records stored, and refused or failed.
struct MarcFileCounts {
    qint64 done = 0;
    qint64 refused = 0;
    qint64 total() const { return done + refused; }
};

// Counts the records of an import per file as the run goes.
class MarcImportTally {
public:
    // The hooks that count, each calling the shown hook of the same kind afterwards.
    BatchHooks hooks(BatchHooks shown);
    // A record refused for what it holds; its row still succeeds in the run.
    void refused(const BatchRow& row);
    MarcFileCounts counts(const QString& path) const;

private:
    struct Tally {
        qint64 succeeded = 0;
        qint64 refused = 0;
        qint64 failed = 0;
    };
    std::map<QString, Tally> m_files;
};

// An import: one row per record of the files (file, byte offset, length), found by reading the files
// through once; the work decodes the record and stores it.
struct MarcImportJob {
    std::vector<BatchRow> rows;
    BatchRun::RowWork work;
    QStringList unreadable;            // "FILE: reason" for files that could not be read or are given twice
    std::vector<MarcImportFile> files; // the files read, in the order given
    std::shared_ptr<MarcImportTally> tally = std::make_shared<MarcImportTally>();
};
MarcImportJob PrepareMarcImport(const QStringList& files, const MarcImportOptions& options, MarcStore store,
                                MarcRefused refused, MarcNoted noted = {});

// Where a row of an import stands: "FILE at byte N"; for an export "record N".
QString MarcRowPlace(const BatchRow& row);

// The work of an export whose rows are record numbers: each record fetched and written to a writer
// the caller finishes after the run.
BatchRun::RowWork MarcExportWork(MarcFetch fetch, MarcFileWriter& writer, MarcRefused refused);
