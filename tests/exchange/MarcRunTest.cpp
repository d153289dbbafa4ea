#include "MarcRun.h"

#include "exchange/MarcTestRecords.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marctest;

namespace {

const QByteArray Sub = QByteArrayLiteral("\x1f");

QByteArray titled(const char* title) {
    return iso2709(Marc21Leader('a'), {{"245", "00" + Sub + "a" + title}});
}

QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(MarcImportRun, StoresEveryGoodRecordAndNamesEveryBadOne) {
    QTemporaryDir dir;
    const QByteArray one = titled("one");
    QByteArray broken = titled("broken");
    broken.replace(12, 5, "00099");
    const QByteArray rejectedByStore = titled("reject me");
    const QByteArray invalid = iso2709(Marc21Leader('a'), {{"245", "00" + Sub + "a\xff"}});
    const QString first = writeFile(dir, "first.mrc", one + broken + rejectedByStore);
    const QString second = writeFile(dir, "second.mrc", invalid + titled("two"));

    QList<QByteArray> stored;
    const MarcStore store = [&](const QByteArray& record, QString* error) {
        if (record.contains("reject")) {
            *error = QStringLiteral("refused by the store");
            return false;
        }
        stored << record;
        return true;
    };
    QStringList refusals;
    qint64 lastPosition = 0;
    qint64 lastTotal = 0;
    const MarcRunCounts counts =
        ImportMarcFiles({first, dir.filePath(QStringLiteral("missing.mrc")), second}, {}, store,
                        {.progress =
                             [&](const MarcRunCounts&, qint64 position, qint64 total) {
                                 EXPECT_GE(position, lastPosition);
                                 lastPosition = position;
                                 lastTotal = total;
                             },
                         .refused = [&](const MarcRefusal& refusal) { refusals << refusal.text(); },
                         .stopRequested = {}});

    EXPECT_EQ(counts.done, 2);
    EXPECT_EQ(counts.refused, 4);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored[0].contains("one"));
    EXPECT_TRUE(stored[1].contains("two"));
    ASSERT_EQ(refusals.size(), 4);
    EXPECT_TRUE(refusals[0].startsWith(first + QStringLiteral(" at byte %1: ").arg(one.size())))
        << refusals[0].toStdString();
    EXPECT_TRUE(refusals[0].contains(QLatin1String("base address")));
    EXPECT_EQ(refusals[1],
              first + QStringLiteral(" at byte %1: refused by the store").arg(one.size() + broken.size()));
    EXPECT_TRUE(refusals[2].contains(QLatin1String("missing.mrc: cannot be read")));
    EXPECT_TRUE(refusals[3].startsWith(second + QStringLiteral(" at byte 0: field 245")))
        << refusals[3].toStdString();
    EXPECT_EQ(lastPosition, lastTotal);
    EXPECT_TRUE(counts.summary().startsWith(QStringLiteral("2 records done, 4 refused, ")));
}

TEST(MarcImportRun, AStopEndsTheRunBetweenRecords) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, "three.mrc", titled("a") + titled("b") + titled("c"));
    int stores = 0;
    const MarcRunCounts counts =
        ImportMarcFiles({path}, {}, [&](const QByteArray&, QString*) { return ++stores > 0; },
                        {.progress = {}, .refused = {}, .stopRequested = [&] { return stores == 2; }});
    EXPECT_EQ(counts.done, 2);
    EXPECT_EQ(stores, 2);
}

TEST(MarcExportRun, WritesWhatItFetchesAndNamesWhatItCannot) {
    QByteArray file;
    QBuffer device(&file);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    MarcFileWriter writer(device, MarcFileFormat::Iso2709);
    const MarcFetch fetch = [](const QString& number, QString* error) -> std::optional<QByteArray> {
        if (number == QLatin1String("0000000002")) {
            *error = QStringLiteral("no data rows");
            return std::nullopt;
        }
        if (number == QLatin1String("0000000003"))
            return QByteArrayLiteral("00010broken");
        return titled(number.toLatin1().constData());
    };
    QStringList refusals;
    const MarcRunCounts counts =
        ExportMarcRecords({QStringLiteral("0000000001"), QStringLiteral("0000000002"),
                           QStringLiteral("0000000003"), QStringLiteral("0000000004")},
                          fetch, writer,
                          {.progress = {},
                           .refused = [&](const MarcRefusal& r) { refusals << r.text(); },
                           .stopRequested = {}});
    EXPECT_EQ(counts.done, 2);
    EXPECT_EQ(counts.refused, 2);
    EXPECT_EQ(file, titled("0000000001") + titled("0000000004"));
    ASSERT_EQ(refusals.size(), 2);
    EXPECT_EQ(refusals[0], QStringLiteral("record 0000000002: no data rows"));
    EXPECT_TRUE(refusals[1].startsWith(QStringLiteral("record 0000000003: "))) << refusals[1].toStdString();
}

} // namespace
