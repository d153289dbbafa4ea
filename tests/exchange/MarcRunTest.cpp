#include "MarcRun.h"

#include "basLibCommon.h"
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

// What each row's work did: true, or the reason it gave.
struct RowResult {
    QString place;
    QString failure; // empty when the row went through
};

std::vector<RowResult> runRows(const std::vector<BatchRow>& rows, const BatchRun::RowWork& work) {
    std::vector<RowResult> results;
    for (const BatchRow& row : rows) {
        gLastErr = {};
        const bool done = work(row);
        results.push_back({MarcRowPlace(row), done ? QString() : gLastErr.description});
    }
    return results;
}

TEST(MarcImportJob, OneRowPerRecordEachStoredOrRefusedWithItsPlace) {
    QTemporaryDir dir;
    const QByteArray one = titled("one");
    QByteArray broken = titled("broken");
    broken.replace(12, 5, "00099");
    const QByteArray rejected = titled("reject me");
    const QByteArray invalid = iso2709(Marc21Leader('a'), {{"245", "00" + Sub + "a\xff"}});
    const QString first = writeFile(dir, "first.mrc", one + broken + rejected);
    const QString second = writeFile(dir, "second.mrc", invalid + titled("two"));

    QList<QByteArray> stored;
    const MarcStore store = [&](const QByteArray& record) {
        if (record.contains("reject")) {
            LIB_RecordRunTimeError(runtimeerr::InvalidCall, QStringLiteral("refused by the store"));
            return false;
        }
        stored << record;
        return true;
    };
    const MarcImportJob job =
        PrepareMarcImport({first, dir.filePath(QStringLiteral("missing.mrc")), second}, {}, store);
    ASSERT_EQ(job.unreadable.size(), 1);
    EXPECT_TRUE(job.unreadable[0].contains(QLatin1String("missing.mrc: cannot be read")));

    const std::vector<RowResult> results = runRows(job.rows, job.work);
    const qsizetype brokenAt = one.size();
    const qsizetype rejectedAt = brokenAt + broken.size();
    const std::vector<std::pair<QString, const char*>> expected = {
        {first + QStringLiteral(" at byte 0"), ""},
        {first + QStringLiteral(" at byte %1").arg(brokenAt), "base address"},
        {first + QStringLiteral(" at byte %1").arg(rejectedAt), "refused by the store"},
        {second + QStringLiteral(" at byte 0"), "field 245 holds bytes that are not valid UTF-8"},
        {second + QStringLiteral(" at byte %1").arg(invalid.size()), ""},
    };
    ASSERT_EQ(results.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(results[i].place, expected[i].first);
        EXPECT_EQ(results[i].failure.isEmpty(), *expected[i].second == '\0') << i;
        EXPECT_TRUE(results[i].failure.contains(QLatin1String(expected[i].second)))
            << results[i].failure.toStdString();
    }
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored[0].contains("one"));
    EXPECT_TRUE(stored[1].contains("two"));
}

TEST(MarcExportWork, WritesWhatItFetchesAndRefusesWhatItCannot) {
    QByteArray file;
    QBuffer device(&file);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    MarcFileWriter writer(device, MarcFileFormat::Iso2709);
    const MarcFetch fetch = [](const QString& number) -> std::optional<QByteArray> {
        if (number == QLatin1String("0000000002")) {
            LIB_RecordRunTimeError(runtimeerr::InvalidCall, QStringLiteral("no data rows"));
            return std::nullopt;
        }
        if (number == QLatin1String("0000000003"))
            return QByteArrayLiteral("00010broken");
        return titled(number.toLatin1().constData());
    };
    const std::vector<BatchRow> rows = {{QStringLiteral("0000000001")},
                                        {QStringLiteral("0000000002")},
                                        {QStringLiteral("0000000003")},
                                        {QStringLiteral("0000000004")}};
    const std::vector<RowResult> results = runRows(rows, MarcExportWork(fetch, writer));
    ASSERT_EQ(results.size(), 4U);
    EXPECT_EQ(results[1].place, QStringLiteral("record 0000000002"));
    EXPECT_EQ(results[1].failure, QStringLiteral("no data rows"));
    EXPECT_TRUE(results[2].failure.contains(QLatin1String("too short"))) << results[2].failure.toStdString();
    EXPECT_TRUE(results[0].failure.isEmpty() && results[3].failure.isEmpty());
    EXPECT_EQ(file, titled("0000000001") + titled("0000000004"));
}

} // namespace
