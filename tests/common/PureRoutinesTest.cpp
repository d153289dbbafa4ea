/*
 * Tests routines that need no database session: version text, byte and control escaping, password
 * scrambling and hashing, SQL literal building, dump-output decoding, column lookup on select
 * results, wrapping of wide catalogue columns, and an MD5 digest over GBK bytes. Each test calls
 * the routine directly with fixed inputs and compares the result with literal expected values.
 * Select results are built in memory through the test database support's textRows.
 */
#include "AppVersion.h"
#include "EscapeText.h"
#include "PasswordHash.h"
#include "PwdScramble.h"
#include "SelectResult.h"
#include "basLibCommon.h"
#include "clsMD5Chi.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

// Only the first two digits of the revision are kept: 1203 gives 12 and 12345 gives 12, while 7
// has a single digit and stays 7.
TEST(VersionText, KeepsTheFirstTwoDigitsOfTheRevision) {
    EXPECT_EQ(LIB_VersionText(5, 6, 1203), QStringLiteral("5.6.12"));
    EXPECT_EQ(LIB_VersionText(5, 6, 7), QStringLiteral("5.6.7"));
    EXPECT_EQ(LIB_VersionText(1, 0, 12345), QStringLiteral("1.0.12"));
}

TEST(EscapedText, ShowsControlsAndBrokenBytesAsHexAndKeepsTheRest) {
    // Each byte that is a control, DEL or part of invalid UTF-8 becomes \xHH in upper-case hex,
    // and valid characters pass through. A well-encoded C1 control shows its code point, so its
    // two bytes give one escape.
    const struct {
        QByteArray bytes;
        const char* shown;
    } cases[] = {
        {"plain [LIB-DATA] a=b\\c", "plain [LIB-DATA] a=b\\c"},
        {QByteArray("N\0L", 3), "N\\x00L"},
        {"\x1b[2J\x07\x7f", "\\x1B[2J\\x07\\x7F"},
        {"tab\tline\r\n", "tab\\x09line\\x0D\\x0A"},
        {"\xc2\x85\xc2\x9b", "\\x85\\x9B"},                 // C1 controls, well encoded
        {"\xe5\x9b\xbe\xe4\xb9\xa6\xe9\xa6\x86", "图书馆"}, // ideographs stay
        {"\xf0\x9f\x93\x9a", "\xf0\x9f\x93\x9a"},           // beyond the basic plane
        {"\xff\xfe"
         "A",
         "\\xFF\\xFEA"},
        {"\xe5\x9b", "\\xE5\\x9B"},                   // cut short
        {"\xc0\xaf", "\\xC0\\xAF"},                   // overlong "/"
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},          // a surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // beyond U+10FFFF
    };
    for (const auto& [bytes, shown] : cases) {
        // The trace shows the input as hex, so a failing case can be identified even when its
        // bytes do not print.
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_EQ(LIB_EscapeBytes(bytes), QString::fromUtf8(shown));
    }
    // The QString variant escapes U+0085 and ESC but keeps U+2028 and ordinary ideographs.
    EXPECT_EQ(LIB_EscapeControls(QStringLiteral("馆\u0085\u001b\u2028")),
              QStringLiteral("馆\\x85\\x1B\u2028"));
}

TEST(PasswordScramble, RoundTripsAndHidesThePassword) {
    // The samples include the empty string and text with quotes, separators, spaces and non-ASCII
    // characters.
    const QString samples[] = {QStringLiteral("secret"), QStringLiteral("P@ss,w0rd;%\"~"),
                               QStringLiteral("a"), QStringLiteral("口令 with space"), QString()};
    for (const QString& plain : samples) {
        const QString scrambled = LIB_ScramblePassword(plain);
        EXPECT_EQ(LIB_UnscramblePassword(scrambled), plain) << plain.toStdString();
        // Only strings longer than two characters must change; shorter ones may scramble to
        // themselves.
        if (plain.size() > 2) {
            EXPECT_NE(scrambled, plain);
        }
    }
}

TEST(PasswordScramble, StopsAtABrokenCheckCharacter) {
    // '7' carries a check character, which the block reversal moves to the front.
    QString damaged = LIB_ScramblePassword(QStringLiteral("x7yz"));
    // The first character is switched between two values, so it always differs from what the
    // scrambler produced. Unscrambling then returns only the part before the broken check, x7.
    damaged[0] = damaged[0] == QLatin1Char('!') ? QLatin1Char('"') : QLatin1Char('!');
    EXPECT_EQ(LIB_UnscramblePassword(damaged), QStringLiteral("x7"));
}

TEST(PasswordHash, IgnoresCaseAndSurroundingBlanksOnly) {
    // The stored value is an encoded argon2id hash. Checking trims the typed text and ignores
    // case, and two hashes of the same password differ because each gets its own salt.
    const QString stored = LIB_HashPassword(QStringLiteral("  Secret "));
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2id$")));
    EXPECT_FALSE(stored.contains(QLatin1String("SECRET")));
    EXPECT_TRUE(LIB_CheckPassword(QStringLiteral("secret"), stored));
    EXPECT_TRUE(LIB_CheckPassword(QStringLiteral("SECRET"), stored));
    EXPECT_FALSE(LIB_CheckPassword(QStringLiteral("secret2"), stored));
    EXPECT_FALSE(LIB_CheckPassword(QStringLiteral("SECRET"), QStringLiteral("SECRET")))
        << "plain text never matches";
    EXPECT_NE(LIB_HashPassword(QStringLiteral("secret")), LIB_HashPassword(QStringLiteral("secret")))
        << "salted";
}

