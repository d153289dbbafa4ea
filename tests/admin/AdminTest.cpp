/*
 * Tests the installation and account commands: database initialisation, the demo program folder,
 * operator passwords and the securing of a server database. Initialisation and the demo folder
 * must create their schema only once and keep the first ROOT password. They must refuse any file
 * or database that is not theirs without changing a byte or leaving a file behind, and they refuse
 * a blank ROOT password before anything is made. Password changes are checked through the stored
 * hash and the log table, and server securing through real logins made with the passwords its
 * report prints. The file tests use SQLite in temporary folders, and the server tests skip unless
 * PostgreSQL is reachable.
 */
#include "AdminCommands.h"
#include "Engine.h"
#include "OraObjects.h"
#include "PasswordHash.h"
#include "PwdScramble.h"
#include "RuntimeEnv.h"
#include "SchemaInstaller.h"
#include "ServerRoles.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(AdminInit, CreatesOnceAndRefusesForeignDatabases) {
    QTemporaryDir dir;
    // The DAT subfolder does not exist yet, so the first init has to make the path as well as the
    // database.
    const QString dsn = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("DAT/new.db"));
    const auto first = vellum::admin::initDatabase(dsn, {}, {}, QStringLiteral("Secret"), false);
    EXPECT_TRUE(first.created);
    // A second init over the schema reports nothing created and leaves the first password in
    // place, as the hash check below confirms.
    const auto second = vellum::admin::initDatabase(dsn, {}, {}, QStringLiteral("Other"), false);
    EXPECT_FALSE(second.created);
    EXPECT_NO_THROW(vellum::admin::initDatabase(dsn, {}, {}, QString(), false))
        << "a database holding the schema needs no ROOT password";

    auto engine = vellum::db::openEngine(dsn, {}, {}, dir.path());
    const auto root = engine->query(QStringLiteral("SELECT password FROM lib_worker WHERE wkr_no = 'ROOT'"));
    ASSERT_EQ(root.rowCount, 1);
    // The password was given as "Secret" and is checked here in lower case, so the check must pass
    // regardless of letter case.
    EXPECT_TRUE(LIB_CheckPassword(QStringLiteral("secret"), root.at(0, 0).toString()))
        << "the first password stays";
    // A freshly created schema comes with its message table filled, here with more than 50 rows.
    EXPECT_EQ(engine->query(QStringLiteral("SELECT count(*) FROM msg_mst")).at(0, 0).toInt() > 50, true);

    const QString foreign = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("foreign.db"));
    {
        // The foreign database holds one unrelated table and is closed at the end of this block,
        // before init opens the same file.
        auto other = vellum::db::openEngine(foreign, {}, {}, dir.path(), true);
        other->execute(QStringLiteral("CREATE TABLE accounts (id INTEGER)"));
    }
    // A database that has tables but not this schema is refused, and the table list below shows
    // that init added nothing to it.
    EXPECT_THROW(vellum::admin::initDatabase(foreign, {}, {}, QStringLiteral("Secret"), false),
                 std::exception);
    auto other = vellum::db::openEngine(foreign, {}, {}, dir.path());
    EXPECT_EQ(other->tableNames(), QStringList{QStringLiteral("accounts")}) << "nothing was added";
}

TEST(AdminDemo, LaysOutAProgramFolderThatStarts) {
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("demo"));
    vellum::admin::createDemoFolder(home, QStringLiteral("Secret"));
    // LOG, TMP and CFG/BM/Z3950 are folders, and QFile::exists answers for folders as well.
    for (const char* path : {"vellum.ini", "CFG/MarcInfo.ini", "CFG/sys/TableOptimize.txt", "DAT/vellum.db",
                             "LOG", "TMP", "CFG/BM/Z3950"})
        EXPECT_TRUE(QFile::exists(QDir(home).filePath(QLatin1String(path)))) << path;
    // The folder now exists with its vellum.ini, so a second demo call throws.
    EXPECT_THROW(vellum::admin::createDemoFolder(home, QStringLiteral("Secret")), std::exception)
        << "an existing folder is never overwritten";
    IniFile ini;
    ASSERT_TRUE(ini.load(QDir(home).filePath(QStringLiteral("vellum.ini"))));
    // The lookup takes two steps: the LIB_SERVER key of the LIB-DATA section names the section
    // whose DSN key holds the database to open.
    auto engine = vellum::db::openEngine(
        ini.value(ini.value(QStringLiteral("LIB-DATA"), QStringLiteral("LIB_SERVER")), QStringLiteral("DSN")),
        {}, {}, home);
    EXPECT_GE(engine->query(QStringLiteral("SELECT count(*) FROM location_lst")).at(0, 0).toInt(), 20);
    // The demo registers this machine's host name, upper-cased, in loca_comp_lst.
    EXPECT_GE(engine
                  ->query(QStringLiteral("SELECT count(*) FROM loca_comp_lst WHERE comp_name = ?"),
                          {QSysInfo::machineHostName().toUpper()})
                  .at(0, 0)
                  .toInt(),
              1);
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists every file and folder below the given one, hidden entries included. The list is sorted so
// that two listings of the same tree compare equal whatever order the iterator used.
QStringList treeOf(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    entries.sort();
    return entries;
}

