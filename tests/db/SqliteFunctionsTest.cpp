/*
 * Exercises the SQL functions that vellum::db::registerOracleFunctions adds to a SQLite
 * connection, and the schema support script that builds Oracle-style views on top of them. The
 * fixture opens a fresh in-memory database for each test and registers the functions before the
 * test body runs. Most tests list expression/expected pairs; expectAll evaluates each as "SELECT
 * expression" through firstRow, which renders the first row as text, as kNull for SQL NULL, or as
 * the connection's error behind kErrorPrefix. SqliteSupportScriptTest splits the script on "--;"
 * lines, runs each chunk as exactly one statement, installs it twice and then queries the views.
 */
#include "db/SqliteFunctions.h"

#include "TestPaths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <span>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Marker firstRow writes when a column is SQL NULL, so an expected value can tell NULL from empty
// text: nvl('', 'b') must give "" while nvl(NULL, NULL) must give kNull.
constexpr const char kNull[] = "<null>";
// Prefix firstRow puts before a SQLite error message, so a failing call never compares equal to an
// ordinary text result.
constexpr std::string_view kErrorPrefix = "error: ";

// One expectation: the SQL expression and the text firstRow must produce for it; expression views
// the string literals of the case arrays, which outlive the loop.
struct Case {
    std::string_view expression;
    std::string expected;
};

// Deleter for the connection held in db_, so the database is closed when the fixture is destroyed.
struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
// Deleter for Statement; unique_ptr never calls it on a null pointer, so a failed prepare leaves
// nothing to finalize.
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Builds expected error text in the same form firstRow produces, e.g. error("ORA-01722: invalid
// number") gives "error: ORA-01722: invalid number".
std::string error(std::string_view message) {
    return std::string(kErrorPrefix) + std::string(message);
}

class SqliteFunctionsTest : public ::testing::Test {
protected:
    // ":memory:" gives each test its own private database, so the tables created in one test do
    // not exist in the next.
    SqliteFunctionsTest() {
        sqlite3* raw = nullptr;
        sqlite3_open(":memory:", &raw);
        db_.reset(raw);
        vellum::db::registerOracleFunctions(db_.get());
    }

    // One row, one column: its text, kNull, or the error prefixed with kErrorPrefix.
    std::string evaluate(std::string_view expression) {
        // A one-expression SELECT has one column, and both error paths of firstRow return a
        // one-element vector, so front() always has an element here.
        return firstRow("SELECT " + std::string(expression)).front();
    }

    // Reads only the first row; the statement is finalized when the local unique_ptr goes out of
    // scope, on every return path.
    std::vector<std::string> firstRow(const std::string& sql) {
        const auto statement = prepare(sql);
        if (!statement) {
            return {error(sqlite3_errmsg(db_.get()))};
        }
        // Any result other than SQLITE_ROW is reported as the connection's error; this is how a
        // function that raises an error during evaluation, such as to_number('abc'), produces its
        // "error: ORA-..." text.
        if (sqlite3_step(statement.get()) != SQLITE_ROW) {
            return {error(sqlite3_errmsg(db_.get()))};
        }
        std::vector<std::string> row;
        for (int column = 0; column < sqlite3_column_count(statement.get()); ++column) {
            // sqlite3_column_text converts integers and reals to SQLite's own text form and
            // returns null for SQL NULL, which is why typeof(...) cases compare against words like
            // "integer".
            const auto* text = sqlite3_column_text(statement.get(), column);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : kNull);
        }
        return row;
    }

    // Length -1 makes SQLite read up to the terminating NUL; when tail is given it is set to the
    // first byte after the first statement, which install uses to detect extra statements. On
    // failure raw stays null and the returned Statement is empty.
    Statement prepare(const std::string& sql, const char** tail = nullptr) {
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, tail);
        return Statement(raw);
    }

    // EXPECT rather than ASSERT lets every case run after one fails; streaming the expression
    // names the failing case in the output.
    void expectAll(std::span<const Case> cases) {
        for (const auto& [expression, expected] : cases) {
            EXPECT_EQ(evaluate(expression), expected) << expression;
        }
    }

    // sqlite3_exec runs every statement in sql; SQLite allocates message only on error, and
    // sqlite3_free accepts a null pointer.
    void expectSucceeds(const std::string& sql) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }

    std::unique_ptr<sqlite3, CloseDatabase> db_;
};

