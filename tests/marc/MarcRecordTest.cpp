/*
 * Checks MarcRecord's round trip through ISO 2709 bytes, how fields are kept in tag order while
 * they are added, replaced and removed, the reason given for each record it refuses to read or
 * write, and how a field's data string splits into indicators and subfields. sampleRecord builds a
 * leader, one control field and two data fields, adding 200 before 010, and most cases start from
 * it or from its bytes. The offsets checked follow the ISO 2709 layout: a 24-byte leader, then one
 * 12-byte directory entry per field (a three-character tag, a four-digit length and a five-digit
 * start), then the field data.
 */
#include "MarcRecord.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Sub lets the subfield cases build raw field data by hand.
const QChar Sub(marcchar::SubfieldDelimiter);

MarcRecord sampleRecord() {
    MarcRecord record;
    record.setLeader(QStringLiteral("00000nam0 2200000   450 "));
    record.addField(MarcField::control(QStringLiteral("001"), QStringLiteral("0000000042")));
    // Added before 010 so that the writer has to sort the directory by tag and cannot keep
    // insertion order.
    record.addField(MarcField::withSubfields(QStringLiteral("200"), QLatin1Char('1'), QLatin1Char(' '),
                                             {{QLatin1Char('a'), QStringLiteral("长河落日")},
                                              {QLatin1Char('e'), QStringLiteral("长篇小说")},
                                              {QLatin1Char('f'), QStringLiteral("沈青禾著")}}));
    record.addField(MarcField::withSubfields(QStringLiteral("010"), QLatin1Char(' '), QLatin1Char(' '),
                                             {{QLatin1Char('a'), QStringLiteral("978-7-02-013964-4")}}));
    return record;
}

TEST(MarcRecord, WritesByteLengthsAndReadsItsOwnOutputBack) {
    const MarcRecord record = sampleRecord();
    const QByteArray bytes = record.toIso2709();
    // Leader bytes 0-4 hold the whole record's length, so they must equal the number of bytes
    // written.
    EXPECT_EQ(bytes.left(5).toInt(), bytes.size());
    // Three directory entries after the leader, then the field terminator.
    EXPECT_EQ(bytes.mid(12, 5).toInt(), 24 + 3 * 12 + 1);
    // Leader bytes 20-23 declare the directory entry layout: a four-digit length, then a
    // five-digit start.
    EXPECT_EQ(bytes.mid(20, 4), QByteArray("4500"));
    // 010 sorts before 200 although it was added later; 200's length counts UTF-8 bytes.
    EXPECT_EQ(bytes.mid(36, 12), QByteArray("010002200011"));
    // Two indicators, three delimiter-and-code pairs, three values of four Chinese characters at
    // three UTF-8 bytes each, and a terminator make 45 bytes, starting at 11 + 22 = 33.
    const int titleBytes = 2 + 3 * 2 + 3 * (4 + 4 + 4) + 1;
    EXPECT_EQ(bytes.mid(48, 12),
              QByteArray("200") + QByteArray::number(titleBytes).rightJustified(4, '0') + "00033");

    QString error;
    const auto back = MarcRecord::fromIso2709(bytes, &error);
    ASSERT_TRUE(back) << error.toStdString();
    // Writing out what was read must give the same bytes, so reading keeps everything the writer
    // uses.
    EXPECT_EQ(back->toIso2709(), bytes);
    const MarcField* title = back->field(u"200");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->indicator(1), QLatin1Char('1'));
    EXPECT_EQ(title->indicator(2), QLatin1Char(' '));
    EXPECT_EQ(title->subfield(QLatin1Char('e')), QStringLiteral("长篇小说"));
    ASSERT_EQ(title->subfields().size(), 3U);
    EXPECT_EQ(title->subfields()[2].value, QStringLiteral("沈青禾著"));
    EXPECT_EQ(back->field(u"001")->data(), QStringLiteral("0000000042"));
    // A control field has data but no subfields.
    EXPECT_TRUE(back->field(u"001")->subfields().empty());
}

