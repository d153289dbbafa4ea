#include "AdminCommands.h"
#include "Engine.h"
#include "OraObjects.h"
#include "PasswordHash.h"
#include "RuntimeEnv.h"
#include "SchemaInstaller.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(AdminInit, CreatesOnceAndRefusesForeignDatabases) {
    QTemporaryDir dir;
    const QString dsn = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("DAT/new.db"));
    const auto first = vellum::admin::initDatabase(dsn, {}, {}, QStringLiteral("Secret"), false);
    EXPECT_TRUE(first.created);
    const auto second = vellum::admin::initDatabase(dsn, {}, {}, QStringLiteral("Other"), false);
    EXPECT_FALSE(second.created);

    auto engine = vellum::db::openEngine(dsn, {}, {}, dir.path());
    const auto root = engine->query(QStringLiteral("SELECT password FROM lib_worker WHERE wkr_no = 'ROOT'"));
    ASSERT_EQ(root.rowCount, 1);
    EXPECT_TRUE(LIB_CheckPassword(QStringLiteral("secret"), root.at(0, 0).toString()))
        << "the first password stays";
    EXPECT_EQ(engine->query(QStringLiteral("SELECT count(*) FROM msg_mst")).at(0, 0).toInt() > 50, true);

    const QString foreign = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("foreign.db"));
    {
        auto other = vellum::db::openEngine(foreign, {}, {}, dir.path(), true);
        other->execute(QStringLiteral("CREATE TABLE accounts (id INTEGER)"));
    }
    EXPECT_THROW(vellum::admin::initDatabase(foreign, {}, {}, QStringLiteral("Secret"), false),
                 std::exception);
    auto other = vellum::db::openEngine(foreign, {}, {}, dir.path());
    EXPECT_EQ(other->tableNames(), QStringList{QStringLiteral("accounts")}) << "nothing was added";
}

TEST(AdminDemo, LaysOutAProgramFolderThatStarts) {
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("demo"));
    vellum::admin::createDemoFolder(home, QStringLiteral("Secret"));
    for (const char* path : {"vellum.ini", "CFG/MarcInfo.ini", "DAT/vellum.db", "LOG", "TMP", "CFG/BM/Z3950"})
        EXPECT_TRUE(QFile::exists(QDir(home).filePath(QLatin1String(path)))) << path;
    EXPECT_THROW(vellum::admin::createDemoFolder(home, QStringLiteral("Secret")), std::exception)
        << "an existing folder is never overwritten";
    IniFile ini;
    ASSERT_TRUE(ini.load(QDir(home).filePath(QStringLiteral("vellum.ini"))));
    auto engine = vellum::db::openEngine(
        ini.value(ini.value(QStringLiteral("LIB-DATA"), QStringLiteral("LIB_SERVER")), QStringLiteral("DSN")),
        {}, {}, home);
    EXPECT_GE(engine->query(QStringLiteral("SELECT count(*) FROM location_lst")).at(0, 0).toInt(), 20);
    EXPECT_GE(engine
                  ->query(QStringLiteral("SELECT count(*) FROM loca_comp_lst WHERE comp_name = ?"),
                          {QSysInfo::machineHostName()})
                  .at(0, 0)
                  .toInt(),
              1);
}

TEST(AdminInit, WorksOnTheServerToo) {
    if (qEnvironmentVariableIsEmpty("VELLUM_TEST_PG_DSN"))
        GTEST_SKIP() << "no PostgreSQL server given";
    testsupport::TestDatabase database("postgresql", false);
    const auto again = vellum::admin::initDatabase(database.dsn(), {}, {}, QStringLiteral("Secret"), false);
    EXPECT_FALSE(again.created);
}

} // namespace
