/*
 * Exercises the MARC exchange layer over records built in memory with iso2709, leaders and field
 * helpers from MarcTestRecords. DecodeMarcRecord takes ISO 2709 bytes of a MARC kind, with an
 * optional caller-given encoding, and returns either a record rewritten in UTF-8 that declares
 * UTF-8, plus a note when the declared encoding and the bytes disagree, or an error reason with an
 * empty record. MarcFileReader splits a device into raw records with their byte offsets, getting
 * past damaged ones; MarcFileWriter writes records either unchanged as ISO 2709 or inside one
 * MARCXML collection closed by finish.
 */
#include "MarcExchange.h"

#include "MarcRecord.h"
#include "exchange/MarcTestRecords.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace marctest;

namespace {

// The ISO 2709 subfield delimiter byte, placed before each subfield code in field data.
const QByteArray Sub = QByteArrayLiteral("\x1f");

TEST(MarcDecode, RecordsComeOutInUtf8WithTheirDeclarationSayingSo) {
    // U+4E2D takes three bytes in UTF-8, so 3000 of them give 9,000 bytes, against 6,000 in GBK.
    const QByteArray longChinese = QString(3000, QChar(0x4e2d)).toUtf8(); // 9,000 bytes in UTF-8
    const QByteArray french = "  " + Sub + "a" + utf8("Revue électronique");
    const QByteArray chinese = "1 " + Sub + "a" + utf8("数据库系统原理");
    // given is the encoding forced by the caller; an empty optional lets the decoder judge from
    // the record's declaration and its bytes. expected is what fieldsOf must read from the decoded
    // record.
    const struct {
        const char* name;
        MarcKind kind;
        std::optional<MarcEncoding> given;
        QByteArray input;
        std::vector<Field> expected;
        const char* note; // a part of the note that the declaration and the bytes disagree; "" for none
    } cases[] = {
        {"MARC 21 UTF-8 with 880",
         MarcKind::USMARC,
         {},
         iso2709(Marc21Leader('a'), {{"001", "ocm1"},
                                     {"245", "10" + Sub + "6880-01" + Sub + "aRen min /" + Sub + "cWang."},
                                     {"880", "10" + Sub + "6245-01/$1" + Sub + "a" + utf8("人民 /")}}),
         {{"001", "ocm1"},
          {"245", "10" + Sub + "6880-01" + Sub + "aRen min /" + Sub + "cWang."},
          {"880", "10" + Sub + "6245-01/$1" + Sub + "a" + utf8("人民 /")}},
         ""},
        {"MARC 21 MARC-8: combining mark before its letter, EACC",
         MarcKind::USMARC,
         {},
         iso2709(Marc21Leader(' '), {{"245", "10" + Sub +
                                                 "aCaf\xe2"
                                                 "e" +
                                                 Sub + "b\x1b$1\x21\x30\x64\x1b(B."}}),
         {{"245", "10" + Sub + "aCafe" + utf8("\u0301") + Sub + "b" + utf8("人") + "."}},
         ""},
        {"CNMARC UTF-8",
         MarcKind::CNMARC,
         {},
         iso2709(CnmarcLeader(), {cnmarc100("50  "), {"200", chinese}}),
         {cnmarc100("50  "), {"200", chinese}},
         ""},
        {"CNMARC GBK, long field",
         MarcKind::CNMARC,
         {},
         iso2709(CnmarcLeader(),
                 {cnmarc100("0120"), {"330", "  " + Sub + "a" + gbk(QString(3000, QChar(0x4e2d)))}}),
         {cnmarc100("50  "), {"330", "  " + Sub + "a" + longChinese}},
         ""},
        {"CNMARC GBK given on the command line, no field 100",
         MarcKind::CNMARC,
         MarcEncoding::Gbk,
         iso2709(CnmarcLeader(), {{"200", "1 " + Sub + "a" + gbk(QStringLiteral("长河落日"))}}),
         {{"200", "1 " + Sub + "a" + utf8("长河落日")}},
         ""},
        {"MARC 21 declared MARC-8 but read as UTF-8 as given",
         MarcKind::USMARC,
         MarcEncoding::Utf8,
         iso2709(Marc21Leader(' '), {{"245", "00" + Sub + "a" + utf8("Müller")}}),
         {{"245", "00" + Sub + "a" + utf8("Müller")}},
         ""},
        // UTF-8 bytes are UTF-8 whatever the record declares; GBK would turn "é" into "茅".
        {"UNIMARC declaring basic Latin, bytes UTF-8",
         MarcKind::CNMARC,
         {},
         iso2709(CnmarcLeader(), {cnmarc100("01  "), {"200", french}}),
         {cnmarc100("50  "), {"200", french}},
         "字段100 $a第26-29位“01  ”声明为基本拉丁字符集，但字节是UTF-8编码：按UTF-8读入"},
        {"CNMARC declaring GBK, bytes UTF-8",
         MarcKind::CNMARC,
         {},
         iso2709(CnmarcLeader(), {cnmarc100("0120"), {"200", chinese}}),
         {cnmarc100("50  "), {"200", chinese}},
         "“0120”声明为GBK，但字节是UTF-8编码"},
        {"CNMARC with blank character sets, bytes UTF-8",
         MarcKind::CNMARC,
         {},
         iso2709(CnmarcLeader(), {cnmarc100("    "), {"200", chinese}}),
         {cnmarc100("50  "), {"200", chinese}},
         ""},
        {"UNIMARC without field 100, bytes UTF-8",
         MarcKind::CNMARC,
         {},
         iso2709(CnmarcLeader(), {{"200", french}}),
         {{"200", french}},
         ""},
        {"UNIMARC declaring basic Latin, bytes ASCII",
         MarcKind::CNMARC,
         {},
         iso2709(CnmarcLeader(), {cnmarc100("01  "), {"200", "1 " + Sub + "aRevue"}}),
         {cnmarc100("50  "), {"200", "1 " + Sub + "aRevue"}},
         ""},
        {"MARC 21 declaring MARC-8, bytes UTF-8",
         MarcKind::USMARC,
         {},
         iso2709(Marc21Leader(' '), {{"245", "00" + Sub + "a" + utf8("Müller")}}),
         {{"245", "00" + Sub + "a" + utf8("Müller")}},
         "头标区第9位“ ”声明为MARC-8，但字节是UTF-8编码"},
    };
    // Every case must decode and come out declaring UTF-8, which is why a cnmarc100("0120") input
    // is expected back as cnmarc100("50  ").
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedMarc decoded = DecodeMarcRecord(c.input, c.kind, c.given);
        ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
        EXPECT_EQ(fieldsOf(decoded.record), c.expected);
        EXPECT_EQ(DeclaredMarcEncoding(decoded.record, c.kind), MarcEncoding::Utf8);
        // QString::contains of an empty string is true, so this line alone checks the cases whose
        // note is "": the decoder must then write no note.
        EXPECT_EQ(decoded.note.isEmpty(), *c.note == '\0') << decoded.note.toStdString();
        EXPECT_TRUE(decoded.note.contains(QString::fromUtf8(c.note))) << decoded.note.toStdString();
        // Sound ISO 2709 again: reading it back changes nothing.
        EXPECT_EQ(DecodeMarcRecord(decoded.record, c.kind).record, decoded.record);
    }
}