TEST(AdminInstall, RefusedFilesAndFoldersStayByteForByte) {
    QTemporaryDir dir;
    // There are two homes that must be refused: in one, vellum.db is a real SQLite file holding a
    // foreign table; in the other, vellum.db is plain text of 24 bytes repeated 400 times, 9,600
    // bytes in all.
    const QString foreignHome = dir.filePath(QStringLiteral("foreign"));
    QDir().mkpath(foreignHome + QStringLiteral("/DAT"));
    {
        auto other =
            vellum::db::openEngine(QStringLiteral("sqlite:") + foreignHome + QStringLiteral("/DAT/vellum.db"),
                                   {}, {}, dir.path(), true);
        other->execute(QStringLiteral("CREATE TABLE accounts (id INTEGER)"));
    }
    const QString textHome = dir.filePath(QStringLiteral("text"));
    QDir().mkpath(textHome + QStringLiteral("/DAT"));
    QFile text(textHome + QStringLiteral("/DAT/vellum.db"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("plain text, no database\n").repeated(400));
    text.close();
    for (const QString& home : {foreignHome, textHome}) {
        SCOPED_TRACE(home.toStdString());
        const QString file = home + QStringLiteral("/DAT/vellum.db");
        // The bytes and the tree are captured first, so that both refusals can be checked for
        // leaving no trace, not even a journal or log file.
        const QByteArray bytes = contentOf(file);
        const QStringList tree = treeOf(home);
        EXPECT_THROW(vellum::admin::initDatabase(QStringLiteral("sqlite:") + file, {}, {},
                                                 QStringLiteral("Secret"), false),
                     std::exception);
        EXPECT_THROW(vellum::admin::createDemoFolder(home, QStringLiteral("Secret")), std::exception);
        EXPECT_EQ(contentOf(file), bytes);
        EXPECT_EQ(treeOf(home), tree) << "no folder, journal or log file was left behind";
    }
}

TEST(AdminInstall, RootPasswordOfBlanksIsRefusedByInitAndDemo) {
    QTemporaryDir dir;
    // Both a null string and a string of only spaces count as blank.
    for (const QString& password : {QString(), QStringLiteral("   ")}) {
        EXPECT_THROW(
            vellum::admin::initDatabase(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("x.db")), {},
                                        {}, password, false),
            std::exception);
        EXPECT_THROW(vellum::admin::createDemoFolder(dir.filePath(QStringLiteral("demo")), password),
                     std::exception);
    }
    // The temporary folder is still empty, so the password check comes before any file or folder
    // is made.
    EXPECT_TRUE(treeOf(dir.path()).isEmpty()) << treeOf(dir.path()).join(QLatin1Char(' ')).toStdString();
}

TEST(AdminDemo, ExistingDatabaseKeepsItsPasswordAndNoOtherIsPrinted) {
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("demo"));
    const auto first = vellum::admin::createDemoFolder(home, QStringLiteral("First-Secret"));
    EXPECT_TRUE(first.created);
    // With its last argument true, the report prints the password given, because this call created
    // the database.
    EXPECT_TRUE(vellum::admin::demoReport(first, QStringLiteral("First-Secret"), true)
                    .join(QLatin1Char('\n'))
                    .contains(QLatin1String("First-Secret")));
    // Without vellum.ini the folder no longer counts as existing, so the next demo call goes ahead
    // instead of throwing and meets the database already there.
    QFile::remove(QDir(home).filePath(QStringLiteral("vellum.ini")));
    const auto again = vellum::admin::createDemoFolder(home, QStringLiteral("Second-Secret"));
    EXPECT_FALSE(again.created);
    const QString report =
        vellum::admin::demoReport(again, QStringLiteral("Second-Secret"), true).join(QLatin1Char('\n'));
    // The report must not print the second password, which was never stored, and must say that the
    // old one still applies.
    EXPECT_FALSE(report.contains(QLatin1String("Second-Secret"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QLatin1String("stays as it was")));
    auto engine = vellum::db::openEngine(QStringLiteral("sqlite:") + home + QStringLiteral("/DAT/vellum.db"),
                                         {}, {}, home);
    const QString stored =
        engine->query(QStringLiteral("SELECT password FROM lib_worker WHERE wkr_no = 'ROOT'"))
            .at(0, 0)
            .toString();
    // The stored hash still matches the first password.
    EXPECT_TRUE(LIB_CheckPassword(QStringLiteral("First-Secret"), stored));
}