TEST(MarcRecord, AddReplaceAndRemoveKeepTagOrder) {
    MarcRecord record = sampleRecord();
    record.addField(MarcField::withSubfields(QStringLiteral("701"), QLatin1Char(' '), QLatin1Char('0'),
                                             {{QLatin1Char('a'), QStringLiteral("沈青禾")}}));
    record.addField(MarcField::withSubfields(QStringLiteral("200"), QLatin1Char('1'), QLatin1Char(' '),
                                             {{QLatin1Char('a'), QStringLiteral("second")}}));
    // replaceField swaps out the existing 001 and adds 005 where there was none; both still land
    // in tag order, and the two 200 fields stay next to each other.
    record.replaceField(MarcField::control(QStringLiteral("001"), QStringLiteral("0000000007")));
    record.replaceField(MarcField::control(QStringLiteral("005"), QStringLiteral("20240910103000.0")));
    QStringList tags;
    for (const MarcField& f : record.fields())
        tags << f.tag();
    EXPECT_EQ(tags, QStringList({"001", "005", "010", "200", "200", "701"}));
    EXPECT_EQ(record.field(u"001")->data(), QStringLiteral("0000000007"));
    // removeFields returns how many fields it took out: two for 200 and zero for a tag that is
    // absent.
    EXPECT_EQ(record.removeFields(u"200"), 2);
    EXPECT_EQ(record.field(u"200"), nullptr);
    EXPECT_EQ(record.removeFields(u"999"), 0);
}