// Each case either damages a copy of good at a leader or directory offset or builds a field the
// decoder cannot read; refusal must give a reason and an empty record. For the last case the field
// is 4 bytes of indicators and subfield code, 12,000 bytes of UTF-8 and a terminator, 12,005 in
// all, more than a four-digit directory length can state.
TEST(MarcDecode, BadRecordsAreRefusedWithTheirReason) {
    const QByteArray good = iso2709(Marc21Leader('a'), {{"001", "x1"}, {"245", "00" + Sub + "aTitle"}});
    // Copies good first, so each case damages a fresh record, and replaces as many bytes as it
    // writes, so the length stays the same.
    auto patched = [&](qsizetype at, const QByteArray& bytes) {
        return QByteArray(good).replace(at, bytes.size(), bytes);
    };
    // The directory starts after the 24-byte leader; each entry is 12 bytes of tag, 4-digit length
    // and 5-digit start, so firstEntry + 3 is the first entry's length and firstEntry + 12 + 7 the
    // second entry's start.
    const qsizetype firstEntry = 24;
    const struct {
        const char* name;
        MarcKind kind;
        QByteArray input;
        const char* reason; // a part of the reason
    } cases[] = {
        {"too short", MarcKind::USMARC, good.left(20), "只有20个字节，不足一条记录"},
        {"letters in the length", MarcKind::USMARC, patched(0, "00a12"), "头标区“00a12"},
        {"length not the record's", MarcKind::USMARC, good.left(good.size() - 1) + "X\x1d",
         "记录长度不符：头标区记为"},
        {"no record terminator", MarcKind::USMARC, patched(good.size() - 1, "X"), "记录末尾没有记录结束符"},
        {"base address off the directory", MarcKind::USMARC, patched(12, "00040"),
         "数据基地址40没有紧接在目次区之后"},
        {"field outside the record", MarcKind::USMARC, patched(firstEntry + 12 + 7, "00900"),
         "：位置超出记录范围"},
        {"field length too short", MarcKind::USMARC, patched(firstEntry + 3, "0002"),
         "：长度不符，末尾没有字段结束符"},
        {"unknown coding", MarcKind::USMARC, patched(9, "z"), "头标区第9位“z”不是本程序能读的字符集"},
        {"invalid UTF-8", MarcKind::USMARC, iso2709(Marc21Leader('a'), {{"245", "00" + Sub + "a\xc3\x28"}}),
         "字段245含有不是有效UTF-8编码的字节"},
        {"truncated UTF-8 character", MarcKind::CNMARC,
         iso2709(CnmarcLeader(), {cnmarc100("50  "), {"200", "1 " + Sub + "a\xe4\xb8"}}),
         "不是有效UTF-8编码"},
        {"invalid GBK", MarcKind::CNMARC,
         iso2709(CnmarcLeader(), {cnmarc100("0120"),
                                  {"200", "1 " + Sub +
                                              "a\xd6\x1f"
                                              "b"}}),
         "字段200含有不是有效GBK编码的字节"},
        {"byte outside MARC-8", MarcKind::USMARC,
         iso2709(Marc21Leader(' '), {{"245", "00" + Sub + "aab\xff"}}),
         "字段245含有不是有效MARC-8编码的字节（字段第7个字节，0xff）"},
        {"unassigned ANSEL position", MarcKind::USMARC,
         iso2709(Marc21Leader(' '), {{"245", "00" + Sub + "aab\xaf"}}),
         "MARC-8编码的字节（字段第7个字节，0xaf）"},
        {"broken escape", MarcKind::USMARC, iso2709(Marc21Leader(' '), {{"245", "00" + Sub + "aab\x1b"}}),
         "MARC-8编码的字节（字段第7个字节，0x1b）"},
        {"half an EACC character", MarcKind::USMARC,
         iso2709(Marc21Leader(' '), {{"245", "00" + Sub + "a\x1b$1\x21\x30"}}),
         "MARC-8编码的字节（字段第8个字节，0x21）"},
        {"set MARC-8 does not have", MarcKind::USMARC,
         iso2709(Marc21Leader(' '), {{"245", "00" + Sub + "a\x1b(Zab"}}),
         "MARC-8编码的字节（字段第8个字节，0x61）"},
        {"combining mark without its letter", MarcKind::USMARC,
         iso2709(Marc21Leader(' '), {{"245", "00" + Sub + "aab\xe2" + Sub + "bc"}}),
         "MARC-8编码的字节（字段第7个字节，0xe2）"},
        {"control character", MarcKind::USMARC, iso2709(Marc21Leader(' '), {{"245", "00" + Sub + "aa\x07"}}),
         "MARC-8编码的字节（字段第6个字节，0x07）"},
        {"two sound records back to back", MarcKind::USMARC, good + good, "记录长度不符：头标区记为"},
        {"a character across the character sets' positions", MarcKind::CNMARC,
         iso2709(CnmarcLeader(), {{"100", "  " + Sub + "a20240910d2019    em y0ch" +
                                              gbk(QStringLiteral("中")) + "y0120    ea"}}),
         "字段100 $a第26-29位不是字符集代码"},
        {"basic Latin declared, bytes neither ASCII nor UTF-8", MarcKind::CNMARC,
         iso2709(CnmarcLeader(), {cnmarc100("01  "),
                                  {"200", "1 " + Sub +
                                              "aRevue \xe9"
                                              "lectronique"}}),
         "字段100 $a第26-29位“01  ”声明为基本拉丁字符集，但记录含有0x7F以上且不是UTF-8编码的字节"},
        {"blank character sets, GBK bytes", MarcKind::CNMARC,
         iso2709(CnmarcLeader(),
                 {cnmarc100("    "), {"200", "1 " + Sub + "a" + gbk(QStringLiteral("长河落日"))}}),
         "字段200含有不是有效UTF-8编码的字节"},
        {"field too long in UTF-8", MarcKind::CNMARC,
         iso2709(CnmarcLeader(),
                 {cnmarc100("0120"), {"330", "  " + Sub + "a" + gbk(QString(4000, QChar(0x4e2d)))}}),
         "字段330按UTF-8编码有12005个字节"},
    };
    // Only a part of each reason is compared, so the cases do not depend on the rest of the
    // wording.
    for (const auto& c : cases) {
        const DecodedMarc decoded = DecodeMarcRecord(c.input, c.kind);
        EXPECT_FALSE(decoded.ok()) << c.name;
        EXPECT_TRUE(decoded.error.contains(QString::fromUtf8(c.reason)))
            << c.name << ": " << decoded.error.toStdString();
        EXPECT_TRUE(decoded.record.isEmpty()) << c.name;
    }
}

