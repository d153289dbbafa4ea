/*
 * Checks that sorting, comparing, range filters and max give byte order on SQLite, on PostgreSQL
 * with its default collation, and on a PostgreSQL database created with an ICU locale. Every
 * database gets the same workstation rows and must return the same rows for each query.
 */
#include "Engine.h"
#include "support/TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

using testsupport::TestDatabase;

namespace {

// Workstations whose names and location codes mix case, blanks and punctuation, the texts on which
// a language's collation and byte order disagree.
const char* const Workstations[][2] = {
    {"lab-2", "abc"}, {"LAB1", "BMB"}, {"Lab_3", "_x"}, {"desk", "Zq"},
    {"Desk 9", "9a"}, {"a-z", "a"},    {"Zeta", "zz"},
};

struct Case {
    const char* query;
    QStringList expected;
};

// Reads the first column of each row as text.
QStringList firstColumn(vellum::db::Engine& engine, const QString& sql) {
    const vellum::db::ResultSet rows = engine.query(sql);
    QStringList out;
    for (qsizetype r = 0; r < rows.rowCount; ++r)
        out << rows.at(r, 0).toString();
    return out;
}

// Looks for any ICU collation on the server; without one the ICU database cannot be made and the
// test is skipped.
bool serverHasIcu() {
    TestDatabase probe("postgresql", false);
    return probe.connect()
               ->query(QStringLiteral("SELECT count(*) FROM pg_collation WHERE collprovider = 'i'"))
               .at(0, 0)
               .toLongLong() > 0;
}

TEST(ByteWiseText, ListsAndRangesAreTheSameOnEveryEngineWhateverTheDatabasesCollation) {
    SKIP_UNLESS_ENGINE_AVAILABLE("postgresql");
    if (!serverHasIcu())
        GTEST_SKIP() << "the server has no ICU collations";
    const struct {
        std::unique_ptr<TestDatabase> database;
        bool icu;
    } databases[] = {
        {std::make_unique<TestDatabase>("sqlite", false), false},
        {std::make_unique<TestDatabase>("postgresql", false), false},
        {std::make_unique<TestDatabase>(
             "postgresql", false,
             QStringLiteral("LOCALE_PROVIDER icu ICU_LOCALE 'en-US' TEMPLATE template0")),
         true},
    };
    // The expected lists are in byte order. Uppercase sorts before lowercase, so Zeta comes before
    // a-z. Underscore falls between the two cases, so _x is less than a. The range A to Z keeps
    // only BMB, because Zq sorts after Z.
    const Case cases[] = {
        {"SELECT comp_name FROM loca_comp_lst ORDER BY comp_name",
         {"Desk 9", "LAB1", "Lab_3", "Zeta", "a-z", "desk", "lab-2"}},
        {"SELECT comp_name FROM loca_comp_lst WHERE location < 'a' ORDER BY comp_name",
         {"Desk 9", "LAB1", "Lab_3", "desk"}},
        {"SELECT comp_name FROM loca_comp_lst WHERE location BETWEEN 'A' AND 'Z' ORDER BY location DESC",
         {"LAB1"}},
        {"SELECT location || comp_name FROM loca_comp_lst WHERE comp_name > 'Zeta' ORDER BY 1",
         {"Zqdesk", "aa-z", "abclab-2"}},
        {"SELECT max(comp_name) FROM loca_comp_lst WHERE comp_name < 'a'", {"Zeta"}},
    };
    for (const auto& [database, icu] : databases) {
        SCOPED_TRACE(database->dsn().toStdString());
        const auto engine = database->connect();
        // First confirms that each PostgreSQL database uses the locale provider its entry claims,
        // so the ICU case really runs under ICU.
        if (database->isPostgres()) {
            ASSERT_EQ(
                firstColumn(*engine, QStringLiteral("SELECT count(*) FROM pg_database WHERE datlocprovider "
                                                    "= 'i' AND datname = current_database()")),
                QStringList{icu ? QStringLiteral("1") : QStringLiteral("0")});
        }
        // Every engine receives the same rows in the same order, bound as parameters.
        for (const auto& [name, location] : Workstations)
            engine->execute(QStringLiteral("INSERT INTO loca_comp_lst (comp_name, location) VALUES (?, ?)"),
                            {QString::fromUtf8(name), QString::fromUtf8(location)});
        for (const Case& c : cases)
            EXPECT_EQ(firstColumn(*engine, QString::fromUtf8(c.query)), c.expected) << c.query;
    }
}

} // namespace