// The typeof cases check that nvl returns the first non-null argument with its own storage class
// rather than converting it to text.
TEST_F(SqliteFunctionsTest, NvlReturnsTheFirstArgumentUnlessNullKeepingItsType) {
    const Case cases[] = {
        {"nvl(NULL, 'b')", "b"},
        {"nvl('a', 'b')", "a"},
        {"nvl('', 'b')", ""},
        {"nvl(NULL, NULL)", kNull},
        {"typeof(nvl(7, 'x'))", "integer"},
        {"typeof(nvl(NULL, x'00'))", "blob"},
    };
    expectAll(cases);
}

// Positions count characters, not bytes: in 'ééa€a' the 'a' is at 3. A negative start counts from
// the end and searches backwards: with -3 on the 6-character 'banana' the search starts at 4 and
// finds 'an' there; with -4 it starts at 3 and finds 'an' at 2. Occurrences may overlap ('aaa',
// 'aa', 1, 2 gives 2); start 0 or past the end gives 0, an empty needle gives NULL and occurrence
// 0 is an error.
TEST_F(SqliteFunctionsTest, InstrCountsCharactersAndSearchesBackwardsFromNegativeStart) {
    const Case cases[] = {
        {"instr('banana', 'an')", "2"},
        {"instr('banana', 'x')", "0"},
        {"instr('banana', 'an', 3)", "4"},
        {"instr('banana', 'an', 1, 2)", "4"},
        {"instr('banana', 'an', 1, 3)", "0"},
        {"instr('aaa', 'aa', 1, 2)", "2"},
        {"instr('banana', 'an', -1)", "4"},
        {"instr('banana', 'an', -3)", "4"},
        {"instr('banana', 'an', -4)", "2"},
        {"instr('banana', 'a', -1, 3)", "2"},
        {"instr('banana', 'an', 0)", "0"},
        {"instr('banana', 'an', 7)", "0"},
        {"instr('banana', 'b', -7)", "0"},
        {"instr('ééa€a', 'a')", "3"},
        {"instr('ééa€a', 'a', -1)", "5"},
        {"instr('ééa€a', '€')", "4"},
        {"instr(12345, 34)", "3"},
        {"instr(NULL, 'a')", kNull},
        {"instr('abc', NULL)", kNull},
        {"instr('abc', 'a', NULL)", kNull},
        {"instr('abc', '')", kNull},
        {"instr('abc', 'a', 1, 0)", error("ORA-01428: argument '0' is out of range")},
    };
    expectAll(cases);
}

// Start 0 acts as 1, a negative start counts from the end, and a start before the beginning or
// after the end gives NULL, as does a length of zero or less. Fractional arguments are truncated:
// start 2.9 and length 2.9 become 2 and 2, giving "el". Numbers are first written as text the way
// to_char writes them, so 3.0 becomes "3".
TEST_F(SqliteFunctionsTest, SubstrFollowsOracleForStartZeroNegativeStartAndShortLength) {
    const Case cases[] = {
        {"substr('hello', 2)", "ello"},    {"substr('hello', 0, 2)", "he"},
        {"substr('hello', 1, 2)", "he"},   {"substr('hello', -3)", "llo"},
        {"substr('hello', -3, 2)", "ll"},  {"substr('hello', -5, 1)", "h"},
        {"substr('hello', -6)", kNull},    {"substr('hello', 6)", kNull},
        {"substr('hello', 4, 10)", "lo"},  {"substr('hello', 2, 0)", kNull},
        {"substr('hello', 2, -1)", kNull}, {"substr('hello', 2.9, 2.9)", "el"},
        {"substr('héllo€', 2, 2)", "él"},  {"substr('héllo€', -1)", "€"},
        {"substr(12345, 2, 3)", "234"},    {"substr(3.0, 1)", "3"},
        {"substr(2.5, 2)", ".5"},          {"substr(NULL, 1)", kNull},
        {"substr('hello', NULL)", kNull},  {"substr('hello', 1, NULL)", kNull},
    };
    expectAll(cases);
}

