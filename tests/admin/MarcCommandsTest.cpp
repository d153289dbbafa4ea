/*
 * Runs the import-marc and export-marc commands of vellum-admin against a database for each
 * engine, using ISO 2709 records built in memory. Two MARC 21 and two CNMARC records serve as
 * sources. A round trip must give back the same fields and the same leader, in UTF-8, apart from
 * field 001 and the positions a writer computes. Other tests check several more rules. Broken
 * records are named by file and byte offset, and usage errors exit 2. A file imported before is
 * skipped unless --again is given, and an export to a full disk leaves no file.
 */
#include "MarcExchange.h"
#include "exchange/MarcTestRecords.h"
#include "support/TestDatabase.h"
#include "support/TinyFileSystem.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using namespace marctest;

namespace {

// The ISO 2709 subfield delimiter, placed before each subfield code below.
const QByteArray Sub = QByteArrayLiteral("\x1f");

struct AdminRun {
    int status = -1;
    QString out;
    QString err;
};

// The records of the files below, as they stand in the files and with the kind they are read as.
struct SourceRecord {
    QByteArray bytes;
    // The kind the source is decoded as when the expected record is built.
    MarcKind kind;
};

std::vector<SourceRecord> marc21Records() {
    const QByteArray longNote = QString(2400, QChar(0x4e66)).toUtf8(); // 7,200 bytes
    // The second record writes its text as raw escaped bytes rather than through utf8(), so import
    // has to convert it. The first pairs a long note with an 880 field that its $6 links to 245.
    return {
        {iso2709(Marc21Leader('a'), {{"001", "ocm00000001"},
                                     {"008", "240910s2019    cc            000 0 chi d"},
                                     {"245", "10" + Sub + "6880-01" + Sub + "aShu ju ku xi tong yuan li /" +
                                                 Sub + "cZhou Wentao."},
                                     {"520", "  " + Sub + "a" + longNote},
                                     {"880", "10" + Sub + "6245-01/$1" + Sub + "a" +
                                                 utf8("数据库系统原理 /") + Sub + "c" + utf8("周文涛.")}}),
         MarcKind::USMARC},
        {iso2709(Marc21Leader(' '), {{"008", "240915s2016    xxu           000 0 eng d"},
                                     {"100", "1 " + Sub +
                                                 "aM\xe8"
                                                 "uller, J."},
                                     {"245", "10" + Sub +
                                                 "aCaf\xe2"
                                                 "e culture /" +
                                                 Sub + "c\x1b$1\x21\x30\x64\x1b(B."},
                                     // The halves of the ligature, each before its letter.
                                     {"246", "1 " + Sub +
                                                 "aEvre\xe6iska\xebi\xec"
                                                 "a po\xe7"
                                                 "ezi\xebi\xec"
                                                 "a"}}),
         MarcKind::USMARC},
    };
}

std::vector<SourceRecord> cnmarcRecords() {
    // The first CNMARC record holds UTF-8 text. The second holds GBK text with a note of 3,000
    // characters, and each record gives its own value to cnmarc100.
    return {
        {iso2709(CnmarcLeader(),
                 {cnmarc100("50  "),
                  {"101", "0 " + Sub + "achi"},
                  {"200", "1 " + Sub + "a" + utf8("中国古代藏书史话") + Sub + "f" + utf8("黄思远著")}}),
         MarcKind::CNMARC},
        {iso2709(CnmarcLeader(), {cnmarc100("0120"),
                                  {"101", "0 " + Sub + "achi"},
                                  {"200", "1 " + Sub + "a" + gbk(QStringLiteral("长河落日")) + Sub + "e" +
                                              gbk(QStringLiteral("长篇小说"))},
                                  {"330", "  " + Sub + "a" + gbk(QString(3000, QChar(0x6cb3)))}}),
         MarcKind::CNMARC},
    };
}

QByteArray joined(const std::vector<SourceRecord>& records) {
    QByteArray bytes;
    for (const SourceRecord& r : records)
        bytes += r.bytes;
    return bytes;
}

std::vector<Field> withoutField001(std::vector<Field> fields) {
    // Drops every 001 field, so the comparisons do not depend on the control number.
    std::erase_if(fields, [](const Field& f) { return f.tag == "001"; });
    return fields;
}

// The leader without the positions a writer computes: record length and base address.
QByteArray fixedLeaderPositions(const QByteArray& record) {
    // Positions 0 to 4 hold the record length and positions 12 to 16 the base address. Both are
    // blanked, and every other leader position must match.
    QByteArray leader = record.left(24);
    leader.replace(0, 5, "     ").replace(12, 5, "     ");
    return leader;
}

class MarcCommands : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        SKIP_UNLESS_ENGINE_AVAILABLE(GetParam());
        database = std::make_unique<testsupport::TestDatabase>(GetParam(), false);
    }

    // Always puts --dsn and the test database right after the command name. It runs in the test's
    // temporary folder and waits up to 120 seconds.
    AdminRun admin(const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vellum-admin"),
                      QStringList{arguments.first(), QStringLiteral("--dsn"), database->dsn()} +
                          arguments.mid(1));
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    QString write(const char* name, const QByteArray& bytes) { return writeFile(dir, name, bytes); }

    QTemporaryDir dir;
    std::unique_ptr<testsupport::TestDatabase> database;
};

