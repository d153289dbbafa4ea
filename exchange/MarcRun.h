#pragma once

#include "MarcExchange.h"

#include <QStringList>
#include <functional>

// A run of an import or an export, record by record. It knows nothing of the database: the caller
// gives the routine that stores a record or fetches one, so the command line and the windows share
// the run and only show it differently.

// A record the run could not take, and why.
struct MarcRefusal {
    QString where; // "FILE at byte N" or "record N"
    QString reason;
    QString text() const { return where + QStringLiteral(": ") + reason; }
};

struct MarcRunCounts {
    qint64 done = 0;
    qint64 refused = 0;
    double seconds = 0;
    // "N records done, M refused, S s, R records a second"
    QString summary() const;
};

struct MarcRunCallbacks {
    // After every record; `position` and `total` measure the run (bytes of the files, or records).
    std::function<void(const MarcRunCounts&, qint64 position, qint64 total)> progress;
    std::function<void(const MarcRefusal&)> refused;
    // Asked between records: true ends the run there.
    std::function<bool()> stopRequested;
};

// Stores one record (UTF-8 ISO 2709); false with the reason when it was not stored (nothing of it
// may remain then).
using MarcStore = std::function<bool(const QByteArray& record, QString* error)>;

struct MarcImportOptions {
    MarcKind kind = MarcKind::Usmarc;
    std::optional<MarcEncoding> encoding{}; // the records' own declaration when not given
};

// Reads the files in order, decodes each record and stores it. A file that cannot be opened is
// reported as refused (with no byte position) and the run goes on with the next.
MarcRunCounts ImportMarcFiles(const QStringList& files, const MarcImportOptions& options,
                              const MarcStore& store, const MarcRunCallbacks& callbacks = {});

// Reads one stored record by its number as UTF-8 ISO 2709; nothing with the reason when it cannot.
using MarcFetch = std::function<std::optional<QByteArray>(const QString& recordNo, QString* error)>;

// Fetches the records in order and writes each; the caller finishes the writer.
MarcRunCounts ExportMarcRecords(const QStringList& recordNos, const MarcFetch& fetch, MarcFileWriter& writer,
                                const MarcRunCallbacks& callbacks = {});
