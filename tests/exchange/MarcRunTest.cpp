/*
 * Checks the MARC batch import and export work one row at a time. RowRecorder drives a row-work
 * function the way a batch run would: it clears the global error and the hook captures before each
 * row, then collects the row's place, refusal reason, failure description and note. The import
 * test writes three files to a temporary folder and prepares a job over them plus a missing path.
 * It checks which files are rejected, the checksum and record counts of each file, every row's
 * outcome, and the titles that reach the store. The export test passes a fetch function through
 * MarcExportWork to a writer on a buffer and checks the bytes written.
 */
#include "MarcRun.h"

#include "basLibCommon.h"
#include "exchange/MarcTestRecords.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marctest;

namespace {

// The ISO 2709 subfield delimiter byte.
const QByteArray Sub = QByteArrayLiteral("\x1f");

// A UTF-8 MARC 21 record holding only field 245, with $a set to the title.
QByteArray titled(const char* title) {
    return iso2709(Marc21Leader('a'), {{"245", "00" + Sub + "a" + title}});
}

// What each row's work did: went through (with a note), was refused (with the reason) or failed
// (with the last error).
struct RowResult {
    // MarcRowPlace's text for the row: a file path plus byte offset for imports, or a record
    // number for exports, as the expected values below show.
    QString place;
    // Empty unless the refused hook fired for this row.
    QString refused;
    // gLastErr's description, taken only when the work returned false.
    QString failed;
    QString noted;
};

// Runs the rows' work as a batch run would, with the refused hook given to the job.
class RowRecorder {
public:
    // The hooks capture this, so the recorder must outlive any job or work holding them. Only the
    // last call for each row is kept.
    MarcRefused refusedHook() {
        return [this](const BatchRow&, const QString& reason) { m_reason = reason; };
    }
    MarcNoted notedHook() {
        return [this](const BatchRow&, const QString& note) { m_note = note; };
    }
    // Rows run in order. A row counts as failed only when work returns false, whatever the hooks
    // recorded.
    std::vector<RowResult> run(const std::vector<BatchRow>& rows, const BatchRun::RowWork& work) {
        std::vector<RowResult> results;
        for (const BatchRow& row : rows) {
            // Clearing the global error before each row keeps an earlier row's description out of
            // this row's failed text.
            gLastErr = {};
            m_reason.clear();
            m_note.clear();
            const bool done = work(row);
            results.push_back({MarcRowPlace(row), m_reason, done ? QString() : gLastErr.description, m_note});
        }
        return results;
    }

private:
    QString m_reason;
    QString m_note;
};

TEST(MarcImportJob, OneRowPerRecordEachStoredOrRefusedWithItsPlace) {
    QTemporaryDir dir;
    const QByteArray one = titled("one");
    QByteArray broken = titled("broken");
    // Leader positions 12-16 (the base address of data) are overwritten with 99, so this record is
    // refused over its data base address.
    broken.replace(12, 5, "00099");
    const QByteArray rejected = titled("reject me");
    // A 0xff byte in 245 is not valid UTF-8 under the 'a' leader.
    const QByteArray invalid = iso2709(Marc21Leader('a'), {{"245", "00" + Sub + "a\xff"}});
    // A record with no fields and one with only 00x control fields are both refused as having no
    // data fields.
    const QByteArray noFields = iso2709(Marc21Leader('a'), {});
    const QByteArray onlyControl = iso2709(Marc21Leader('a'), {{"001", "ocm9"}, {"005", "20240910"}});
    // A blank leader position 9 declares MARC-8 while the bytes are UTF-8. The job reads the
    // record as UTF-8 and reports a note instead of refusing it.
    const QByteArray misdeclared = iso2709(Marc21Leader(' '), {{"245", "00" + Sub + "a" + utf8("Müller")}});
    const QString first = writeFile(dir, "first.mrc", one + broken + rejected);
    const QString second =
        writeFile(dir, "second.mrc", invalid + titled("two") + noFields + onlyControl + misdeclared);
    // Same bytes as the first file, so it is listed as unreadable, being a duplicate of first, and
    // adds no rows.
    const QString again = writeFile(dir, "again.mrc", one + broken + rejected);

    QStringList stored;
    // Stores every record except those whose 245 $a contains "reject". Those record a runtime
    // error and return false, so the row shows as failed with that description.
    const MarcStore store = [&](const MarcRecord& record) {
        const QString title = record.field(u"245")->subfield(QLatin1Char('a')).toString();
        if (title.contains(QLatin1String("reject"))) {
            LIB_RecordRunTimeError(runtimeerr::InvalidCall, QStringLiteral("refused by the database"));
            return false;
        }
        stored << title;
        return true;
    };
    RowRecorder recorder;
    // The missing path sits between the readable files. It and the duplicate end up in unreadable
    // in that order, and only first and second give files and rows.
    const MarcImportJob job =
        PrepareMarcImport({first, dir.filePath(QStringLiteral("missing.mrc")), second, again}, {}, store,
                          recorder.refusedHook(), recorder.notedHook());
    ASSERT_EQ(job.unreadable.size(), 2);
    EXPECT_TRUE(job.unreadable[0].contains(QStringLiteral("missing.mrc：无法读取：文件不存在")));
    EXPECT_EQ(job.unreadable[1], again + QStringLiteral("：与") + first + QStringLiteral("内容相同，未导入"));
    ASSERT_EQ(job.files.size(), 2U);
    const QByteArray firstSha256 =
        QCryptographicHash::hash(one + broken + rejected, QCryptographicHash::Sha256);
    EXPECT_EQ(job.files[0].checksum, QString::fromLatin1(firstSha256.toHex()));
    // Record counts include records refused later: first holds 3 and second 5.
    EXPECT_EQ(job.files[0].records, 3);
    EXPECT_EQ(job.files[1].records, 5);

    const std::vector<RowResult> results = recorder.run(job.rows, job.work);
    // Places are byte offsets within each file. In first, broken starts right after one, and
    // rejected after one and broken. In second, noFields starts after invalid and the "two"
    // record.
    const qsizetype brokenAt = one.size();
    const qsizetype rejectedAt = brokenAt + broken.size();
    const qsizetype noFieldsAt = invalid.size() + titled("two").size();
    const qsizetype misdeclaredAt = noFieldsAt + noFields.size() + onlyControl.size();
    const struct {
        QString place;
        const char* refused;
        const char* failed;
        const char* noted;
    } expected[] = {
        {first + QStringLiteral(" 第0字节处"), "", "", ""},
        {first + QStringLiteral(" 第%1字节处").arg(brokenAt), "数据基地址", "", ""},
        {first + QStringLiteral(" 第%1字节处").arg(rejectedAt), "", "refused by the database", ""},
        {second + QStringLiteral(" 第0字节处"), "字段245含有不是有效UTF-8编码的字节", "", ""},
        {second + QStringLiteral(" 第%1字节处").arg(invalid.size()), "", "", ""},
        {second + QStringLiteral(" 第%1字节处").arg(noFieldsAt), "记录没有数据字段", "", ""},
        {second + QStringLiteral(" 第%1字节处").arg(noFieldsAt + noFields.size()), "记录没有数据字段", "",
         ""},
        {second + QStringLiteral(" 第%1字节处").arg(misdeclaredAt), "", "",
         "头标区第9位“ ”声明为MARC-8，但字节是UTF-8编码：按UTF-8读入"},
    };
    ASSERT_EQ(results.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].place, expected[i].place);
        // Whether a refusal happened must match exactly; the reason itself need only contain the
        // expected fragment.
        EXPECT_EQ(results[i].refused.isEmpty(), *expected[i].refused == '\0');
        EXPECT_TRUE(results[i].refused.contains(QString::fromUtf8(expected[i].refused)))
            << results[i].refused.toStdString();
        EXPECT_EQ(results[i].failed, QLatin1String(expected[i].failed));
        EXPECT_EQ(results[i].noted, QString::fromUtf8(expected[i].noted));
    }
    // Only the clean records and the misdeclared one reach the store, in file order.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("Müller")}));
}

