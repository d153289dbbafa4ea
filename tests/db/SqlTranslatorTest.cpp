/*
 * Tests the translation of Oracle SQL into the SQLite and PostgreSQL dialects, the parsing of
 * literal-only anonymous blocks into procedure calls, and the splitting of SQL scripts into
 * statements.
 */
#include "SqlTranslator.h"

#include "AnonymousBlock.h"
#include "SqlScript.h"

#include <gtest/gtest.h>

using vellum::db::Dialect;
using vellum::db::SqlTranslator;

namespace {

struct TranslationCase {
    const char* oracle;
    const char* sqlite;
    const char* postgres; // nullptr: same as sqlite
};

// Cases cover rownum turned into LIMIT (rownum < 3 becomes LIMIT 2), an empty literal becoming
// NULL, and || becoming concat. They also cover names with $ or # being quoted, sysdate and
// session kills differing per engine, and || inside a string literal being left alone.
const TranslationCase translations[] = {
    {"select marc03 from marc_data where rownum=1", "select marc03 from marc_data  LIMIT 1", nullptr},
    {"SELECT a FROM t WHERE x = 'A' AND rownum <= 5 ORDER BY a",
     "SELECT a FROM t WHERE x = 'A'  ORDER BY a LIMIT 5", nullptr},
    {"SELECT a FROM t WHERE rownum < 3 AND x = 1", "SELECT a FROM t WHERE  x = 1 LIMIT 2", nullptr},
    {"SELECT a FROM (SELECT b FROM t WHERE rownum=1) q", "SELECT a FROM (SELECT b FROM t  LIMIT 1) q",
     nullptr},
    {"UPDATE t SET a = '' WHERE b = 'O''Brien'", "UPDATE t SET a = NULL WHERE b = 'O''Brien'", nullptr},
    {"SELECT 'a'||b||chr(39) FROM t", "SELECT concat('a', b, chr(39)) FROM t", nullptr},
    {"SELECT 'kill '||s.sid||','||s.serial# FROM v$session s",
     "SELECT concat('kill ', s.sid, ',', s.\"serial#\") FROM \"v$session\" s", nullptr},
    {"SELECT nvl(a,'x') || (b || c) FROM t", "SELECT concat(nvl(a,'x'), (concat(b, c))) FROM t", nullptr},
    {"SELECT sysdate FROM dual", "SELECT datetime('now','localtime') FROM dual",
     "SELECT LOCALTIMESTAMP(0) FROM dual"},
    {"SELECT a FROM t MINUS SELECT a FROM u", "SELECT a FROM t EXCEPT SELECT a FROM u", nullptr},
    {" ANALYZE TABLE reader COMPUTE STATISTICS", "ANALYZE reader", nullptr},
    {"SELECT 'x || y' FROM t", "SELECT 'x || y' FROM t", nullptr},
    {"alter system kill session '123,4567'", "SELECT 0",
     "DO $$BEGIN IF NOT pg_terminate_backend(123) THEN "
     "RAISE EXCEPTION 'ORA-00030: User session ID does not exist'; END IF; END$$"},
    {"alter system kill session'123,4567'", "SELECT 0",
     "DO $$BEGIN IF NOT pg_terminate_backend(123) THEN "
     "RAISE EXCEPTION 'ORA-00030: User session ID does not exist'; END IF; END$$"},
    // An operand missing: left for the database to report, not read past the statement.
    {"SELECT a ||", "SELECT a ||", nullptr},
    {"SELECT a || t.", "SELECT a || t.", nullptr},
    {"|| 'x' FROM t", "|| 'x' FROM t", nullptr},
};

TEST(SqlTranslator, RewritesOracleFormsForEachEngine) {
    SqlTranslator sqlite(Dialect::SQLite);
    SqlTranslator postgres(Dialect::PostgreSQL);
    for (const auto& c : translations) {
        // Blanks left where a condition was cut do not matter.
        const QString sqliteExpected = QString::fromUtf8(c.sqlite).simplified();
        // A null postgres field falls back to the sqlite expectation.
        const QString postgresExpected = QString::fromUtf8(c.postgres ? c.postgres : c.sqlite).simplified();
        // simplified() on both sides removes the doubled blanks left where a rownum condition was
        // cut.
        EXPECT_EQ(sqlite.translate(QString::fromUtf8(c.oracle)).simplified(), sqliteExpected) << c.oracle;
        EXPECT_EQ(postgres.translate(QString::fromUtf8(c.oracle)).simplified(), postgresExpected) << c.oracle;
    }
}

TEST(AnonymousBlock, ParsesLiteralArguments) {
    const auto calls = vellum::db::parseAnonymousBlock(QStringLiteral(
        "Begin xt_log_detl('60001','O''Brien',NULL,-12.5,'',unistr('\\4E2D\\6587\\\\'),:SVRDATE); end;"));
    ASSERT_TRUE(calls.has_value());
    ASSERT_EQ(calls->size(), 1u);
    const auto& call = calls->front();
    EXPECT_EQ(call.name, QStringLiteral("xt_log_detl"));
    ASSERT_EQ(call.arguments.size(), 7u);
    // Numbers such as -12.5 come back as their literal text, not as numeric values.
    EXPECT_EQ(call.arguments[0].value, QVariant(QStringLiteral("60001")));
    EXPECT_EQ(call.arguments[1].value, QVariant(QStringLiteral("O'Brien")));
    EXPECT_TRUE(call.arguments[2].value.isNull());
    EXPECT_EQ(call.arguments[3].value, QVariant(QStringLiteral("-12.5")));
    EXPECT_TRUE(call.arguments[4].value.isNull()) << "an empty literal is null";
    // unistr escapes are decoded, and a doubled backslash yields a single backslash.
    EXPECT_EQ(call.arguments[5].value, QVariant(QStringLiteral("中文\\")));
    EXPECT_EQ(call.arguments[6].outputBind, QStringLiteral("SVRDATE"));
}

TEST(AnonymousBlock, RefusesAnythingButLiteralCalls) {
    // Refused forms are expressions, bare identifiers, a missing semicolon, an empty block, text
    // after END, and a statement that is not a call.
    const char* refused[] = {"Begin p('a'||'b'); end;",
                             "Begin p(x); end;",
                             "Begin p('a') end;",
                             "Begin end;",
                             "Begin p('a'); end; drop table t;",
                             "Begin p('a'); delete from t; end;"};
    for (const char* text : refused)
        EXPECT_FALSE(vellum::db::parseAnonymousBlock(QString::fromUtf8(text)).has_value()) << text;
    // A dotted name without parentheses and a numeric argument are both accepted.
    EXPECT_TRUE(vellum::db::parseAnonymousBlock(QStringLiteral("BEGIN a.b; c(1); END;")).has_value());
}

TEST(SqlScript, SplitsAtLineEndsOutsideQuotesAndBodies) {
    const auto parts =
        vellum::db::splitSqlScript(QStringLiteral("-- heading\nCREATE TABLE a (x INTEGER);\n"
                                                  "INSERT INTO a VALUES ('1;\n2');\n"
                                                  "CREATE FUNCTION f() RETURNS int AS $$\nSELECT 1;\n$$ "
                                                  "LANGUAGE sql\n--;\n-- only a comment;\n"));
    // The quoted "1;\n2" and the $$ function body do not split, and the trailing comment lines add
    // no part of their own.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(parts[1].contains(QLatin1String("'1;\n2'")));
    EXPECT_TRUE(parts[2].endsWith(QLatin1String("LANGUAGE sql")));
}

} // namespace