TEST(AdminInit, WorksOnTheServerToo) {
    if (qEnvironmentVariableIsEmpty("VELLUM_TEST_PG_DSN"))
        GTEST_SKIP() << "no PostgreSQL server given";
    // This server database already holds the schema, so init only reports it as not created.
    testsupport::TestDatabase database("postgresql", false);
    const auto again = vellum::admin::initDatabase(database.dsn(), {}, {}, QStringLiteral("Secret"), false);
    EXPECT_FALSE(again.created);
}

} // namespace

namespace {

class AdminSetPassword : public testing::TestWithParam<std::string> {};

TEST_P(AdminSetPassword, ReplacesTheHashAndLogsItOrChangesNothingForAnUnknownOperator) {
    SKIP_UNLESS_ENGINE_AVAILABLE(GetParam());
    const testsupport::TestDatabase database(GetParam(), false);
    // The operator number is given in lower case with a leading space, and the log row below shows
    // it recorded as ROOT.
    vellum::admin::setOperatorPassword(database.dsn(), {}, {}, QStringLiteral(" root"),
                                       QStringLiteral("new-1"));
    const auto engine = database.connect();
    const QString stored =
        engine->query(QStringLiteral("SELECT password FROM lib_worker WHERE wkr_no = 'ROOT'"))
            .at(0, 0)
            .toString();
    // The new password was given in lower case and is accepted in upper case, while the old ROOT
    // password of the test database no longer matches.
    EXPECT_TRUE(LIB_CheckPassword(QStringLiteral("NEW-1"), stored));
    EXPECT_FALSE(LIB_CheckPassword(QString::fromLatin1(testsupport::RootPassword), stored));
    // Exactly one log row records the change: it names the operator in data1 and does not carry
    // the new hash in data2.
    const auto logged =
        engine->query(QStringLiteral("SELECT data1, data2 FROM log_detl WHERE log_type = '60017'"));
    ASSERT_EQ(logged.rowCount, 1);
    EXPECT_EQ(logged.at(0, 0).toString(), QStringLiteral("ROOT"));
    EXPECT_FALSE(logged.at(0, 1).toString().contains(stored));

    // An unknown operator throws, and no second log row is written.
    EXPECT_THROW(vellum::admin::setOperatorPassword(database.dsn(), {}, {}, QStringLiteral("NONE"),
                                                    QStringLiteral("x")),
                 std::exception);
    EXPECT_EQ(engine->query(QStringLiteral("SELECT count(*) FROM log_detl")).at(0, 0).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminSetPassword, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace

namespace {

// The report is the only place the guest's password and the one-time passwords appear: what it says must
// log in, and a second run must give out nothing new.
TEST(AdminSecureServer, ReportsLoginsThatWorkOnceAndRefusesAFileDatabase) {
    // A file database is refused before the PostgreSQL skip, so this check runs on every machine.
    const testsupport::TestDatabase file("sqlite", false);
    EXPECT_THROW(vellum::admin::secureDatabase(file.dsn(), {}, {}), std::exception);

    SKIP_UNLESS_ENGINE_AVAILABLE("postgresql");
    const testsupport::TestDatabase server("postgresql", false);
    const QString said = vellum::admin::secureDatabase(server.dsn(), {}, {});
    const auto engine = server.connect();
    const QString database = engine->query(QStringLiteral("SELECT current_database()")).at(0, 0).toString();
    // The guest and operator role names are derived from the database's own name, as read from the
    // server.
    const QString guest = vellum::schema::guestRoleName(database);
    const QRegularExpression pwd(QStringLiteral("PWD=(\\S+)"));
    const QRegularExpression root(QStringLiteral("ROOT +(\\S+)"));
    ASSERT_TRUE(said.contains(QStringLiteral("UID=") + guest)) << said.toStdString();
    // The PWD value in the report is scrambled and must be unscrambled before it can log in. The
    // ROOT line gives the operator's one-time password as it is used.
    EXPECT_NO_THROW(server.connectAs(guest, LIB_UnscramblePassword(pwd.match(said).captured(1))));
    const QString first = root.match(said).captured(1);
    EXPECT_NO_THROW(
        server.connectAs(vellum::schema::operatorRoleName(database, QStringLiteral("ROOT")), first));

    // Securing the database a second time hands out no guest password and does not repeat the
    // first one-time password.
    const QString again = vellum::admin::secureDatabase(server.dsn(), {}, {});
    EXPECT_FALSE(again.contains(QStringLiteral("PWD="))) << again.toStdString();
    EXPECT_FALSE(again.contains(first));

    // Setting ROOT's password afterwards also changes the server login of ROOT's role, so the new
    // password logs in.
    vellum::admin::setOperatorPassword(server.dsn(), {}, {}, QStringLiteral("root"),
                                       QStringLiteral("Lost-And-Set"));
    EXPECT_NO_THROW(server.connectAs(vellum::schema::operatorRoleName(database, QStringLiteral("ROOT")),
                                     QStringLiteral("Lost-And-Set")));
}

} // namespace