// Reasons quote bytes taken from the file; control bytes must appear as \xHH escapes so that
// printing a reason cannot send escape sequences to a terminal.
TEST(MarcDecode, ReasonsShowControlBytesOfTheFileEscaped) {
    const QByteArray good = iso2709(Marc21Leader('a'), {{"245", "00" + Sub + "aTitle"}});
    QByteArray leader = good;
    // The explicit size 24 is needed because the literal holds a NUL, at which a plain const char*
    // constructor would stop.
    leader.replace(0, 24,
                   QByteArray("\x1b]0;owned\x07\x1b[2J\0\x9b"
                              "31m\r\nabc",
                              24));
    QByteArray tag = good;
    // Offset 24 is the first directory entry's tag.
    tag.replace(24, 3, "\x1b[H");
    QByteArray brokenEntry = tag;
    // Overwrites the first entry's length digits, so the entry cannot be read and the reason names
    // it by its escaped tag.
    brokenEntry.replace(27, 4, "x\x1b[m");
    QByteArray coding = good;
    // Leader position 9 holds the character coding scheme.
    coding[9] = '\x1b';
    // The escape is in the tag and the data holds a byte outside MARC-8, so the refusal for the
    // field quotes the tag.
    const QByteArray marc8Tag = iso2709(Marc21Leader(' '), {{"\x1b[K", "00" + Sub + "a\xff"}});
    const struct {
        const char* name;
        QByteArray bytes;
        const char* quoted;
    } cases[] = {
        {"leader", leader, "头标区“\\x1B]0;owned\\x07\\x1B[2J\\x00\\x9B31m\\x0D\\x0Aabc”"},
        {"tag of a broken entry", brokenEntry, "字段\\x1B[H（第1个目次项）"},
        {"coding scheme", coding, "头标区第9位“\\x1B”"},
        {"tag of an invalid field", marc8Tag, "字段\\x1B[K含有"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both DecodeMarcRecord's error and, when it refuses, MarcRecord::fromIso2709's reason are
        // checked for stray control characters.
        QStringList reasons = {DecodeMarcRecord(c.bytes, MarcKind::USMARC).error};
        EXPECT_TRUE(reasons[0].contains(QString::fromUtf8(c.quoted))) << reasons[0].toStdString();
        QString recordReason;
        if (!MarcRecord::fromIso2709(c.bytes, &recordReason))
            reasons << recordReason;
        for (const QString& reason : reasons)
            for (const QChar ch : reason)
                EXPECT_NE(ch.category(), QChar::Other_Control) << reason.toStdString();
    }
}

// Each file is its records back to back; the reader must return exactly those pieces at their
// offsets and then nothing, so a damaged record does not swallow its neighbours. The files of
// letters and nines without any terminator are expected back in pieces of at most 99,999 bytes,
// the largest length five leader digits can state.
TEST(MarcFileReader, ABrokenRecordCostsOnlyItself) {
    const QByteArray one = iso2709(Marc21Leader('a'), {{"001", "1"}, {"245", "00" + Sub + "aOne"}});
    const QByteArray two = iso2709(Marc21Leader('a'), {{"001", "2"}, {"245", "00" + Sub + "aTwo"}});
    const QByteArray three = iso2709(Marc21Leader('a'), {{"001", "3"}, {"245", "00" + Sub + "aThree"}});
    QByteArray blankEnd = two;
    // Overwrites the record terminator, the last byte, with a space.
    blankEnd.back() = ' ';
    // Leading bytes that read as a record length of zero.
    const QByteArray zeros(500, '0');
    const QByteArray letters(250000, 'x');
    const QByteArray nines(250000, '9');
    const struct {
        const char* name;
        std::vector<QByteArray> records; // the file is these records one after the other
    } cases[] = {
        {"terminator blanked", {one, blankEnd, three}},
        {"terminator missing", {one, two.chopped(1), three}},
        {"zeros before the records", {zeros, one, two, three}},
        {"no terminator in the file", {letters.left(99999), letters.mid(99999, 99999), letters.mid(199998)}},
        {"digits and no terminator", {nines.left(99999), nines.mid(99999, 99999), nines.mid(199998), one}},
        {"the last record cut short", {one, two.chopped(10)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray file;
        for (const QByteArray& record : c.records)
            file += record;
        QBuffer device(&file);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        MarcFileReader reader(device);
        qint64 offset = 0;
        for (const QByteArray& expected : c.records) {
            const std::optional<RawMarcRecord> record = reader.next();
            ASSERT_TRUE(record);
            EXPECT_EQ(record->offset, offset);
            EXPECT_EQ(record->bytes.size(), expected.size());
            EXPECT_TRUE(record->bytes == expected);
            offset += expected.size();
        }
        // After the last record the reader must report no more.
        EXPECT_FALSE(reader.next());
    }
}

// The "\r\n" after the first record and the "\n" after the third are skipped yet still counted in
// offsets, so the second record starts at first.size() + 2. broken claims a length of 999 but ends
// at its own terminator, and third, over 3000 bytes, must still come back whole.
TEST(MarcFileReader, SplitsRecordsAndGetsPastABrokenLength) {
    const QByteArray first = iso2709(Marc21Leader('a'), {{"001", "1"}});
    QByteArray broken = iso2709(Marc21Leader('a'), {{"001", "2"}});
    broken.replace(0, 5, "00999");
    const QByteArray third =
        iso2709(Marc21Leader('a'), {{"001", "3"}, {"500", "  " + Sub + QByteArray(3000, 'x')}});
    QByteArray file = first + "\r\n" + broken + third + "\n";
    QBuffer device(&file);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    MarcFileReader reader(device);
    std::vector<RawMarcRecord> records;
    while (std::optional<RawMarcRecord> record = reader.next())
        records.push_back(*record);
    ASSERT_EQ(records.size(), 3U);
    EXPECT_EQ(records[0].offset, 0);
    EXPECT_EQ(records[0].bytes, first);
    EXPECT_EQ(records[1].offset, first.size() + 2);
    EXPECT_EQ(records[1].bytes, broken);
    EXPECT_EQ(records[2].offset, first.size() + 2 + broken.size());
    EXPECT_EQ(records[2].bytes, third);
}

// Runs with no records and with two: finish must close the collection so even an empty file is
// well-formed XML. A 30-byte piece of a record is refused with a message, and the collection must
// stay well-formed after that refusal.
TEST(MarcFileWriter, WritesOneMarcXmlCollection) {
    const QByteArray record =
        iso2709(Marc21Leader('a'), {{"001", "0000000007"}, {"245", "10" + Sub + "a" + utf8("人民 & <co>")}});
    for (const int count : {0, 2}) {
        QByteArray file;
        QBuffer device(&file);
        ASSERT_TRUE(device.open(QIODevice::WriteOnly));
        MarcFileWriter writer(device, MarcFileFormat::MarcXml);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(writer.write(record));
        QString error;
        EXPECT_FALSE(writer.write(record.left(30), &error));
        EXPECT_FALSE(error.isEmpty());
        ASSERT_TRUE(writer.finish());

        QXmlStreamReader xml(file);
        int records = 0;
        QStringList texts;
        while (!xml.atEnd()) {
            // Only start tags matter; readElementText consumes the element up to its end tag.
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("record"))
                ++records;
            else if (xml.name() == QLatin1String("leader") || xml.name() == QLatin1String("controlfield") ||
                     xml.name() == QLatin1String("subfield"))
                texts << xml.readElementText();
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << "\n" << file.toStdString();
        EXPECT_EQ(records, count);
        // The leader is read back as Latin-1 text of the record's first 24 bytes, and the "&" and
        // "<co>" in 245 must survive escaping and unescaping.
        if (count > 0) {
            EXPECT_EQ(texts.mid(0, 3),
                      (QStringList{QString::fromLatin1(record.left(24)), QStringLiteral("0000000007"),
                                   QStringLiteral("人民 & <co>")}));
        }
    }
}

// In ISO 2709 form records are written byte for byte, one after another, with nothing between
// them.
TEST(MarcFileWriter, Iso2709RecordsAreWrittenAsTheyStand) {
    const QByteArray record =
        iso2709(CnmarcLeader(), {cnmarc100("50  "), {"200", "1 " + Sub + "a" + utf8("史话")}});
    QByteArray file;
    QBuffer device(&file);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    MarcFileWriter writer(device, MarcFileFormat::Iso2709);
    ASSERT_TRUE(writer.write(record));
    ASSERT_TRUE(writer.write(record));
    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(file, record + record);
}

} // namespace
