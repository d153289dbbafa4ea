/*
 * Exercises storing MARC records in the database. It covers splitting long text into pieces that
 * fit a column, padding typed record numbers, saving and reading back in both modes, numbering
 * each family on its own, refusing records too long to read back, and rebuilding the index and LC
 * class rows. The MarcStorage fixture runs each case on every test engine, over a session with the
 * demo data, the index definitions and the word list loaded. Its keys helper lists a record's
 * index keys in the order their rows were added, and stored reads a saved record back through its
 * text form.
 */
#include "MarcStore.h"

#include "MarcSessionTest.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Builds a data field with blank indicators from a tag and its subfields.
MarcField dataField(const char* tag, std::vector<std::pair<QChar, QString>> subfields) {
    return MarcField::withSubfields(QString::fromLatin1(tag), QLatin1Char(' '), QLatin1Char(' '), subfields);
}

TEST(MarcPieces, NeverCutInsideACharacterNorAfterABlank) {
    const QString han(700, QChar(0x4E2D)); // 2100 bytes: the 2000-byte cut falls inside a character
    // The 2000-byte cut falls inside the three-byte ideographic space. Stepping back to its start
    // would leave the piece ending in a blank, so the piece stops at 1998 bytes and the 5 bytes of
    // blanks and y start the next one.
    const QString blanks = QString(1998, QLatin1Char('x')) + QStringLiteral(" \u3000y");
    // The cut falls inside the four-byte emoji, so the piece ends before it at 1998 bytes, and the
    // emoji and z make a second piece of 5 bytes.
    const QString emoji = QString(1998, QLatin1Char('x')) + QStringLiteral("😀z");
    struct Case {
        const char* what;
        QString text;
        QList<qsizetype> pieceBytes;
    } cases[] = {
        {"Chinese", han, {1998, 102}},
        {"blanks at the cut", blanks, {1998, 5}},
        {"four-byte character", emoji, {1998, 5}},
        {"exactly one piece", QString(2000, QLatin1Char('x')), {2000}},
        {"empty", QString(), {}},
    };
    // Each case is checked two ways: by the pieces' UTF-8 sizes, and by joining them back into the
    // text unchanged, so nothing is lost or doubled at a cut. In the Chinese text, 666 characters
    // fill 1998 bytes and a 667th would cross 2000, leaving 34 characters, or 102 bytes.
    for (const Case& c : cases) {
        const QStringList pieces = MarcPieces(c.text);
        QList<qsizetype> sizes;
        for (const QString& p : pieces)
            sizes << p.toUtf8().size();
        EXPECT_EQ(sizes, c.pieceBytes) << c.what;
        EXPECT_EQ(pieces.join(QString()), c.text) << c.what;
    }
}

TEST(MarcRecordNumbers, TypedNumbersArePaddedToTenDigits) {
    // Blanks are trimmed first, then the digits are padded on the left to ten.
    EXPECT_EQ(MarcRecordNumber(QStringLiteral("123")), QStringLiteral("0000000123"));
    EXPECT_EQ(MarcRecordNumber(QStringLiteral(" 0000000007 ")), QStringLiteral("0000000007"));
}

class MarcStorage : public MarcSessionTest {
protected:
    // Lists the index keys of one record in one index group, in the order of their row ids.
    QStringList keys(const QString& number, const char* group) {
        return column(
            QStringLiteral("SELECT idx_key FROM marc_idx WHERE marc_rec_no=%1 AND marc_idx_grp='%2' "
                           "ORDER BY idx_id")
                .arg(LIB_SQLStr(number), QLatin1String(group)));
    }

    // Reads in plain mode, then parses the text. A failure in either step fails an expectation,
    // and the helper returns an empty record.
    MarcRecord stored(MarcFamily family, const QString& number) {
        const auto read = ReadMarcRecord(family, number, MarcReadMode::Plain);
        EXPECT_TRUE(read) << gLastErr.description.toStdString();
        QString error;
        auto record = MarcRecord::fromText(read ? read->text : QString(), &error);
        EXPECT_TRUE(record) << error.toStdString();
        return record.value_or(MarcRecord());
    }
};