// Surrounding spaces are trimmed and text that is empty after trimming gives NULL. An integral
// result stays integer, even '1e3'; the largest 64-bit integer stays integer, while a value ten
// times larger becomes real. Hex, "inf", embedded spaces and incomplete exponents are refused with
// ORA-01722, and a value too large for a double with ORA-01426.
TEST_F(SqliteFunctionsTest, ToNumberParsesTrimmedTextAndRejectsAnythingElse) {
    const Case cases[] = {
        {"to_number(' 12 ')", "12"},
        {"typeof(to_number(' 12 '))", "integer"},
        {"to_number('-1.5')", "-1.5"},
        {"to_number('+.5')", "0.5"},
        {"to_number('5.')", "5"},
        {"typeof(to_number('1e3'))", "integer"},
        {"to_number('-1E3')", "-1000"},
        {"to_number('2.5e-1')", "0.25"},
        {"to_number('9223372036854775807')", "9223372036854775807"},
        {"typeof(to_number('92233720368547758070'))", "real"},
        {"typeof(to_number(2.5))", "real"},
        {"to_number(7)", "7"},
        {"to_number('')", kNull},
        {"to_number('   ')", kNull},
        {"to_number(NULL)", kNull},
        {"to_number('abc')", error("ORA-01722: invalid number")},
        {"to_number('12abc')", error("ORA-01722: invalid number")},
        {"to_number('1 2')", error("ORA-01722: invalid number")},
        {"to_number('1e')", error("ORA-01722: invalid number")},
        {"to_number('.')", error("ORA-01722: invalid number")},
        {"to_number('inf')", error("ORA-01722: invalid number")},
        {"to_number('0x10')", error("ORA-01722: invalid number")},
        {"to_number('1e999')", error("ORA-01426: numeric overflow")},
    };
    expectAll(cases);
}

TEST_F(SqliteFunctionsTest, ToCharWritesNumbersAsTheirShortestDecimalText) {
    const Case cases[] = {
        {"to_char(3.0)", "3"},
        {"to_char(2.5)", "2.5"},
        {"to_char(-0.5)", "-0.5"},
        {"to_char(-0.0)", "0"},
        {"to_char(100)", "100"},
        {"to_char(0.1 + 0.2)", "0.30000000000000004"},
        {"to_char(1e-7)", "0.0000001"},
        {"to_char(1e20)", "100000000000000000000"},
        {"to_char(1e300)", "1e+300"},
        {"to_char(NULL)", kNull},
        {"to_char('2024-03-05')", "2024-03-05"},
        {"to_char('text')", "text"},
        {"to_char(5, 'yyyy')", error("ORA-01481: invalid number format model")},
    };
    expectAll(cases);
}

// With a mask the first argument is read as stored date text. hh is the 12-hour clock, so 14:07
// gives "02" and both 00:30 and 12:30 give "12"; elements are matched case-insensitively, quoted
// text is copied as written, a date without a time counts as 00:00:00, and the year is padded to
// four digits.
TEST_F(SqliteFunctionsTest, ToCharFormatsStoredDatesWithAnOracleMask) {
    const Case cases[] = {
        {"to_char('2024-03-05 14:07:09', 'yyyy-mm-dd')", "2024-03-05"},
        {"to_char('2024-03-05 14:07:09', 'DD/MM/YY HH24:MI:SS')", "05/03/24 14:07:09"},
        {"to_char('2024-03-05 14:07:09', 'hh:mi')", "02:07"},
        {"to_char('2024-03-05 14:07:09', 'Hh12.Mi')", "02.07"},
        {"to_char('2024-03-05 00:30:00', 'hh')", "12"},
        {"to_char('2024-03-05 12:30:00', 'hh')", "12"},
        {"to_char('2024-03-05', 'yyyy \"at\" hh24:mi:ss')", "2024 at 00:00:00"},
        {"to_char('0987-01-02', 'yyyymmdd')", "09870102"},
        {"to_char('2024-03-05', NULL)", kNull},
        {"to_char(NULL, 'yyyy')", kNull},
        {"to_char('2024-03-05', 'yyyy-mon')", error("ORA-01821: date format not recognized")},
        {"to_char('2024-03-05', 'yyyy\"')", error("ORA-01821: date format not recognized")},
        {"to_char('yesterday', 'yyyy')", error("ORA-01861: literal does not match format string")},
    };
    expectAll(cases);
}