TEST_P(MarcCommands, ImportThenExportGivesTheSameRecords) {
    const AdminRun marc21 =
        admin({QStringLiteral("import-marc"), write("marc21.mrc", joined(marc21Records()))});
    ASSERT_EQ(marc21.status, 0) << marc21.err.toStdString();
    EXPECT_TRUE(marc21.out.startsWith(QStringLiteral("import-marc: 2 records done, 0 refused, ")))
        << marc21.out.toStdString();
    // The CNMARC file is imported with --kind C.
    const AdminRun cnmarc = admin({QStringLiteral("import-marc"), QStringLiteral("--kind"),
                                   QStringLiteral("C"), write("cnmarc.iso", joined(cnmarcRecords()))});
    ASSERT_EQ(cnmarc.status, 0) << cnmarc.err.toStdString();

    // An export without --kind gives all four records, in the order they were imported.
    const AdminRun exported = admin({QStringLiteral("export-marc"), dir.filePath(QStringLiteral("out.mrc"))});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.startsWith(QStringLiteral("export-marc: 4 records done, 0 refused, ")))
        << exported.out.toStdString();
    QByteArray out = readFile(dir.filePath(QStringLiteral("out.mrc")));
    QBuffer device(&out);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    MarcFileReader reader(device);
    std::vector<SourceRecord> sources = marc21Records();
    for (const SourceRecord& r : cnmarcRecords())
        sources.push_back(r);
    for (const SourceRecord& source : sources) {
        const std::optional<RawMarcRecord> back = reader.next();
        ASSERT_TRUE(back);
        // The expected record is the source decoded as its own kind. The exported record must
        // match it in fields and leader, and must also decode as UTF-8.
        const DecodedMarc expected = DecodeMarcRecord(source.bytes, source.kind);
        ASSERT_TRUE(expected.ok()) << expected.error.toStdString();
        EXPECT_EQ(withoutField001(fieldsOf(back->bytes)), withoutField001(fieldsOf(expected.record)));
        EXPECT_EQ(fixedLeaderPositions(back->bytes), fixedLeaderPositions(expected.record));
        EXPECT_TRUE(DecodeMarcRecord(back->bytes, source.kind, MarcEncoding::Utf8).ok());
    }
    // The ligature halves of the raw-byte record must reach the export as this Unicode text. The
    // comparison is made after NFC normalisation, so precomposed and decomposed letters match.
    const QString ligatures = QStringLiteral("Evre\u012dskai\ufe20a\ufe21 po\u0117zii\ufe20a\ufe21");
    EXPECT_TRUE(QString::fromUtf8(out).normalized(QString::NormalizationForm_C).contains(ligatures));
    // No fifth record follows.
    EXPECT_FALSE(reader.next());

    // With --kind C, only the two CNMARC records go into the MARCXML file, and the GBK title must
    // come back as text.
    const AdminRun xml = admin({QStringLiteral("export-marc"), QStringLiteral("--kind"), QStringLiteral("C"),
                                QStringLiteral("--format"), QStringLiteral("marcxml"),
                                dir.filePath(QStringLiteral("out.xml"))});
    ASSERT_EQ(xml.status, 0) << xml.err.toStdString();
    QXmlStreamReader xmlReader(readFile(dir.filePath(QStringLiteral("out.xml"))));
    int records = 0;
    bool chineseTitle = false;
    while (!xmlReader.atEnd()) {
        if (xmlReader.readNext() != QXmlStreamReader::StartElement)
            continue;
        records += xmlReader.name() == QLatin1String("record") ? 1 : 0;
        if (xmlReader.name() == QLatin1String("subfield"))
            chineseTitle = chineseTitle || xmlReader.readElementText() == QStringLiteral("长河落日");
    }
    EXPECT_FALSE(xmlReader.hasError()) << xmlReader.errorString().toStdString();
    EXPECT_EQ(records, 2);
    EXPECT_TRUE(chineseTitle);
}

