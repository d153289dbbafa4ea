/*
 * Checks RuleMatcher on rows of a rule name, locations, circulation types, reader types and
 * departments. In these rows a comma separates a list of whole codes, and "*" matches anything.
 * match must return the index of the last row that fits all four values, or nothing. deadRows must
 * flag each row that some later row covers for every input the earlier row matches.
 */
#include "RuleMatcher.h"

#include <gtest/gtest.h>

namespace {

// The department defaults to "*", so a row has no department restriction unless it gives one.
RuleCombination row(const char* rule, const char* locations, const char* circTypes, const char* readerTypes,
                    const char* departments = "*") {
    return {QLatin1String(rule), QLatin1String(locations), QLatin1String(circTypes),
            QLatin1String(readerTypes), QLatin1String(departments)};
}

// The demo list: defaults per reader group first, special cases below them.
const std::vector<RuleCombination> Demo = {
    row("R1", "*", "*", "01,06"),       row("R2", "*", "*", "02,03"),      row("R3", "*", "*", "04,05"),
    row("R4", "WWLT", "04", "*"),       row("R6", "ZWLT,NHLT", "05", "*"), row("R5", "GJS", "*", "*", ""),
    row("R7", "ZWLT", "*", "01", "02"),
};

// In each case the highest matching index wins. For example, reader 01, circulation 04 and
// location WWLT fit rows 0 and 3, so the result is 3.
TEST(RuleMatcher, TheLowestMatchingRowWins) {
    const RuleMatcher matcher(Demo);
    const struct {
        const char* reader;
        const char* circ;
        const char* location;
        const char* department;
        int expected; // -1: none
    } cases[] = {
        {"01", "01", "ZWLT", "", 0},   // only the default: the department row needs a department
        {"06", "02", "NHLT", "", 0},   // second code of a list
        {"03", "01", "ZWLT", "", 1},   //
        {"01", "04", "WWLT", "", 3},   // "*" reader types below the default
        {"02", "05", "NHLT", "", 4},   // second location of a list
        {"02", "05", "WWLT", "", 1},   // location not in the list
        {"04", "01", "GJS", "", 5},    // empty department restricts nothing
        {"01", "01", "ZWLT", "02", 6}, // the department restriction
        {"01", "01", "ZWLT", "03", 0}, // another department
        {"07", "01", "ZWLT", "", -1},  // no row for that reader type
        {"0", "01", "ZWLT", "", -1},   // codes are whole, not prefixes
    };
    // The department is passed as given, and an empty department fails a row that names one, as
    // row 6 shows.
    for (const auto& c : cases) {
        const std::optional<int> found =
            matcher.match({QLatin1String(c.reader), QLatin1String(c.circ), QLatin1String(c.location),
                           QLatin1String(c.department)});
        EXPECT_EQ(found.value_or(-1), c.expected)
            << c.reader << " " << c.circ << " " << c.location << " " << c.department;
    }
}

// A row is dead only when a later row covers all of its combinations. The order inside a list is
// ignored. An empty department covers "02", but not the other way round. Of two identical rows,
// the earlier one is dead.
TEST(RuleMatcher, MarksRowsThatARowFurtherDownCovers) {
    const struct {
        std::vector<RuleCombination> rows;
        std::vector<bool> dead;
    } cases[] = {
        {Demo, {false, false, false, false, false, false, false}},
        {{row("A", "ZWLT", "01", "01"), row("B", "*", "*", "*")}, {true, false}},
        {{row("A", "*", "*", "*"), row("B", "ZWLT", "01", "01")}, {false, false}},
        {{row("A", "ZWLT", "01,02", "01"), row("B", "ZWLT,WWLT", "02,01", "01,02")}, {true, false}},
        {{row("A", "ZWLT", "01,02", "01"), row("B", "ZWLT", "01", "*")}, {false, false}},
        {{row("A", "*", "01", "01"), row("B", "ZWLT", "01", "01")}, {false, false}},
        {{row("A", "ZWLT", "01", "01", "02"), row("B", "ZWLT", "01", "01", "")}, {true, false}},
        {{row("A", "ZWLT", "01", "01", ""), row("B", "ZWLT", "01", "01", "02")}, {false, false}},
        {{row("A", "ZWLT", "01", "01"), row("B", "ZWLT", "01", "01"), row("C", "WWLT", "01", "01")},
         {true, false, false}},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(RuleMatcher(cases[i].rows).deadRows(), cases[i].dead) << "case " << i;
}

// Row i has location L(i % 7) and wildcards elsewhere. For L3 the last row is 199 - (199 - 3) % 7
// = 199 - 0 = 199. Only the last row of each of the 7 locations stays alive, so exactly 7 entries
// are false.
TEST(RuleMatcher, ManyRowsSpanSeveralWords) {
    std::vector<RuleCombination> rows;
    for (int i = 0; i < 200; ++i)
        rows.push_back({QString::number(i),
                        QStringLiteral("L%1").arg(i % 7),
                        QStringLiteral("*"),
                        QStringLiteral("*"),
                        {}});
    const RuleMatcher matcher(rows);
    EXPECT_EQ(
        matcher.match({QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("L3"), {}}).value_or(-1),
        199 - (199 - 3) % 7);
    const std::vector<bool> dead = matcher.deadRows();
    EXPECT_TRUE(dead[3]);
    EXPECT_FALSE(dead[199 - (199 - 3) % 7]);
    EXPECT_EQ(std::count(dead.begin(), dead.end(), false), 7);
}

} // namespace