// Results are normalized to "YYYY-MM-DD HH:MM:SS". A separator in the mask accepts other
// punctuation and fields may have fewer digits ('2024/3/5'), while quoted text must match exactly.
// Time elements the input lacks become zero, hh 12 maps to hour 00, text left over after the mask
// gives ORA-01830, and each field is range-checked, including 29 February only in a leap year.
TEST_F(SqliteFunctionsTest, ToDateNormalizesTextThatMatchesTheMask) {
    const Case cases[] = {
        {"to_date('2024-03-05', 'yyyy-mm-dd')", "2024-03-05 00:00:00"},
        {"to_date('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS')", "2024-03-05 14:07:09"},
        {"to_date('20240305', 'yyyymmdd')", "2024-03-05 00:00:00"},
        {"to_date('2024/3/5', 'yyyy-mm-dd')", "2024-03-05 00:00:00"},
        {"to_date('2024-03-05', 'yyyy-mm-dd hh24:mi:ss')", "2024-03-05 00:00:00"},
        {"to_date('2024-01-01 12:30', 'yyyy-mm-dd hh:mi')", "2024-01-01 00:30:00"},
        {"to_date('2024-01-01 11:30', 'yyyy-mm-dd hh:mi')", "2024-01-01 11:30:00"},
        {"to_date('day 05 of 2024-03', '\"day \"dd\" of \"yyyy-mm')", "2024-03-05 00:00:00"},
        {"to_date('2024-02-29', 'yyyy-mm-dd')", "2024-02-29 00:00:00"},
        {"to_date(NULL, 'yyyy')", kNull},
        {"to_date('', 'yyyy')", kNull},
        {"to_date('2024', NULL)", kNull},
        {"to_date('abc', 'yyyy')", error("ORA-01861: literal does not match format string")},
        {"to_date('2024-03-05', 'yyyymmdd')", error("ORA-01861: literal does not match format string")},
        {"to_date('2024-x3-05', 'yyyy-mm-dd')", error("ORA-01861: literal does not match format string")},
        {"to_date('2024 at 05', 'yyyy \"on\" dd')", error("ORA-01861: literal does not match format string")},
        {"to_date('2024-03-05 10:00', 'yyyy-mm-dd')",
         error("ORA-01830: date format picture ends before converting entire input string")},
        {"to_date('2024-13-01', 'yyyy-mm-dd')", error("ORA-01843: not a valid month")},
        {"to_date('2023-02-29', 'yyyy-mm-dd')", error("ORA-01839: date not valid for month specified")},
        {"to_date('2024-01-32', 'yyyy-mm-dd')",
         error("ORA-01847: day of month must be between 1 and last day of month")},
        {"to_date('24:00', 'hh24:mi')", error("ORA-01850: hour must be between 0 and 23")},
        {"to_date('13:00', 'hh:mi')", error("ORA-01849: hour must be between 1 and 12")},
        {"to_date('10:60', 'hh24:mi')", error("ORA-01851: minutes must be between 0 and 59")},
        {"to_date('0000-01-01', 'yyyy-mm-dd')",
         error("ORA-01841: (full) year must be between -4713 and +9999, and not be 0")},
        {"to_date('2024', 'yyyy-q')", error("ORA-01821: date format not recognized")},
    };
    expectAll(cases);
}

// Day defaults to 1 and year and month to the local current date; a two-digit year takes the
// current century: in 2025, strftime gives '2025', integer division by 100 gives 20, and
// '24-12-31' must become "2024-12-31 00:00:00".
TEST_F(SqliteFunctionsTest, ToDateTakesMissingFieldsFromTheCurrentMonthAndCentury) {
    const Case cases[] = {
        {"to_date('10:30', 'hh24:mi') = strftime('%Y-%m-01 10:30:00', 'now', 'localtime')", "1"},
        {"to_date('24-12-31', 'yy-mm-dd') = (strftime('%Y', 'now', 'localtime') / 100) || '24-12-31 "
         "00:00:00'",
         "1"},
    };
    expectAll(cases);
}