TEST(MarcExportWork, WritesWhatItFetchesAndRefusesWhatItCannot) {
    QByteArray file;
    QBuffer device(&file);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    MarcFileWriter writer(device, MarcFileFormat::Iso2709);
    // Record 2 is refused by the fetch with a reason, record 3 returns bytes that are not a whole
    // record, and every other number returns a titled record.
    const MarcFetch fetch = [](const QString& number, QString* reason) -> std::optional<QByteArray> {
        if (number == QLatin1String("0000000002")) {
            *reason = QStringLiteral("no data rows");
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
    RowRecorder recorder;
    const std::vector<RowResult> results =
        recorder.run(rows, MarcExportWork(fetch, writer, recorder.refusedHook()));
    ASSERT_EQ(results.size(), 4U);
    EXPECT_EQ(results[1].place, QStringLiteral("记录0000000002"));
    EXPECT_EQ(results[1].refused, QStringLiteral("no data rows"));
    // A refusal from the fetch goes to the refused hook, while the writer's rejection of the short
    // bytes surfaces as a failure carrying gLastErr's description.
    EXPECT_TRUE(results[2].failed.contains(QStringLiteral("不足一条记录")))
        << "the writer checks what it writes";
    for (const RowResult& result : {results[0], results[3]})
        EXPECT_TRUE(result.refused.isEmpty() && result.failed.isEmpty());
    // Refused and failed rows leave no bytes behind, so the output is records 1 and 4 back to
    // back.
    EXPECT_EQ(file, titled("0000000001") + titled("0000000004"));
}

} // namespace
