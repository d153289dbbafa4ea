/*
 * Recreates an older schema on each engine by dropping or deleting what later versions add and
 * recording version 3. It then checks that installSchema upgrades it once to SchemaVersion, does
 * nothing on a second run, and leaves version 3 whole when the upgrade fails.
 */
#include "Engine.h"
#include "SchemaInstaller.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace vellum::schema;

namespace {

// A database as the oldest upgradable version left it: without what the later versions added.
class SchemaUpgrade : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        SKIP_UNLESS_ENGINE_AVAILABLE(GetParam());
        database = std::make_unique<testsupport::TestDatabase>(GetParam(), false);
        engine = database->connect();
        // Removes the later versions' two tables, two log types and statistics rows, then resets
        // the version table so its highest entry is 3.
        for (const char* statement :
             {"DROP TABLE print_style", "DROP TABLE print_style_used",
              "DELETE FROM log_type WHERE log_type IN ('60060', '60061')", "DELETE FROM stat_cls_comp",
              "DELETE FROM stat_type_detl", "DELETE FROM stat_type_code WHERE stat_type_code = 'N02'",
              "DELETE FROM vellum_schema",
              "INSERT INTO vellum_schema (version) VALUES (3)"})
            engine->execute(QLatin1String(statement));
    }

    // count reads the first column of the first row as an integer, and version takes the highest
    // recorded version.
    int count(const char* sql) { return engine->query(QLatin1String(sql)).at(0, 0).toInt(); }
    int version() { return count("SELECT max(version) FROM vellum_schema"); }

    std::unique_ptr<testsupport::TestDatabase> database;
    std::unique_ptr<vellum::db::Engine> engine;
};

TEST_P(SchemaUpgrade, AnOlderDatabaseGetsEachLaterVersionsChangesOnce) {
    ASSERT_TRUE(holdsOurSchema(*engine));
    EXPECT_EQ(installSchema(*engine, {}), InstallOutcome::Upgraded);
    EXPECT_EQ(version(), SchemaVersion);
    EXPECT_EQ(count("SELECT count(*) FROM print_style"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM log_type WHERE log_type IN ('60060', '60061')"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM stat_type_code WHERE stat_type_code = 'N02'"), 1);
    // A second run finds nothing left to do.
    EXPECT_EQ(installSchema(*engine, {}), InstallOutcome::AlreadyCurrent);
}

TEST_P(SchemaUpgrade, AFailedUpgradeLeavesTheOlderVersionWhole) {
    // Recreates print_style_used, which SetUp dropped, with a stray column so that installSchema
    // throws. Afterwards none of the upgrade's changes may be visible.
    engine->execute(QStringLiteral("CREATE TABLE print_style_used (stray INTEGER)"));
    EXPECT_ANY_THROW(installSchema(*engine, {}));
    EXPECT_EQ(version(), 3);
    EXPECT_FALSE(engine->tableExists(QStringLiteral("print_style")));
    EXPECT_EQ(count("SELECT count(*) FROM log_type WHERE log_type IN ('60060', '60061')"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, SchemaUpgrade, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
