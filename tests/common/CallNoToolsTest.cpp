/*
 * Tests the call-number tools in two ways. Plain tests give hand-made sort rows and call numbers
 * to CircTypeForCallNo, SerialOfCallNo and HighestSerials. The CallNoTools fixture loads demo data
 * and runs once per test engine, driving SelectCallNumbers, UpdateCallNoCircType and
 * RebuildMaxClassSerials through the database. Its helpers run SQL and read single cells back from
 * call_no_lst and max_class_serial, so each test can compare the stored columns after a call. The
 * database expectations rely on call numbers in the demo data, such as TP312/45, H164/3 and
 * I247.5/1203.
 */
#include "CallNoTools.h"

#include "CodeCache.h"
#include "basLibCommon.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using testsupport::SessionTest;

namespace {

// Separator handed to every tool that splits a call number into a class number (the part before
// it) and a serial.
const QString Slash = QStringLiteral("/");

// Builds one sort row from a scheme code, a circulation type code and a comma-separated class
// list. The list may mix prefixes and inclusive numeric ranges, as in "000-999,K".
CircTypeSortRow sortRow(const char* scheme, const char* type, const char* classes) {
    return {QLatin1String(scheme), QLatin1String(type), QString::fromUtf8(classes)};
}

// Only rows of the given scheme count. A row whose range holds the class number, read as a number,
// decides as soon as it is reached. Otherwise the longest matching prefix wins, and "00" means
// nothing matched. Example: for 030/12 in scheme 02, 30 lies outside 01-05, so the prefixes 030
// and 0 compete and 030 gives 08.
TEST(CircTypeForCallNo, RangesDecideAtOnceAndOtherwiseTheLongestPrefixWins) {
    const std::vector<CircTypeSortRow> rows = {
        sortRow("01", "05", "T"),         sortRow("01", "07", "TP3, I24"), sortRow("01", "01", "TP"),
        sortRow("02", "09", "01-05"),     sortRow("02", "08", "030,0"),    sortRow("02", "02", "42.5-42.9"),
        sortRow("03", "04", "000-999,K"), sortRow("04", "06", "TP31"),
    };
    // Each case gives a call number, the scheme whose rows apply and the expected type code.
    const struct {
        const char* callNo;
        const char* scheme;
        const char* expected;
    } cases[] = {
        {"TP312/45", "01", "07"}, // TP3 is longer than T and TP, whatever the row order
        {"TP2/1", "01", "01"},    //
        {"T/1", "01", "05"},      //
        {"TP312", "01", "07"},    // no separator: the whole call number is the class number
        {" I247 /8", "01", "07"}, // the class number is trimmed; second item of a list
        {"03/12", "02", "09"},    // the range row comes first and wins over the longer prefix 030
        {"030/12", "02", "08"},   // 30 as a number is outside 01-05: the longest prefix 030
        {"42.5/1", "02", "02"},   // range ends are included
        {"42.9/1", "02", "02"},   //
        {"42.95/1", "02", "00"},  // beyond the range, no prefix of scheme 02 matches 4
        {"06/1", "02", "08"},     // outside the range: the prefix 0
        {"K12/1", "03", "04"},    // not a number: ranges pass, prefixes still match
        {"500/1", "03", "04"},    //
        {"TP312/45", "05", "00"}, // no row of that scheme
        {"TP312/45", "04", "06"}, // rows of other schemes are not mixed in
        {"Z/1", "01", "00"},      // no match
    };
    // The call number and scheme are streamed so that one run reports every failing case by name.
    for (const auto& c : cases)
        EXPECT_EQ(CircTypeForCallNo(QString::fromUtf8(c.callNo), QLatin1String(c.scheme), Slash, rows),
                  QLatin1String(c.expected))
            << c.callNo << " in " << c.scheme;
}

// This is the 03/1 case with the rows reversed. The prefix row 03 matches first, yet the later
// range 01-05 still takes it, so a prefix match does not end the search.
TEST(CircTypeForCallNo, ARangeReachedAfterAPrefixMatchStillWins) {
    const std::vector<CircTypeSortRow> rows = {sortRow("01", "08", "03"), sortRow("01", "09", "01-05")};
    EXPECT_EQ(CircTypeForCallNo(QStringLiteral("03/1"), QStringLiteral("01"), Slash, rows),
              QStringLiteral("09"));
}

// The serial is the run of digits right after the first separator, read as a number, so 0012 gives
// 12. No separator, no digits there, or an empty separator give none. Example: TP312/4/5 gives 4
// because the digits stop at the second slash.
TEST(CallNoSerials, TheSerialIsTheRunOfDigitsAfterTheSeparator) {
    const struct {
        const char* callNo;
        const char* separator;
        qint64 expected; // -1: none
    } cases[] = {
        {"TP312/45", "/", 45}, {"TP312/7b", "/", 7}, {"TP312/0012", "/", 12},
        {"TP312", "/", -1},    {"TP312/", "/", -1},  {"TP312/A12", "/", -1},
        {"TP312-8", "-", 8},   {"TP312/45", "", -1}, {"TP312/4/5", "/", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SerialOfCallNo(QLatin1String(c.callNo), QLatin1String(c.separator)).value_or(-1),
                  c.expected)
            << c.callNo;
}

// Class numbers are trimmed, so "TP312 /9" joins TP312. Serials compare as numbers, so 45 beats 9
// where text order would pick 9. I247/X has no numeric serial yet still appears with 0. The empty
// class of /5 and H164, which has no separator, are left out.
TEST(CallNoSerials, HighestSerialsCompareAsNumbersPerClass) {
    const QStringList callNos = {
        QStringLiteral("TP312/7"),     QStringLiteral("TP312/45"), QStringLiteral("TP312 /9"),
        QStringLiteral("TP311.13/12"), QStringLiteral("I247/X"),   QStringLiteral("/5"),
        QStringLiteral("H164"),
    };
    const std::map<QString, qint64> expected = {
        {QStringLiteral("TP312"), 45}, {QStringLiteral("TP311.13"), 12}, {QStringLiteral("I247"), 0}};
    EXPECT_EQ(HighestSerials(callNos, Slash), expected);
}

// Runs every TEST_P once per engine from testEngines(), with demo data loaded.
class CallNoTools : public SessionTest {
protected:
    bool withDemoData() const override { return true; }

    void run(const QString& sql) {
        // A non-zero status fails the test and prints gLastErr's description.
        ASSERT_EQ(LIB_DB_Execute(sql, 0), 0) << gLastErr.description.toStdString();
    }
    QString value(const QString& sql) {
        SelectResult rows;
        EXPECT_EQ(LIB_DB_Select(sql, rows), 0) << gLastErr.description.toStdString();
        return rows.text(2, 0);
    }
    // value() throws std::bad_optional_access when the select failed, so a failure breaks the test
    // instead of looking like an empty result.
    QStringList callNos(const CallNoScope& scope) {
        const std::optional<std::vector<CallNoRow>> rows = SelectCallNumbers(scope);
        QStringList found;
        for (const CallNoRow& row : rows.value())
            found << row.callNo;
        return found;
    }
    // Joining both columns as "type/grade" lets one comparison show that an update touched only
    // the chosen column.
    QString circTypeAndGrade(const char* callNo) {
        return value(
            QStringLiteral("SELECT circ_type_code || '/' || lend_grd FROM call_no_lst WHERE call_no=") +
            LIB_SQLStr(QLatin1String(callNo)));
    }
    // Reads the stored maximum for classification 01. The tests expect an empty string when no row
    // exists.
    QString maxSerial(const char* classNo) {
        return value(QStringLiteral("SELECT max_serial FROM max_class_serial WHERE cls_id='01' AND cls_no=") +
                     LIB_SQLStr(QLatin1String(classNo)));
    }
};

TEST_P(CallNoTools, ScopesSelectTheirCallNumbersInOrder) {
    // An empty scope selects every row, checked against a count made in SQL.
    EXPECT_EQ(QString::number(callNos({}).size()), value(QStringLiteral("SELECT count(*) FROM call_no_lst")));
    // Results come in text order: TP311.13/12 comes before TP312/45, and TP312/45 before TP312/7,
    // because the comparison is by character, not by number.
    EXPECT_EQ(
        callNos({.kind = CallNoScope::Kind::Prefix, .prefix = QStringLiteral("TP31")}),
        (QStringList{QStringLiteral("TP311.13/12"), QStringLiteral("TP312/45"), QStringLiteral("TP312/7")}));
    // Both ends of a range are included.
    EXPECT_EQ(callNos({.kind = CallNoScope::Kind::Range,
                       .low = QStringLiteral("H164/3"),
                       .high = QStringLiteral("I247.5/1203")}),
              (QStringList{QStringLiteral("H164/3"), QStringLiteral("I247.5/1203")}));
    // A prefix containing quotes must match nothing, rather than widen the query.
    EXPECT_TRUE(
        callNos({.kind = CallNoScope::Kind::Prefix, .prefix = QStringLiteral("x' OR 'a'='a")}).isEmpty());
}

TEST_P(CallNoTools, UpdateChangesOnlyTheChosenColumns) {
    // Setting every row to type 03 and grade 01 makes each later change show up.
    run(QStringLiteral("UPDATE call_no_lst SET circ_type_code='03', lend_grd='01'"));
    // The code cache is reloaded before the cached sort rows are read.
    ASSERT_EQ(LoadCodeCache(), 0);
    const std::vector<CircTypeSortRow> sortRows = CachedCircTypeSortRows();
    const CallNoRow tp312 = {QStringLiteral("TP312/45"), QStringLiteral("01")};
    const CallNoRow g259 = {QStringLiteral("G259.29/21"), QStringLiteral("01")};

    // A grade-only update leaves the type at 03.
    ASSERT_TRUE(UpdateCallNoCircType(
        tp312, {.circType = false, .grade = true, .lendGrade = QStringLiteral("02")}, sortRows, Slash));
    EXPECT_EQ(circTypeAndGrade("TP312/45"), QStringLiteral("03/02"));
    // Default options recompute the type from the sort rows (01 for TP312/45) and keep the grade.
    ASSERT_TRUE(UpdateCallNoCircType(tp312, {}, sortRows, Slash));
    EXPECT_EQ(circTypeAndGrade("TP312/45"), QStringLiteral("01/02"));
    // G259.29/21 matches no sort row, so its type becomes 00 while its grade is set.
    ASSERT_TRUE(UpdateCallNoCircType(
        g259, {.circType = true, .grade = true, .lendGrade = QStringLiteral("02")}, sortRows, Slash));
    EXPECT_EQ(circTypeAndGrade("G259.29/21"), QStringLiteral("00/02"));
    // The overload without rows or separator works from the cache and maps I247.5/1203 to 02.
    EXPECT_EQ(CircTypeForCallNo(QStringLiteral("I247.5/1203"), QStringLiteral("01")), QStringLiteral("02"));
}

TEST_P(CallNoTools, MaxSerialsAreRecomputedForTheirScopeOnly) {
    // TP312 gets a stale maximum. GONE belongs to group 01 and must disappear; KEPT belongs to
    // group 03, outside the rebuilt group, and must survive.
    run(QStringLiteral("UPDATE max_class_serial SET max_serial=3 WHERE cls_no='TP312'"));
    run(QStringLiteral("INSERT INTO max_class_serial(doc_type_code,cls_id,cls_no,max_serial,grp_code) "
                       "VALUES('01','01','GONE',9,'01')"));
    run(QStringLiteral("INSERT INTO max_class_serial(doc_type_code,cls_id,cls_no,max_serial,grp_code) "
                       "VALUES('01','01','KEPT',9,'03')"));
    std::vector<QString> shown;
    // The callback receives each class number written; its count must match the returned total.
    const std::optional<qsizetype> written = RebuildMaxClassSerials(
        {.docType = QStringLiteral("01"), .clsId = QStringLiteral("01"), .group = QStringLiteral("01")},
        [&](const QString& classNo, qsizetype) { shown.push_back(classNo); });
    ASSERT_EQ(written.value_or(-1), 5) << gLastErr.description.toStdString();
    EXPECT_EQ(shown.size(), 5U);
    EXPECT_EQ(maxSerial("TP312"), QStringLiteral("45"));
    EXPECT_EQ(maxSerial("I247.5"), QStringLiteral("1203"));
    EXPECT_EQ(maxSerial("GONE"), QString());
    EXPECT_EQ(maxSerial("KEPT"), QStringLiteral("9"));

    // With a prefix, only TP312 is recomputed and the returned count is 1.
    ASSERT_EQ(RebuildMaxClassSerials({.docType = QStringLiteral("01"),
                                      .clsId = QStringLiteral("01"),
                                      .group = QStringLiteral("01"),
                                      .prefix = QStringLiteral("TP312")})
                  .value_or(-1),
              1);
    EXPECT_EQ(maxSerial("TP312"), QStringLiteral("45"));
    EXPECT_EQ(maxSerial("H164"), QString());
}

TEST_P(CallNoTools, AFailedRecomputationKeepsTheOldNumbers) {
    // TP312 held by another group: the new TP312 row of group 01 cannot be written.
    run(QStringLiteral("UPDATE max_class_serial SET grp_code='02' WHERE cls_no='TP312'"));
    // The rebuild must be all or nothing: after the TP312 write fails, H164 still holds 99 and
    // TP311.13 still holds 12.
    run(QStringLiteral("UPDATE max_class_serial SET max_serial=99 WHERE cls_no='H164'"));
    EXPECT_FALSE(RebuildMaxClassSerials(
        {.docType = QStringLiteral("01"), .clsId = QStringLiteral("01"), .group = QStringLiteral("01")}));
    EXPECT_EQ(maxSerial("H164"), QStringLiteral("99"));
    EXPECT_EQ(maxSerial("TP311.13"), QStringLiteral("12"));
}

INSTANTIATE_TEST_SUITE_P(Engines, CallNoTools, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
