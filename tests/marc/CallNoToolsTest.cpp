/*
 * Checks the call number tools: choosing a circulation type for a call number from per-scheme sort
 * rows, reading the serial after a separator, finding the highest serial per class, and, against a
 * database for each test engine, selecting call numbers by scope, updating circulation type and
 * lending grade, and rebuilding max_class_serial. The database-free functions are driven by tables
 * of cases. The database tests share the CallNoTools fixture, whose helpers run SQL and read rows
 * back as plain strings, so expectations compare text. Those tests expect the database to start
 * with call numbers such as TP312/45, G259.29/21 and I247.5/1203.
 */
#include "CallNoTools.h"

#include "CodeCache.h"
#include "DbCalls.h"
#include "basLibCommon.h"
#include "support/TestDatabase.h"
#include "support/WindowTest.h"

#include <gtest/gtest.h>

namespace {

// The separator passed to every call here that takes one.
const QString Slash = QStringLiteral("/");

// A sort row is scheme, circulation type and a comma-separated class list. Each list item is
// either a class prefix or a numeric range "low-high".
CircTypeSortRow sortRow(const char* scheme, const char* type, const char* classes) {
    return {QLatin1String(scheme), QLatin1String(type), QString::fromUtf8(classes)};
}

// When no row of the scheme matches, the result is "00". A range row decides as soon as the class
// number, read as a number, falls inside it. Otherwise the longest matching prefix over all rows
// of the scheme wins. For example, "030/12" in scheme 02 falls outside 01-05, and of the prefixes
// 030 and 0, the longer one gives type 08.
TEST(CircTypeForCallNo, RangesDecideAtOnceAndOtherwiseTheLongestPrefixWins) {
    const std::vector<CircTypeSortRow> rows = {
        sortRow("01", "05", "T"),         sortRow("01", "07", "TP3, I24"), sortRow("01", "01", "TP"),
        sortRow("02", "09", "01-05"),     sortRow("02", "08", "030,0"),    sortRow("02", "02", "42.5-42.9"),
        sortRow("03", "04", "000-999,K"), sortRow("04", "06", "TP31"),
    };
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
    // The failure message names the call number and scheme, so a failing row of the table can be
    // told apart.
    for (const auto& c : cases)
        EXPECT_EQ(CircTypeForCallNo(QString::fromUtf8(c.callNo), QLatin1String(c.scheme), Slash, rows),
                  QLatin1String(c.expected))
            << c.callNo << " in " << c.scheme;
}

// The prefix row "03" matches the class exactly and comes first, yet the later range row 01-05
// still gives 09. Row order cannot let a prefix pre-empt a range.
TEST(CircTypeForCallNo, ARangeReachedAfterAPrefixMatchStillWins) {
    const std::vector<CircTypeSortRow> rows = {sortRow("01", "08", "03"), sortRow("01", "09", "01-05")};
    EXPECT_EQ(CircTypeForCallNo(QStringLiteral("03/1"), QStringLiteral("01"), Slash, rows),
              QStringLiteral("09"));
}

// The serial is the leading digits after the first separator, read as a number: "7b" gives 7 and
// "0012" gives 12. It is none when no digit follows, when the separator is absent or empty, and
// "4/5" gives 4 because only the first separator counts.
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

// Call numbers are grouped by their trimmed class part, so "TP312 /9" counts under TP312. Serials
// compare as numbers, so 45 beats 9 and 7 although "9" sorts after "45" as text. A call number
// whose serial is not read ("I247/X", "025.04/E35", and here also "K825/0") is kept as the class's
// unreadable entry beside the highest read serial. "/5", with an empty class, and "H164", with no
// separator, give no entry.
TEST(CallNoSerials, HighestSerialsCompareAsNumbersPerClassAndLetterLedSerialsAreNotRead) {
    const QStringList callNos = {
        QStringLiteral("TP312/7"),     QStringLiteral("TP312/45"), QStringLiteral("TP312 /9"),
        QStringLiteral("TP311.13/12"), QStringLiteral("I247/X"),   QStringLiteral("/5"),
        QStringLiteral("H164"),        QStringLiteral("025.04/3"), QStringLiteral("025.04/E35"),
        QStringLiteral("K825/0"),
    };
    const std::map<QString, std::pair<qint64, QString>> expected = {
        {QStringLiteral("TP312"), {45, {}}},
        {QStringLiteral("TP311.13"), {12, {}}},
        {QStringLiteral("I247"), {0, QStringLiteral("I247/X")}},
        {QStringLiteral("025.04"), {3, QStringLiteral("025.04/E35")}},
        {QStringLiteral("K825"), {0, QStringLiteral("K825/0")}},
    };
    // Flattened into pairs so that std::map equality can compare the whole result at once.
    std::map<QString, std::pair<qint64, QString>> found;
    for (const auto& [classNo, serial] : HighestSerials(callNos, Slash))
        found[classNo] = {serial.highest, serial.unreadable};
    EXPECT_EQ(found, expected);
}

// Database fixture instantiated once per engine; each helper reports gLastErr when a statement
// fails.
class CallNoTools : public testsupport::WindowTest {
protected:
    // ASSERT inside a void helper only ends this helper; the calling test goes on.
    void run(const QString& sql) { ASSERT_TRUE(dbExecute(sql)) << gLastErr.description.toStdString(); }
    // The first column of the first row; empty when there is none.
    QString value(const QString& sql) {
        SelectResult rows;
        EXPECT_TRUE(dbSelect(sql, rows)) << gLastErr.description.toStdString();
        const std::optional<SelectRecord> row = rows.first();
        return row ? row->text(0) : QString();
    }
    // value() throws std::bad_optional_access when the selection failed, which ends the test with
    // an error rather than comparing an empty list.
    QStringList callNos(const CallNoScope& scope) {
        const std::optional<std::vector<CallNoRow>> rows = SelectCallNumbers(scope);
        QStringList found;
        for (const CallNoRow& row : rows.value())
            found << row.callNo;
        return found;
    }
    // Returns "type/grade", for example "03/02". The call number is quoted with LIB_SQLStr.
    QString circTypeAndGrade(const char* callNo) {
        return value(
            QStringLiteral("SELECT circ_type_code || '/' || lend_grd FROM call_no_lst WHERE call_no=") +
            LIB_SQLStr(QLatin1String(callNo)));
    }
    // Each max_class_serial row becomes one space-joined string, sorted. A null prefix or group
    // becomes empty text, which is why the expected strings hold double spaces.
    QStringList rows() {
        SelectResult result;
        EXPECT_TRUE(
            dbSelect(QStringLiteral("SELECT doc_type_code || ' ' || cls_id || ' ' || cls_no || ' ' || "
                                    "coalesce(class_prefix,'') || ' ' || max_serial || ' ' || "
                                    "coalesce(grp_code,'') AS described FROM max_class_serial ORDER BY 1"),
                     result))
            << gLastErr.description.toStdString();
        QStringList out;
        for (const SelectRecord& row : result.records())
            out << row.text(u"described");
        return out;
    }
    // The max_serial of a class in scheme 01, or empty when there is no such row.
    QString maxSerial(const char* classNo) {
        return value(QStringLiteral("SELECT max_serial FROM max_class_serial WHERE cls_id='01' AND cls_no=") +
                     LIB_SQLStr(QLatin1String(classNo)));
    }
};

TEST_P(CallNoTools, ScopesSelectTheirCallNumbersInOrder) {
    // The default scope selects every call number, so its count equals the table's row count.
    EXPECT_EQ(QString::number(callNos({}).size()), value(QStringLiteral("SELECT count(*) FROM call_no_lst")));
    // Prefix results come in text order, so "TP312/45" precedes "TP312/7".
    EXPECT_EQ(
        callNos({.kind = CallNoScope::Kind::Prefix, .prefix = QStringLiteral("TP31")}),
        (QStringList{QStringLiteral("TP311.13/12"), QStringLiteral("TP312/45"), QStringLiteral("TP312/7")}));
    // Both range ends are included.
    EXPECT_EQ(callNos({.kind = CallNoScope::Kind::Range,
                       .low = QStringLiteral("H164/3"),
                       .high = QStringLiteral("I247.5/1203")}),
              (QStringList{QStringLiteral("H164/3"), QStringLiteral("I247.5/1203")}));
    // The quotes in the prefix are taken as data and match nothing instead of widening the
    // selection.
    EXPECT_TRUE(
        callNos({.kind = CallNoScope::Kind::Prefix, .prefix = QStringLiteral("x' OR 'a'='a")}).isEmpty());
}

TEST_P(CallNoTools, UpdateChangesOnlyTheChosenColumns) {
    // Every row starts as type 03, grade 01, so each update below shows in which column changed.
    run(QStringLiteral("UPDATE call_no_lst SET circ_type_code='03', lend_grd='01'"));
    // 0 means the cache loaded. The sort rows used below come from that cache.
    ASSERT_EQ(LoadCodeCache(), 0);
    const std::vector<CircTypeSortRow> sortRows = CachedCircTypeSortRows();
    // Call number and scheme; the scheme selects which sort rows apply.
    const CallNoRow tp312 = {QStringLiteral("TP312/45"), QStringLiteral("01")};
    const CallNoRow g259 = {QStringLiteral("G259.29/21"), QStringLiteral("01")};

    // Only the grade flag is set: the grade becomes 02 and the type stays 03.
    ASSERT_TRUE(UpdateCallNoCircType(
        tp312, {.circType = false, .grade = true, .lendGrade = QStringLiteral("02")}, sortRows, Slash));
    EXPECT_EQ(circTypeAndGrade("TP312/45"), QStringLiteral("03/02"));
    // With default options the type is recomputed from the sort rows (01) and the grade set before
    // stays 02.
    ASSERT_TRUE(UpdateCallNoCircType(tp312, {}, sortRows, Slash));
    EXPECT_EQ(circTypeAndGrade("TP312/45"), QStringLiteral("01/02"));
    // No sort row of scheme 01 matches G259.29, so recomputing gives type 00.
    ASSERT_TRUE(UpdateCallNoCircType(
        g259, {.circType = true, .grade = true, .lendGrade = QStringLiteral("02")}, sortRows, Slash));
    EXPECT_EQ(circTypeAndGrade("G259.29/21"), QStringLiteral("00/02"));
    // The overload without rows and separator uses what LoadCodeCache loaded.
    EXPECT_EQ(CircTypeForCallNo(QStringLiteral("I247.5/1203"), QStringLiteral("01")), QStringLiteral("02"));
}

// The rows as "type scheme class prefix serial group", for the rows a run may touch and must not.
TEST_P(CallNoTools, MaxSerialsReplaceOnlyTheClassesRecomputed) {
    // Lowering TP312 to 3 makes a recompute visible when it returns to 45.
    run(QStringLiteral("UPDATE max_class_serial SET max_serial=3 WHERE cls_no='TP312'"));
    // Rows added by hand: one in another group, one without a group, one whose call numbers are gone.
    run(QStringLiteral("UPDATE max_class_serial SET grp_code='02' WHERE cls_no='TP311.13'"));
    run(QStringLiteral("UPDATE max_class_serial SET grp_code=NULL WHERE cls_no='I247.5'"));
    run(QStringLiteral("INSERT INTO max_class_serial(doc_type_code,cls_id,cls_no,max_serial,grp_code) "
                       "VALUES('01','01','GONE',9,'01')"));
    // Baseline before any rebuild. It also serves as the expected state of the first case, which
    // must change nothing.
    const QStringList untouched = {
        QStringLiteral("01 01 G259.29  21 01"),  QStringLiteral("01 01 GONE  9 01"),
        QStringLiteral("01 01 H164  3 01"),      QStringLiteral("01 01 I247.5  1203"),
        QStringLiteral("01 01 TP311.13  12 02"), QStringLiteral("01 01 TP312  3 01"),
        QStringLiteral("02 04 025.04 E 35 02"),
    };
    ASSERT_EQ(rows(), untouched);
    // Cases run in order on the same database, so each starts from the rows the previous case
    // left.
    const struct {
        const char* name;
        MaxSerialScope scope;
        qsizetype written;
        QStringList refused;
        QStringList rows;
    } cases[] = {
        {"a prefix that matches nothing changes nothing",
         {.docType = "01", .clsId = "01", .group = "01", .prefix = "Q"},
         0,
         {},
         untouched},
        {"a prefix changes its own classes only, whatever group they held",
         {.docType = "01", .clsId = "01", .group = "01", .prefix = "TP"},
         2,
         {},
         {"01 01 G259.29  21 01", "01 01 GONE  9 01", "01 01 H164  3 01", "01 01 I247.5  1203",
          "01 01 TP311.13  12 01", "01 01 TP312  45 01", "02 04 025.04 E 35 02"}},
        {"the whole scope gives a row without a group its group and keeps a class without call numbers",
         {.docType = "01", .clsId = "01", .group = "01"},
         5,
         {},
         {"01 01 G259.29  21 01", "01 01 GONE  9 01", "01 01 H164  3 01", "01 01 I247.5  1203 01",
          "01 01 TP311.13  12 01", "01 01 TP312  45 01", "02 04 025.04 E 35 02"}},
        {"letter-led serials are refused and their row kept with its prefix",
         {.docType = "02", .clsId = "04", .group = "02"},
         0,
         {"025.04", "025.3"},
         {"01 01 G259.29  21 01", "01 01 GONE  9 01", "01 01 H164  3 01", "01 01 I247.5  1203 01",
          "01 01 TP311.13  12 01", "01 01 TP312  45 01", "02 04 025.04 E 35 02"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> shown;
        // The callback is called once per class handled, refused or written, which the count check
        // below relies on.
        const std::optional<MaxSerialOutcome> outcome = RebuildMaxClassSerials(
            c.scope, [&](const QString& classNo, qsizetype) { shown.push_back(classNo); });
        // No outcome means the run failed.
        ASSERT_TRUE(outcome) << gLastErr.description.toStdString();
        EXPECT_EQ(outcome->written, c.written);
        QStringList refused;
        for (const RefusedClass& r : outcome->refused) {
            refused << r.classNo;
            EXPECT_FALSE(r.reason.isEmpty());
        }
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(static_cast<qsizetype>(shown.size()), c.written + refused.size());
        EXPECT_EQ(rows(), c.rows);
    }
}

TEST_P(CallNoTools, PrefixesAreTakenAsTheyStand) {
    // The underscore in this call number lets the cases tell a literal "_" from a LIKE wildcard.
    run(QStringLiteral(
        "INSERT INTO call_no_lst(call_no,cls_id,marc_rec_no) VALUES('T_312/9','01','0000000001')"));
    const struct {
        const char* prefix;
        // "_" and "%" match nothing because they are compared literally. "T_" matches only the row
        // that holds an underscore.
        QStringList callNos;
    } cases[] = {
        {"_", {}},
        {"%", {}},
        {"T_", {QStringLiteral("T_312/9")}},
        {"TP31", {QStringLiteral("TP311.13/12"), QStringLiteral("TP312/45"), QStringLiteral("TP312/7")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(callNos({.kind = CallNoScope::Kind::Prefix, .prefix = QLatin1String(c.prefix)}), c.callNos)
            << c.prefix;
    // A rebuild restricted to the literal prefix "_" finds no class and writes no row.
    const std::optional<MaxSerialOutcome> outcome = RebuildMaxClassSerials({.docType = QStringLiteral("01"),
                                                                            .clsId = QStringLiteral("01"),
                                                                            .group = QStringLiteral("01"),
                                                                            .prefix = QStringLiteral("_")});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->written, 0);
}

TEST_P(CallNoTools, AFailedRecomputationKeepsTheOldNumbers) {
    // H164 is set to 99 and rows for TP312 are refused, so the run must fail partway.
    run(QStringLiteral("UPDATE max_class_serial SET max_serial=99 WHERE cls_no='H164'"));
    refuseValue(QStringLiteral("max_class_serial"), QStringLiteral("cls_no"), QStringLiteral("TP312"));
    EXPECT_FALSE(RebuildMaxClassSerials(
        {.docType = QStringLiteral("01"), .clsId = QStringLiteral("01"), .group = QStringLiteral("01")}));
    // After the failure, H164 keeps 99 and TP311.13 keeps 12: nothing of the failed run stays.
    EXPECT_EQ(maxSerial("H164"), QStringLiteral("99"));
    EXPECT_EQ(maxSerial("TP311.13"), QStringLiteral("12"));
}

// Each test runs once per engine from testEngines, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, CallNoTools, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