// Fractional code points are truncated (65.9 gives "A"); negative values, UTF-16 surrogate code
// points and values past U+10FFFF are refused with the argument shown in the message.
TEST_F(SqliteFunctionsTest, ChrBuildsTheCharacterOfACodePoint) {
    const Case cases[] = {
        {"chr(65)", "A"},
        {"chr(65.9)", "A"},
        {"chr(233)", "é"},
        {"chr(8364)", "€"},
        {"chr(128512)", "😀"},
        {"chr(NULL)", kNull},
        {"chr(-1)", error("ORA-01428: argument '-1' is out of range")},
        {"chr(55296)", error("ORA-01428: argument '55296' is out of range")},
        {"chr(1114112)", error("ORA-01428: argument '1114112' is out of range")},
    };
    expectAll(cases);
}

// Text is measured and shown as UTF-16 big-endian: Len counts bytes, each byte is written without
// leading zeros in the requested base (16 hex, 8 octal, decimal when absent or NULL), so 'A' is
// 0,41 in hex and 0,101 in octal. Empty text and NULL both give the text "NULL"; a blob that is
// not valid UTF-8 turns into U+FFFD.
TEST_F(SqliteFunctionsTest, DumpShowsUtf16BigEndianBytes) {
    const Case cases[] = {
        {"dump('AB', 16)", "Typ=1 Len=4: 0,41,0,42"},
        {"dump('AB')", "Typ=1 Len=4: 0,65,0,66"},
        {"dump('AB', 8)", "Typ=1 Len=4: 0,101,0,102"},
        {"dump('é€', 16)", "Typ=1 Len=4: 0,e9,20,ac"},
        {"dump('😀', 16)", "Typ=1 Len=4: d8,3d,de,0"},
        {"dump(12, 16)", "Typ=1 Len=4: 0,31,0,32"},
        {"dump(x'ff', 16)", "Typ=1 Len=2: ff,fd"},
        {"dump('', 16)", "NULL"},
        {"dump(NULL, 16)", "NULL"},
        {"dump('A', NULL)", "Typ=1 Len=2: 0,65"},
    };
    expectAll(cases);
}

TEST_F(SqliteFunctionsTest, UnistrDecodesUtf16EscapesAndRejectsMalformedOnes) {
    const auto malformed =
        error("ORA-30186: '\\' must be followed by four hexadecimal characters or another '\\'");
    const Case cases[] = {
        {"unistr('plain text')", "plain text"},
        {"unistr('a\\00e9b\\20AC')", "aéb€"},
        {"unistr('\\\\ and \\\\\\\\')", "\\ and \\\\"},
        {"unistr('\\d83d\\de00!')", "😀!"},
        {"unistr('')", ""},
        {"unistr(NULL)", kNull},
        {"unistr('\\00e')", malformed},
        {"unistr('\\00g9')", malformed},
        {"unistr('trailing \\')", malformed},
        {"unistr('\\d83d')", malformed},
        {"unistr('\\d83dx')", malformed},
        {"unistr('\\d83d\\0041')", malformed},
        {"unistr('\\de00')", malformed},
    };
    expectAll(cases);
}

// NULL arguments are skipped and only all-NULL gives NULL; '' with NULL keeps the empty text.
// Numbers are written as to_char writes them, so 3.0 contributes "3", and a call with no arguments
// is an error.
TEST_F(SqliteFunctionsTest, ConcatSkipsNullsAndWritesNumbersLikeToChar) {
    const Case cases[] = {
        {"concat('a', NULL, 'b')", "ab"},       {"concat('x')", "x"},
        {"concat(NULL, NULL)", kNull},          {"concat('', NULL)", ""},
        {"concat(1, 2.5, 3.0, '€')", "12.53€"}, {"concat()", error("ORA-00909: invalid number of arguments")},
    };
    expectAll(cases);
}