TEST_P(MarcCommands, BrokenRecordsAreNamedAndTheGoodOnesImported) {
    const std::vector<SourceRecord> good = marc21Records();
    // A copy of the first record with its base address, positions 12 to 16, overwritten by
    // characters that are not all digits.
    QByteArray brokenLeader = good[0].bytes;
    brokenLeader.replace(12, 5, "0x024");
    // A record whose 245 field holds bytes that are not valid UTF-8.
    const QByteArray badBytes = iso2709(Marc21Leader('a'), {{"245", "00" + Sub + "a\xff\xfe"}});
    // Five records in a row: a good one, the broken leader, a good one, the bad bytes, and the
    // first good one again. Three are imported and two refused, so the exit status is 1.
    const QByteArray file = good[0].bytes + brokenLeader + good[1].bytes + badBytes + good[0].bytes;
    const AdminRun run = admin({QStringLiteral("import-marc"), write("mixed.mrc", file)});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("import-marc: 3 records done, 2 refused, ")))
        << run.out.toStdString();
    const QString path = dir.filePath(QStringLiteral("mixed.mrc"));
    // The offsets are byte positions in the file: the broken record starts after the first good
    // one, and the bad record starts after the first three.
    const qsizetype brokenAt = good[0].bytes.size();
    const qsizetype badAt = brokenAt + brokenLeader.size() + good[1].bytes.size();
    EXPECT_TRUE(run.err.contains(path + QStringLiteral(" 第%1字节处: 头标区").arg(brokenAt)))
        << run.err.toStdString();
    EXPECT_TRUE(
        run.err.contains(path + QStringLiteral(" 第%1字节处: 字段245含有不是有效UTF-8编码的字节").arg(badAt)))
        << run.err.toStdString();

    // The export holds the three records that were imported.
    const AdminRun exported = admin({QStringLiteral("export-marc"), dir.filePath(QStringLiteral("out.mrc"))});
    EXPECT_TRUE(exported.out.startsWith(QStringLiteral("export-marc: 3 records done, 0 refused, ")))
        << exported.out.toStdString();
}