TEST_P(MarcStorage, ALongChineseRecordIsStoredInPiecesAndReadsBackIdenticalInBothModes) {
    MarcRecord record;
    record.setLeader(QStringLiteral("00000nam0 2200000   450 "));
    record.addField(dataField("200", {{QLatin1Char('a'), QStringLiteral("长篇　记录 ")}}));
    // Five fields of 1000 three-byte characters, so each is 3000 UTF-8 bytes, with an ideographic
    // space at every 97th position so that blanks fall near the cuts.
    for (int i = 0; i < 5; ++i) {
        QString text;
        for (int c = 0; c < 1000; ++c)
            text += c % 97 == 96 ? QChar(0x3000) : QChar(0x4E00 + (i * 1000 + c) % 20000);
        record.addField(dataField("330", {{QLatin1Char('a'), text}}));
    }
    const auto number = SaveMarcRecord(MarcFamily::Bibliographic,
                                       {.number = {}, .header = {"C", "01", "CHI"}, .record = record});
    ASSERT_TRUE(number) << gLastErr.description.toStdString();
    EXPECT_EQ(*number, QStringLiteral("0000000010"));
    // Saving puts the new number into field 001, so the expected record needs that field too
    // before the texts are compared.
    record.replaceField(MarcField::control(QStringLiteral("001"), *number));

    // Both read modes must give back the record's exact text, with the header values in their
    // positions.
    for (const MarcReadMode mode : {MarcReadMode::Plain, MarcReadMode::Raw}) {
        const auto read = ReadMarcRecord(MarcFamily::Bibliographic, *number, mode);
        ASSERT_TRUE(read) << gLastErr.description.toStdString();
        EXPECT_EQ(read->text, record.toText()) << (mode == MarcReadMode::Raw ? "raw" : "plain");
        EXPECT_EQ(read->header.value(0), QStringLiteral("C"));
        EXPECT_EQ(read->header.value(2), QStringLiteral("CHI"));
    }
    // Collects the three piece columns of every data row the record has.
    const QStringList pieces =
        column(QStringLiteral(
                   "SELECT marc01 FROM marc_data WHERE marc_rec_no=%1 UNION ALL SELECT marc02 FROM marc_data "
                   "WHERE marc_rec_no=%1 UNION ALL SELECT marc03 FROM marc_data WHERE marc_rec_no=%1")
                   .arg(LIB_SQLStr(*number)));
    ASSERT_GE(pieces.size(), 9);
    // No piece goes over the byte limit, and none holds a replacement character, which shows no
    // piece was cut through a character.
    for (const QString& piece : pieces) {
        EXPECT_LE(piece.toUtf8().size(), MarcPieceBytes);
        EXPECT_FALSE(piece.contains(QChar::ReplacementCharacter));
    }
}

TEST_P(MarcStorage, SavingAgainReplacesDataHeaderAndIndexOfTheSameNumber) {
    MarcRecord record;
    record.addField(dataField("200", {{QLatin1Char('a'), QStringLiteral("数字图书馆")}}));
    // An empty number asks the save to assign a new one.
    const auto number =
        SaveMarcRecord(MarcFamily::Bibliographic, {.number = {}, .header = {"C", "01"}, .record = record});
    ASSERT_TRUE(number) << gLastErr.description.toStdString();
    EXPECT_EQ(stored(MarcFamily::Bibliographic, *number).field(u"001")->data(), *number);
    // Group 01 holds the title and its pinyin spelling, in that order.
    EXPECT_EQ(keys(*number, "01"), QStringList({"数字图书馆", "shuzitushuguan"}));

    MarcRecord changed = stored(MarcFamily::Bibliographic, *number);
    changed.replaceField(dataField("200", {{QLatin1Char('a'), QStringLiteral("重庆图书馆")}}));
    // Saves under the existing number with a different header. The same number must come back, and
    // the keys, the document type and the data rows must be replaced, not added to.
    const auto again = SaveMarcRecord(MarcFamily::Bibliographic,
                                      {.number = *number, .header = {"C", "02"}, .record = changed});
    ASSERT_EQ(again, number) << gLastErr.description.toStdString();
    EXPECT_EQ(keys(*number, "01"), QStringList({"重庆图书馆", "chongqingtushuguan"}));
    EXPECT_EQ(
        column(QStringLiteral("SELECT doc_type_code FROM marc WHERE marc_rec_no=") + LIB_SQLStr(*number)),
        QStringList{"02"});
    EXPECT_EQ(
        column(QStringLiteral("SELECT count(*) FROM marc_data WHERE marc_rec_no=") + LIB_SQLStr(*number)),
        QStringList{"1"});
    // The record read back is byte for byte the one that was saved.
    EXPECT_EQ(stored(MarcFamily::Bibliographic, *number).toIso2709(), changed.toIso2709());
}

TEST_P(MarcStorage, EachFamilyNumbersItsOwnRecords) {
    MarcRecord record;
    record.addField(dataField("200", {{QLatin1Char('a'), QStringLiteral("沈青禾")}}));
    // Numbers run separately in each family: two authority records get consecutive numbers, while
    // the order record's number comes from its own sequence.
    EXPECT_EQ(SaveMarcRecord(MarcFamily::Authority, {.number = {}, .header = {"C"}, .record = record}),
              QStringLiteral("0000000002"));
    EXPECT_EQ(SaveMarcRecord(MarcFamily::Authority, {.number = {}, .header = {"C"}, .record = record}),
              QStringLiteral("0000000003"));
    EXPECT_EQ(SaveMarcRecord(MarcFamily::Order, {.number = {}, .header = {"C"}, .record = record}),
              QStringLiteral("0000000002"));
    // Authority index rows live in au_marc_idx, keyed by au_marc_rec_no.
    EXPECT_EQ(column(QStringLiteral("SELECT idx_key FROM au_marc_idx WHERE au_marc_rec_no='0000000003' "
                                    "AND marc_idx_grp='01' ORDER BY idx_id")),
              QStringList({"沈青禾", "shenqinghe"}));
}

