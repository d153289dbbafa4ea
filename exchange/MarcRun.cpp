#include "MarcRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr double MillisecondsPerSecond = 1000.0;

class RunClock {
public:
    RunClock() { m_timer.start(); }
    void stamp(MarcRunCounts& counts) const {
        counts.seconds = static_cast<double>(m_timer.elapsed()) / MillisecondsPerSecond;
    }

private:
    QElapsedTimer m_timer;
};

bool stopRequested(const MarcRunCallbacks& callbacks) {
    return callbacks.stopRequested && callbacks.stopRequested();
}

void refuse(MarcRunCounts& counts, const MarcRunCallbacks& callbacks, MarcRefusal refusal) {
    ++counts.refused;
    if (callbacks.refused)
        callbacks.refused(refusal);
}

qint64 totalSize(const QStringList& files) {
    qint64 total = 0;
    for (const QString& file : files)
        total += QFileInfo(file).size();
    return total;
}

} // namespace

QString MarcRunCounts::summary() const {
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    return QStringLiteral("%1 records done, %2 refused, %3 s, %4 records a second")
        .arg(done)
        .arg(refused)
        .arg(seconds, 0, 'f', 1)
        .arg(rate, 0, 'f', 1);
}

MarcRunCounts ImportMarcFiles(const QStringList& files, const MarcImportOptions& options,
                              const MarcStore& store, const MarcRunCallbacks& callbacks) {
    const RunClock clock;
    MarcRunCounts counts;
    const qint64 total = totalSize(files);
    qint64 finishedFiles = 0;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            refuse(counts, callbacks, {path, QStringLiteral("cannot be read: ") + file.errorString()});
            continue;
        }
        MarcFileReader reader(file);
        while (!stopRequested(callbacks)) {
            const std::optional<RawMarcRecord> raw = reader.next();
            if (!raw)
                break;
            const QString where = QStringLiteral("%1 at byte %2").arg(path).arg(raw->offset);
            const DecodedMarc decoded = DecodeMarcRecord(raw->bytes, options.kind, options.encoding);
            QString error = decoded.error;
            if (decoded.ok() && store(decoded.record, &error))
                ++counts.done;
            else
                refuse(counts, callbacks, {where, error});
            clock.stamp(counts);
            if (callbacks.progress)
                callbacks.progress(counts, finishedFiles + raw->offset + raw->bytes.size(), total);
        }
        finishedFiles += file.size();
    }
    clock.stamp(counts);
    return counts;
}

MarcRunCounts ExportMarcRecords(const QStringList& recordNos, const MarcFetch& fetch, MarcFileWriter& writer,
                                const MarcRunCallbacks& callbacks) {
    const RunClock clock;
    MarcRunCounts counts;
    qint64 position = 0;
    for (const QString& recordNo : recordNos) {
        if (stopRequested(callbacks))
            break;
        QString error;
        const std::optional<QByteArray> record = fetch(recordNo, &error);
        if (record && writer.write(*record, &error))
            ++counts.done;
        else
            refuse(counts, callbacks, {QStringLiteral("record ") + recordNo, error});
        clock.stamp(counts);
        if (callbacks.progress)
            callbacks.progress(counts, ++position, recordNos.size());
    }
    clock.stamp(counts);
    return counts;
}