TEST(PasswordHash, KeepsTheBlanksInsideAPassword) {
    const QString stored = LIB_HashPassword(QStringLiteral("pass word"));
    // Only outer blanks and case are normalised: doubling the inner space, replacing it with a tab
    // or removing it all fail.
    const struct {
        QString typed;
        bool matches;
    } cases[] = {
        {QStringLiteral(" PASS WORD "), true},
        {QStringLiteral("pass  word"), false},
        {QStringLiteral("pass\tword"), false},
        {QStringLiteral("password"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LIB_CheckPassword(c.typed, stored), c.matches) << c.typed.toStdString();
}

TEST(SqlLiterals, QuoteAndBlankAsTheStatementsNeed) {
    // Null and empty values give an empty quoted literal, not NULL. An embedded quote is doubled,
    // so O'Brien becomes 7 + 1 + 2 = 10 characters, and numbers are quoted as text.
    EXPECT_EQ(LIB_SQLStr(QVariant()), QStringLiteral("''"));
    EXPECT_EQ(LIB_SQLStr(QString()), QStringLiteral("''"));
    EXPECT_EQ(LIB_SQLStr(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(LIB_SQLStr(QStringLiteral("O'Brien")).size(), 10);
    EXPECT_EQ(LIB_SQLStr(42), QStringLiteral("'42'"));
    // Only a literal made of exactly two quotes becomes a single blank; the doubled quote inside
    // O''Brien is not an empty literal and stays.
    EXPECT_EQ(LIB_BlankEmptyLiterals(QStringLiteral("p('a','','O''Brien')")),
              QStringLiteral("p('a',' ','O''Brien')"));
}

TEST(DumpDecoding, ReadsBigEndianUtf16Bytes) {
    // The text after the colon lists bytes in hex, taken in pairs as big-endian UTF-16 units, so
    // Len=4 yields two characters.
    EXPECT_EQ(decodeDumpText(QStringLiteral("Typ=1 Len=4: 0,41,0,42")), QStringLiteral("AB"));
    EXPECT_EQ(decodeDumpText(QStringLiteral("Typ=1 Len=4: 4e,2d,65,87")), QStringLiteral("中文"));
}

// A column looked up once and read by index gives what the name gives; an absent one reads empty.
TEST(SelectRecords, ReadTheSameByNameAndByTheColumnLookedUpOnce) {
    const SelectResult rows = testsupport::textRows(
        {QStringLiteral("CODE"), QStringLiteral("Amount")},
        {{QStringLiteral("a"), QStringLiteral("1.5")}, {QStringLiteral("b"), QStringLiteral("2")}});
    // Lookup ignores case on both sides: CODE is found as code and Amount as AMOUNT, while a name
    // not among the columns gives -1.
    const int code = rows.fieldIndex(u"code");
    const int amount = rows.fieldIndex(u"AMOUNT");
    const int absent = rows.fieldIndex(u"remark");
    EXPECT_EQ(absent, -1);
    QStringList read;
    for (const SelectRecord& record : rows.records()) {
        EXPECT_EQ(record.text(code), record.text(u"Code"));
        EXPECT_EQ(record.number(amount), record.number(u"amount"));
        read << record.textView(code).toString() + QLatin1Char('=') + QString::number(record.number(amount));
        // Index -1 reads as empty text and as 0.0, so callers need no separate check for a missing
        // column.
        EXPECT_TRUE(record.text(absent).isEmpty() && record.textView(absent).isEmpty());
        EXPECT_EQ(record.number(absent), 0.0);
    }
    EXPECT_EQ(read, (QStringList{QStringLiteral("a=1.5"), QStringLiteral("b=2")}));
}

TEST(DumpColumns, WrapsOnlyTheWideCatalogueColumns) {
    // Before FROM the statement is upper-cased, and m_title and a.m_author are wrapped in
    // dump(...,16) with the alias kept. marc_rec_no is left alone, and everything from FROM on is
    // unchanged, spacing included.
    EXPECT_EQ(
        LIB_DumpWideColumns(QStringLiteral("select distinct marc_rec_no, m_title, a.m_author from marc a "
                                           "where x=1")),
        QStringLiteral("SELECT  DISTINCT MARC_REC_NO, dump(M_TITLE,16) , dump(A.M_AUTHOR,16)  FROM  marc a "
                       "where x=1"));
}

} // namespace

namespace {

TEST(Md5Chinese, DigestsGbkBytesInUpperCaseHex) {
    // The empty string and abc give fixed upper-case digests. The Chinese case is checked against
    // a digest of the GBK bytes computed separately with QCryptographicHash, so Md5_String_Calc
    // must hash the encoded bytes rather than UTF-8.
    EXPECT_EQ(clsMD5Chi::Md5_String_Calc(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(clsMD5Chi::Md5_String_Calc(QStringLiteral("abc")),
              QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(clsMD5Chi::toAnsiBytes(QStringLiteral("中文")).toHex(), QByteArray("d6d0cec4"))
        << "each Chinese character is two bytes";
    EXPECT_EQ(
        clsMD5Chi::Md5_String_Calc(QStringLiteral("中文")),
        QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromHex("d6d0cec4"), QCryptographicHash::Md5)
                                .toHex()
                                .toUpper()));
}

} // namespace