// SQLite refuses an index expression that calls a function not registered as deterministic;
// to_date reads the current date for missing fields, as the test above shows, and is the one
// expected to be refused here.
TEST_F(SqliteFunctionsTest, OnlyToDateIsBarredFromIndexExpressions) {
    expectSucceeds("CREATE TABLE item (title TEXT, due TEXT)");
    expectSucceeds(
        "CREATE INDEX item_prefix ON item (substr(title, 1, 3), instr(title, ' '), nvl(due, 'x'))");
    expectSucceeds(
        "CREATE INDEX item_due ON item (to_char(due, 'yyyy'), to_number(due), dump(title), unistr(title), "
        "chr(length(title)), concat(title, due))");
    EXPECT_NE(sqlite3_exec(db_.get(), "CREATE INDEX item_date ON item (to_date(due, 'yyyy'))", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
}

// Reuses the fixture, so the functions are already registered on the connection before the script
// is installed.
class SqliteSupportScriptTest : public SqliteFunctionsTest {
protected:
    static std::string script() {
        // VELLUM_SOURCE_DIR is joined to the path by literal concatenation; an unreadable file
        // yields empty text, which gives a single chunk and fails the size check in install.
        std::ifstream file(VELLUM_SOURCE_DIR "/schema/sqlite_support.sql");
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    // The installer runs one statement per chunk between separator lines.
    static std::vector<std::string> chunks(const std::string& text) {
        // Starts with one empty chunk and opens a new one at each line equal to "--;", so n
        // separators give n + 1 chunks: "A\n--;\nB\n--;\n" gives "A\n", "B\n" and "". Lines are
        // compared exactly, so a separator with a trailing space or carriage return stays part of
        // the statement text.
        std::vector<std::string> result(1);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line == "--;") {
                result.emplace_back();
            } else {
                result.back() += line + "\n";
            }
        }
        return result;
    }

    // Empty text counts as blank too.
    static bool isBlank(std::string_view text) {
        return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
    }

    // The last chunk is never run: it must hold only whitespace, so the script has to end with a
    // separator.
    void install() {
        const auto pieces = chunks(script());
        ASSERT_GT(pieces.size(), 1U);
        EXPECT_TRUE(isBlank(pieces.back())) << "text after the last separator: " << pieces.back();
        // A chunk holding only whitespace or comments prepares to a null statement and fails the
        // ASSERT below; an ASSERT here returns from install only, not from the calling test.
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
            const char* tail = nullptr;
            const auto statement = prepare(pieces[i], &tail);
            ASSERT_TRUE(statement) << sqlite3_errmsg(db_.get()) << "\n" << pieces[i];
            // tail points past the first statement, so anything other than whitespace after it
            // means the chunk held a second statement that would otherwise never run.
            EXPECT_TRUE(isBlank(tail)) << "more than one statement in\n" << pieces[i];
            EXPECT_EQ(sqlite3_step(statement.get()), SQLITE_DONE) << sqlite3_errmsg(db_.get());
        }
    }
};

// Installing twice requires every statement in the script to succeed on a database that already
// holds the objects it creates.
TEST_F(SqliteSupportScriptTest, InstallsTwiceAndProvidesTheOracleViews) {
    install();
    install();

    using Row = std::vector<std::string>;
    // dual must hold exactly one row whose dummy column is 'X'.
    EXPECT_EQ(firstRow("SELECT dummy, (SELECT count(*) FROM dual) FROM dual"), (Row{"X", "1"}));
    // Compares inside SQL, so the test does not depend on which SQLite version is linked.
    EXPECT_EQ(firstRow("SELECT value = sqlite_version() FROM nls_database_parameters "
                       "WHERE parameter = 'NLS_RDBMS_VERSION'"),
              Row{"1"});
    EXPECT_EQ(firstRow("SELECT value FROM nls_database_parameters WHERE parameter = 'NLS_CHARACTERSET'"),
              Row{"AL32UTF8"});
    // Exactly two parameters, the two checked above.
    EXPECT_EQ(firstRow("SELECT count(*) FROM nls_database_parameters"), Row{"2"});
    // The client writes v$session unquoted; SQLite accepts '$' inside a name.
    EXPECT_EQ(
        firstRow("SELECT sid, \"serial#\", username, status, osuser, machine, program, logon_time, lockwait, "
                 "last_call_et, sql_hash_value, (SELECT count(*) FROM \"v$session\") FROM v$session"),
        (Row{"1", "1", "VELLUM", "ACTIVE", "", "", "vellum-sys", kNull, kNull, "0", "0", "1"}));
    // v$lock must be empty, yet selecting its named columns checks each one exists, since a
    // missing column makes the prepare fail.
    EXPECT_EQ(firstRow("SELECT count(*) FROM (SELECT id1, sid, request, type, lmode, block FROM \"v$lock\")"),
              Row{"0"});
}

} // namespace