// Nine notes of 9980 characters and a last one: 90016 bytes and the last note's length. A new
// record's number adds field 001, 23 bytes.
MarcRecord tenNotes(qsizetype last) {
    MarcRecord record;
    for (int i = 0; i < 10; ++i)
        record.addField(
            dataField("500", {{QLatin1Char('a'), QString(i < 9 ? 9980 : last, QLatin1Char('x'))}}));
    return record;
}

TEST_P(MarcStorage, ARecordThatCouldNotBeReadBackIsRefusedAndLeavesNothingBehind) {
    MarcRecord longField;
    longField.addField(dataField("330", {{QLatin1Char('a'), QString(3400, QChar(0x4E2D))}}));
    // 3400 three-byte characters make 10200 bytes, and with indicators, delimiter, code and
    // terminator the field is 10205 bytes. Nine notes plus one of 9961 give 90016 + 9961 = 99977
    // bytes, and the 23 bytes of 001 bring that to 100000.
    const struct {
        const char* what;
        MarcRecord record;
        const char* reason;
    } cases[] = {
        {"a field too long", longField, "字段330有10205个字节，超过上限9999"},
        {"too long once numbered", tenNotes(9961),
         "记录加上记录号后长 100000 字节，超过 ISO 2709 允许的 99999 字节"},
    };
    // After each refusal no transaction may be left open, and the marc table still has the nine
    // rows it started with.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(
            SaveMarcRecord(MarcFamily::Bibliographic, {.number = {}, .header = {"C"}, .record = c.record}));
        EXPECT_TRUE(gLastErr.description.contains(QString::fromUtf8(c.reason)))
            << gLastErr.description.toStdString();
        EXPECT_FALSE(gblnInTrans);
        EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM marc")), QStringList{"9"});
    }
    // One byte less and it is stored, and reads back whole.
    const auto number =
        SaveMarcRecord(MarcFamily::Bibliographic, {.number = {}, .header = {"C"}, .record = tenNotes(9960)});
    // A last note of 9960 gives exactly 99999 bytes once 001 is added, the largest length ISO 2709
    // allows.
    ASSERT_TRUE(number) << gLastErr.description.toStdString();
    EXPECT_EQ(stored(MarcFamily::Bibliographic, *number).iso2709Length(), 99999);
}

TEST_P(MarcStorage, RebuildingTheIndexReplacesTheKeysAndTheLcClass) {
    const QString number = QStringLiteral("0000000007");
    const MarcRecord record = stored(MarcFamily::Bibliographic, number);
    // Rebuilding twice must still leave a single set of keys, so a rebuild takes out the record's
    // old rows before writing new ones.
    for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(RebuildRecordIndex(MarcFamily::Bibliographic, number, record))
            << gLastErr.description.toStdString();
    EXPECT_EQ(keys(number, "01"), QStringList({"foundations information retrieval", "foun"}));
    EXPECT_EQ(keys(number, "05"), QStringList({"z699", "025.04"}));
    EXPECT_EQ(column(QStringLiteral("SELECT idx_num FROM marc_idx WHERE marc_rec_no='0000000007' "
                                    "AND marc_idx_grp='10'")),
              QStringList{"2018"});
    EXPECT_EQ(column(QStringLiteral("SELECT lc || '|' || cls || '|' || value FROM lc_class "
                                    "WHERE marc_rec_no='0000000007'")),
              QStringList{"Z|699|Z699"});
    const QString title = QStringLiteral("Foundations of information retrieval /");
    // Both keys of group 01 keep the title as shown in idx_value, while idx_key holds the forms
    // listed above.
    EXPECT_EQ(column(QStringLiteral("SELECT idx_value FROM marc_idx WHERE marc_rec_no='0000000007' "
                                    "AND marc_idx_grp='01'")),
              QStringList({title, title}));
}

TEST_P(MarcStorage, KeyTextsAreStoredAsTheyAreAndNoKeysLeaveNoRows) {
    // Single quotes, doubled quotes and backslashes, text that any escaping or unescaping on the
    // way to the database would change.
    const QString title = QStringLiteral("O'Brien's \\n ''中文'' \\'");
    MarcRecord record;
    record.addField(dataField("200", {{QLatin1Char('a'), title}}));
    ASSERT_TRUE(RebuildRecordIndex(MarcFamily::Bibliographic, QStringLiteral("0000000001"), record))
        << gLastErr.description.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT DISTINCT idx_value FROM marc_idx WHERE marc_rec_no='0000000001' "
                                    "AND marc_idx_grp='01'")),
              QStringList{title});

    // A MARC 21 record also loses its lc_class rows.
    const QString number = QStringLiteral("0000000007");
    // An empty record yields no keys at all, yet its existing index and lc_class rows must still
    // be removed.
    ASSERT_TRUE(RebuildRecordIndex(MarcFamily::Bibliographic, number, MarcRecord()))
        << gLastErr.description.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM marc_idx WHERE marc_rec_no='0000000007'")),
              QStringList{"0"});
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM lc_class WHERE marc_rec_no='0000000007'")),
              QStringList{"0"});
}

// Runs each MarcStorage case once for every engine testEngines lists, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, MarcStorage, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
