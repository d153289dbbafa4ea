/*
 * Builds the batch jobs for MARC import and export. PrepareMarcImport reads each given file once
 * up front, sets aside unreadable files and files whose SHA-256 matches one already taken, and
 * turns each record MarcFileReader finds into a row of path, byte offset and length. The row work
 * it returns later reads those bytes again through a shared MarcFileSet, decodes them and hands
 * the record to the store hook, or to the refused hook and the job's tally when the record cannot
 * be used. MarcImportTally wraps the display's hooks so per-file counts follow the run, and
 * MarcExportWork fetches each numbered record and hands it to a writer.
 */
#include "MarcRun.h"

#include "basLibCommon.h"

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>

namespace {

// The columns of an import row.
enum ImportColumn { FileColumn, OffsetColumn, LengthColumn };

// Records the reason as the run's last error and returns false, so a row work can end with `return
// fail(...)` and fail its row.
bool fail(const QString& reason) {
    LIB_RecordRunTimeError(runtimeerr::InvalidCall, reason);
    return false;
}

// The files of an import, each opened once and read at its records' places.
class MarcFileSet {
public:
    // operator[] adds an empty entry the first time a path is seen, so each file is opened on its
    // first row and reused for the rows after it.
    std::optional<QByteArray> read(const BatchRow& row) {
        std::unique_ptr<QFile>& file = m_files[row.value(FileColumn)];
        if (!file) {
            file = std::make_unique<QFile>(row.value(FileColumn));
            if (!file->open(QIODevice::ReadOnly))
                return std::nullopt;
        }
        // A short read, as when the file has shrunk since the rows were prepared, gives nothing
        // rather than part of a record.
        const qint64 length = row.value(LengthColumn).toLongLong();
        if (!file->seek(row.value(OffsetColumn).toLongLong()))
            return std::nullopt;
        QByteArray bytes = file->read(length);
        return bytes.size() == length ? std::optional(bytes) : std::nullopt;
    }

private:
    std::map<QString, std::unique_ptr<QFile>> m_files;
};

// The SHA-256 checksum of the whole file, hexadecimal; nothing when it cannot be read.
std::optional<QString> checksumOf(QFile& file) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Seeks back to the start after hashing, because PrepareMarcImport goes on to read the records
    // from this same open file.
    if (!file.seek(0) || !hash.addData(&file) || !file.seek(0))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

// A record of nothing but control fields describes nothing; stored, it would be an empty record.
bool holdsData(const MarcRecord& record) {
    // A record with no fields at all is refused too, since any_of is false on an empty range.
    return std::any_of(record.fields().begin(), record.fields().end(),
                       [](const MarcField& field) { return !field.isControl(); });
}

// The system's reason is in English; the librarian reads what it means.
QString unreadableReason(const QFile& file) {
    // Checked before the error code, because a missing file also fails to open.
    if (!file.exists())
        return QStringLiteral("文件不存在");
    return file.error() == QFileDevice::OpenError ? QStringLiteral("没有读取权限")
                                                  : QStringLiteral("读取出错");
}

} // namespace

QString MarcRowPlace(const BatchRow& row) {
    // Import rows have three columns and export rows only the record number, so more than two
    // columns means an import, e.g. "a.mrc 第1024字节处".
    if (row.size() > LengthColumn) // an import row
        return QStringLiteral("%1 第%2字节处").arg(row.value(FileColumn), row.value(OffsetColumn));
    return QStringLiteral("记录") + row.value(0);
}

BatchHooks MarcImportTally::hooks(BatchHooks shown) {
    // Progress is passed on untouched; only the two row outcomes are counted, keyed by the row's
    // file path.
    return {.progress = std::move(shown.progress),
            .succeeded =
                [this, next = std::move(shown.succeeded)](const BatchRow& row) {
                    ++m_files[row.value(FileColumn)].succeeded;
                    if (next)
                        next(row);
                },
            .failed =
                [this, next = std::move(shown.failed)](const BatchRow& row, const QString& error) {
                    ++m_files[row.value(FileColumn)].failed;
                    if (next)
                        next(row, error);
                }};
}