TEST(MarcRecord, RefusesBrokenRecordsWithTheReason) {
    const QByteArray good = sampleRecord().toIso2709();
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    // Each broken copy changes one spot in the good bytes, so that just the check named in its
    // case fails.
    QByteArray wrongTotal = good;
    wrongTotal.replace(0, 5, "00999");
    QByteArray letters = good;
    letters.replace(0, 5, "0a1b2");
    QByteArray badBase = good;
    badBase.replace(12, 5, "99999");
    QByteArray outside = good;
    // 48 + 7 is the start position inside 200's directory entry, moved far past the end of the
    // record.
    outside.replace(48 + 7, 5, "09000");
    QByteArray longer = good;
    // 36 + 3 is 010's length; with 23, the field's last byte is a data byte and not the
    // terminator.
    longer.replace(36 + 3, 4, "0023");
    QByteArray notUtf8 = good;
    // Overwrites the first ISBN digit with a byte that never occurs in UTF-8.
    notUtf8[good.indexOf("978")] = '\xff';
    QByteArray noEnd = good;
    // Replaces the final byte, the record terminator, with a blank, so the record length still
    // matches.
    noEnd.chop(1);
    noEnd.append(' ');
    // Two sound records: the first one's leader does not give the length of both.
    const QByteArray twoRecords = good + good;
    const Case cases[] = {
        {"too short", QByteArray("00010nam"), "头标区损坏：记录只有8个字节"},
        {"no record length", letters, "头标区损坏：第1-5位不是记录长度"},
        {"length differs", wrongTotal, "记录长度不符"},
        {"two records back to back", twoRecords, "记录长度不符"},
        {"base outside", badBase, "数据基地址99999超出记录范围"},
        {"field outside", outside, "字段200的位置超出记录范围"},
        {"field length wrong", longer, "字段010长度不符：末尾没有字段结束符"},
        {"invalid bytes", notUtf8, "字段010含有不是UTF-8编码的字节"},
        {"no terminator", noEnd, "记录末尾没有记录结束符"},
    };
    // Each refusal must fail the read and also name its cause in the error text.
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(MarcRecord::fromIso2709(c.bytes, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.what << ": " << error.toStdString();
    }
}

TEST(MarcRecord, TellsWhatCannotBeWrittenAndWritesNothingOfIt) {
    // A note takes 12 + 5 + length bytes; the leader and the two terminators 26 more.
    const auto notes = [](std::vector<qsizetype> lengths, const QString& tag = QStringLiteral("500")) {
        MarcRecord record;
        for (const qsizetype length : lengths)
            record.addField(
                MarcField::withSubfields(tag, QLatin1Char(' '), QLatin1Char(' '),
                                         {{QLatin1Char('a'), QString(length, QLatin1Char('x'))}}));
        return record;
    };
    // Nine notes of 9980 characters and a last one: 90016 bytes and the last note's length.
    const auto tenNotes = [&](qsizetype last) {
        std::vector<qsizetype> lengths(9, 9980);
        lengths.push_back(last);
        return notes(lengths);
    };
    // A note of 9995 characters is 9995 + 5 = 10000 bytes, one over the field limit, while 9994
    // just fits. The ten notes come to 90016 + 9984 = 100000 and 90016 + 9983 = 99999 bytes, one
    // on each side of the record limit. The tag literal is split after \x1b so that the hex escape
    // does not swallow the following 0.
    const struct {
        const char* what;
        MarcRecord record;
        const char* problem; // nothing when it can be written
    } cases[] = {
        {"field of 10000 bytes", notes({9995}), "字段500有10000个字节，超过上限9999"},
        {"field of 9999 bytes", notes({9994}), nullptr},
        {"record of 100000 bytes", tenNotes(9984), "记录有100000个字节，超过上限99999"},
        {"record of 99999 bytes", tenNotes(9983), nullptr},
        {"tag of four characters, one a control",
         notes({1}, QStringLiteral("50\x1b"
                                   "0")),
         "字段标识“50\\x1B0”不是三个字符"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A record with a problem must report it and produce no bytes at all. One without a
        // problem must write exactly iso2709Length bytes, and those bytes must read back.
        const std::optional<QString> problem = c.record.problemWriting();
        const QByteArray bytes = c.record.toIso2709();
        if (c.problem == nullptr) {
            EXPECT_FALSE(problem);
            EXPECT_EQ(bytes.size(), c.record.iso2709Length());
            EXPECT_TRUE(MarcRecord::fromIso2709(bytes));
        } else {
            ASSERT_TRUE(problem);
            EXPECT_TRUE(problem->contains(QString::fromUtf8(c.problem))) << problem->toStdString();
            EXPECT_TRUE(bytes.isEmpty());
        }
    }
}

// An empty segment between two delimiters has no code and is dropped. A code with nothing after it
// still gives a subfield, with an empty value.
TEST(MarcRecord, EmptySubfieldsReadAsNothingOrEmpty) {
    const struct {
        const char* what;
        QString data;
        std::vector<std::pair<QChar, QString>> subfields;
    } cases[] = {
        {"two delimiters before a subfield",
         QStringLiteral("10") + Sub + Sub + QStringLiteral("aTitle"),
         {{QLatin1Char('a'), QStringLiteral("Title")}}},
        {"two delimiters at the end",
         QStringLiteral("10") + Sub + QStringLiteral("aTitle") + Sub + Sub,
         {{QLatin1Char('a'), QStringLiteral("Title")}}},
        {"only delimiters", QString(3, Sub), {}},
        {"a code without a value",
         QStringLiteral("  ") + Sub + QStringLiteral("a") + Sub + QStringLiteral("bB"),
         {{QLatin1Char('a'), QString()}, {QLatin1Char('b'), QStringLiteral("B")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MarcField field(QStringLiteral("245"), c.data);
        std::vector<std::pair<QChar, QString>> read;
        for (const MarcSubfield& s : field.subfields())
            read.emplace_back(s.code, s.value.toString());
        EXPECT_EQ(read, c.subfields);
        // When the data begins with a delimiter there are no indicator characters, and indicator 1
        // reads as a blank.
        EXPECT_EQ(field.indicator(1), c.data[0] == Sub ? QLatin1Char(' ') : c.data[0]);
    }
}

TEST(MarcRecord, SubfieldsOfADataFieldWithoutIndicators) {
    // The trailing delimiter adds no subfield, and asking for a code that is not there gives an
    // empty value.
    const MarcField f(QStringLiteral("245"), QStringLiteral("10") + Sub + QStringLiteral("aTitle /") + Sub +
                                                 QStringLiteral("cAuthor.") + Sub);
    const auto subfields = f.subfields();
    ASSERT_EQ(subfields.size(), 2U);
    EXPECT_EQ(subfields[0].code, QLatin1Char('a'));
    EXPECT_EQ(subfields[0].value, QStringLiteral("Title /"));
    EXPECT_EQ(f.subfield(QLatin1Char('c')), QStringLiteral("Author."));
    EXPECT_TRUE(f.subfield(QLatin1Char('z')).isEmpty());
}

} // namespace