TEST_P(MarcCommands, UsageErrorsChangeNothing) {
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{QStringLiteral("import-marc")}, "needs at least one FILE"},
        {{QStringLiteral("import-marc"), QStringLiteral("--encoding"), QStringLiteral("latin1"),
          QStringLiteral("x")},
         "unknown --encoding latin1"},
        {{QStringLiteral("export-marc"), QStringLiteral("--format"), QStringLiteral("json"),
          QStringLiteral("x")},
         "unknown --format json"},
        {{QStringLiteral("export-marc"), QStringLiteral("--family"), QStringLiteral("books"),
          QStringLiteral("x")},
         "unknown --family books"},
    };
    for (const auto& c : cases) {
        // Every usage error exits 2, and its message must name the rejected option or the missing
        // FILE.
        const AdminRun run = admin(c.arguments);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
    }
}

TEST_P(MarcCommands, AFileImportedBeforeIsLeftOutUnlessAskedAndMisdeclaredRecordsAreTold) {
    // A title in UTF-8, stored in a CNMARC record whose 100 field declares a different character
    // set.
    const QByteArray title = "1 " + Sub + "a" + utf8("Revue électronique");
    const QString path = write("unimarc.mrc", iso2709(CnmarcLeader(), {cnmarc100("01  "), {"200", title}}));
    const QString kind[] = {QStringLiteral("--kind"), QStringLiteral("C")};
    // The first run imports the record with a notice that the declared character set does not
    // match the UTF-8 bytes. The second run refuses the file as imported before, and the third,
    // given --again, imports it once more.
    const struct {
        bool again;
        int status;
        const char* summary;
        const char* told;
    } runs[] = {
        {false, 0, "import-marc: 1 records done, 0 refused, ",
         " 第0字节处: 字段100 $a第26-29位“01  ”声明为基本拉丁字符集，但字节是UTF-8编码：按UTF-8读入"},
        {false, 1, "import-marc: 0 records done, 1 refused, ", ": imported before on "},
        {true, 0, "import-marc: 1 records done, 0 refused, ", ": imported before on "},
    };
    for (const auto& r : runs) {
        // Every run uses the same path, and only the third adds --again.
        QStringList arguments{QStringLiteral("import-marc"), kind[0], kind[1]};
        if (r.again)
            arguments << QStringLiteral("--again");
        const AdminRun run = admin(arguments << path);
        EXPECT_EQ(run.status, r.status) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QLatin1String(r.summary))) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(path + QString::fromUtf8(r.told))) << run.err.toStdString();
    }

    const AdminRun exported =
        admin({QStringLiteral("export-marc"), kind[0], kind[1], dir.filePath(QStringLiteral("out.mrc"))});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    QByteArray out = readFile(dir.filePath(QStringLiteral("out.mrc")));
    // Two copies of the UTF-8 title show that both imports were stored and exported as UTF-8, and
    // never read as GBK.
    EXPECT_EQ(out.count(title), 2) << "stored twice as asked, never as GBK";
}

TEST_P(MarcCommands, ExportToAFullDiskGivesTheReasonCountsNothingAndLeavesNoFile) {
    // Skips when the small file system cannot be mounted on this machine.
    testsupport::TinyFileSystem tiny;
    if (!tiny.mounted())
        GTEST_SKIP() << tiny.reason();
    const AdminRun imported =
        admin({QStringLiteral("import-marc"), write("marc21.mrc", joined(marc21Records()))});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    const QString path = tiny.path() + QStringLiteral("/out.mrc");
    // The export fills the file system. It counts no records, reports the path with the ENOSPC
    // text from strerror, and leaves no file there.
    const AdminRun exported = admin({QStringLiteral("export-marc"), path});
    EXPECT_EQ(exported.status, 1);
    EXPECT_TRUE(exported.out.startsWith(QStringLiteral("export-marc: 0 records done")))
        << exported.out.toStdString();
    EXPECT_TRUE(exported.err.contains(path + QStringLiteral(": ") +
                                      QString::fromLocal8Bit(std::strerror(ENOSPC)) +
                                      QStringLiteral("; no file written")))
        << exported.err.toStdString();
    EXPECT_EQ(tiny.files(), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Engines, MarcCommands, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
