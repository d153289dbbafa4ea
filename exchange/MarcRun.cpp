#include "MarcRun.h"

#include "basLibCommon.h"

#include <QFile>
#include <map>

namespace {

// The columns of an import row.
enum ImportColumn { FileColumn, OffsetColumn, LengthColumn };

bool fail(const QString& reason) {
    LIB_RecordRunTimeError(runtimeerr::InvalidCall, reason);
    return false;
}

// The files of an import, each opened once and read at its records' places.
class MarcFileSet {
public:
    std::optional<QByteArray> read(const BatchRow& row) {
        std::unique_ptr<QFile>& file = m_files[row.value(FileColumn)];
        if (!file) {
            file = std::make_unique<QFile>(row.value(FileColumn));
            if (!file->open(QIODevice::ReadOnly))
                return std::nullopt;
        }
        const qint64 length = row.value(LengthColumn).toLongLong();
        if (!file->seek(row.value(OffsetColumn).toLongLong()))
            return std::nullopt;
        QByteArray bytes = file->read(length);
        return bytes.size() == length ? std::optional(bytes) : std::nullopt;
    }

private:
    std::map<QString, std::unique_ptr<QFile>> m_files;
};

} // namespace

QString MarcRowPlace(const BatchRow& row) {
    if (row.size() > LengthColumn) // an import row
        return QStringLiteral("%1 at byte %2").arg(row.value(FileColumn), row.value(OffsetColumn));
    return QStringLiteral("record ") + row.value(0);
}

MarcImportJob PrepareMarcImport(const QStringList& files, const MarcImportOptions& options, MarcStore store,
                                MarcRefused refused) {
    MarcImportJob job;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            job.unreadable << path + QStringLiteral(": cannot be read: ") + file.errorString();
            continue;
        }
        MarcFileReader reader(file);
        while (const std::optional<RawMarcRecord> record = reader.next())
            job.rows.push_back(
                {path, QString::number(record->offset), QString::number(record->bytes.size())});
    }
    auto fileSet = std::make_shared<MarcFileSet>();
    job.work = [fileSet, options, store = std::move(store),
                refused = std::move(refused)](const BatchRow& row) {
        const std::optional<QByteArray> bytes = fileSet->read(row);
        if (!bytes)
            return fail(QStringLiteral("the file cannot be read again"));
        const DecodedMarc decoded = DecodeMarcRecord(*bytes, options.kind, options.encoding);
        QString reason = decoded.error;
        std::optional<MarcRecord> record =
            decoded.ok() ? MarcRecord::fromIso2709(decoded.record, &reason) : std::nullopt;
        if (!record) {
            refused(row, reason);
            return true;
        }
        return store(std::move(*record));
    };
    return job;
}

BatchRun::RowWork MarcExportWork(MarcFetch fetch, MarcFileWriter& writer, MarcRefused refused) {
    return [fetch = std::move(fetch), &writer, refused = std::move(refused)](const BatchRow& row) {
        QString reason;
        const std::optional<QByteArray> record = fetch(row.value(0), &reason);
        if (!record) {
            refused(row, reason);
            return true;
        }
        return writer.write(*record, &reason) || fail(reason);
    };
}