void MarcImportTally::refused(const BatchRow& row) {
    // A refused record's row also reaches the succeeded hook, since its work returns true;
    // counts() subtracts it there.
    ++m_files[row.value(FileColumn)].refused;
}

MarcFileCounts MarcImportTally::counts(const QString& path) const {
    const auto found = m_files.find(path);
    if (found == m_files.end())
        return {};
    const Tally& t = found->second;
    // E.g. 10 rows succeeded of which 2 were refused, and 1 failed: done 8, refused 3.
    return {.done = t.succeeded - t.refused, .refused = t.refused + t.failed};
}

MarcImportJob PrepareMarcImport(const QStringList& files, const MarcImportOptions& options, MarcStore store,
                                MarcRefused refused, MarcNoted noted) {
    MarcImportJob job;
    for (const QString& path : files) {
        QFile file(path);
        const std::optional<QString> checksum =
            file.open(QIODevice::ReadOnly) ? checksumOf(file) : std::nullopt;
        if (!checksum) {
            job.unreadable << path + QStringLiteral("：无法读取：") + unreadableReason(file);
            continue;
        }
        // Compared only with files already taken in this call, so of two identical files the one
        // named first is imported.
        const auto same = std::find_if(job.files.begin(), job.files.end(),
                                       [&](const MarcImportFile& f) { return f.checksum == *checksum; });
        if (same != job.files.end()) {
            job.unreadable << path + QStringLiteral("：与") + same->path + QStringLiteral("内容相同，未导入");
            continue;
        }
        // Added before its records are read, so its count grows with each record the reader
        // returns.
        MarcImportFile& imported = job.files.emplace_back(MarcImportFile{path, *checksum, 0});
        MarcFileReader reader(file);
        while (const std::optional<RawMarcRecord> record = reader.next()) {
            job.rows.push_back(
                {path, QString::number(record->offset), QString::number(record->bytes.size())});
            ++imported.records;
        }
    }
    auto fileSet = std::make_shared<MarcFileSet>();
    job.work = [fileSet, options, store = std::move(store), refused = std::move(refused),
                noted = std::move(noted), tally = job.tally](const BatchRow& row) {
        const std::optional<QByteArray> bytes = fileSet->read(row);
        if (!bytes)
            return fail(QStringLiteral("文件无法再次读取"));
        const DecodedMarc decoded = DecodeMarcRecord(*bytes, options.kind, options.encoding);
        QString reason = decoded.error;
        std::optional<MarcRecord> record =
            decoded.ok() ? MarcRecord::fromIso2709(decoded.record, &reason) : std::nullopt;
        if (record && !holdsData(*record)) {
            reason = QStringLiteral("记录没有数据字段");
            record.reset();
        }
        // A refused record ends its row as a success, so the run goes on; the tally and the
        // refused hook are told first.
        if (!record) {
            tally->refused(row);
            refused(row, reason);
            return true;
        }
        // A store refusal fails the row without a reason of its own, leaving whatever the store
        // recorded.
        if (!store(std::move(*record)))
            return false;
        // Reported only once the record is stored.
        if (!decoded.note.isEmpty() && noted)
            noted(row, decoded.note);
        return true;
    };
    return job;
}

BatchRun::RowWork MarcExportWork(MarcFetch fetch, MarcFileWriter& writer, MarcRefused refused) {
    // The writer is held by reference and must outlive the run.
    return [fetch = std::move(fetch), &writer, refused = std::move(refused)](const BatchRow& row) {
        QString reason;
        const std::optional<QByteArray> record = fetch(row.value(0), &reason);
        if (!record) {
            refused(row, reason);
            return true;
        }
        // A write refusal fails the row with its reason, while a record that cannot be fetched
        // only goes to the refused hook.
        return writer.write(*record, &reason) || fail(reason);
    };
}
