/*
 * Provides databases for tests on SQLite and PostgreSQL. Each engine and data set gets one
 * installed template, built on first use; a TestDatabase copies the SQLite file or clones a
 * PostgreSQL database from the template under a unique name, and drops the server database and its
 * roles on destruction. ProgramFolder lays out a program directory with an ini naming the DSN and
 * points VELLUM_HOME at it. SessionTest combines both, resetting the global state, to run a
 * connected session in each test. TemplateCleanup drops the server templates at the end of the
 * run.
 */
#include "support/TestDatabase.h"

#include "AppVersion.h"
#include "CodeCache.h"
#include "Dsn.h"
#include "Engine.h"
#include "MarcIndexDefinitions.h"
#include "OraObjects.h"
#include "PasswordHash.h"
#include "RuntimeEnv.h"
#include "SchemaInstaller.h"
#include "ServerRoles.h"
#include "StartAndExit.h"
#include "TestPaths.h"
#include "basLibCommon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>

namespace testsupport {

namespace {

QString adminDsn() {
    // An empty value makes engineAvailable report PostgreSQL as unavailable.
    return qEnvironmentVariable("VELLUM_TEST_PG_DSN");
}

QString pgDsnFor(const QString& database) {
    // Keeps the server, credentials and query of the admin DSN and replaces only the path. For
    // example, a DSN ending in /postgres becomes one ending in /vellum_t_… for that database.
    QUrl url(adminDsn());
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

vellum::schema::InstallOptions installOptions(bool withDemoData) {
    // The root password hash is computed once per process and also used as the demo operators'
    // hash.
    static const QString rootHash = LIB_HashPassword(QString::fromLatin1(RootPassword));
    vellum::schema::InstallOptions options;
    options.versionText = LIB_ClientVersionText();
    options.rootPasswordHash = rootHash;
    options.demoPasswordHash = rootHash;
    options.withDemoData = withDemoData;
    options.computerName = QStringLiteral("TESTHOST");
    return options;
}

// One installed template per engine and data set; every test copies it.
QString sqliteTemplate(bool withDemoData) {
    // The static directory lives until the process ends, so each template file is installed at
    // most once per run and afterwards only checked for existence.
    static QTemporaryDir dir;
    const QString path = dir.filePath(withDemoData ? QStringLiteral("demo.db") : QStringLiteral("seed.db"));
    if (!QFile::exists(path)) {
        auto engine = vellum::db::openEngine(QStringLiteral("sqlite:") + path, {}, {}, dir.path(), true);
        vellum::schema::installSchema(*engine, installOptions(withDemoData));
        // The checkpoint moves the WAL contents into the main file and truncates the WAL, so
        // copying the single .db file carries the whole installed schema.
        engine->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    return path;
}

// The process id alone is not enough: a run that was killed leaves its databases behind on a shared
// server, and a later run may get the same id.
QString uniqueName(const char* prefix) {
    static std::atomic<int> counter{0};
    // The counter separates names within the process, and the random 24 bits separate runs. For
    // example, prefix vellum_t, pid 4321, run 0x00a3f2 and the third call give
    // vellum_t_4321_00a3f2_3.
    static const quint32 run = QRandomGenerator::global()->generate() & 0xffffff;
    return QStringLiteral("%1_%2_%3_%4")
        .arg(QLatin1String(prefix))
        .arg(QCoreApplication::applicationPid())
        .arg(run, 6, 16, QLatin1Char('0'))
        .arg(++counter);
}

std::unique_ptr<vellum::db::Engine> adminEngine() {
    return vellum::db::openEngine(adminDsn(), {}, {}, QDir::tempPath());
}

// Slot 0 holds the plain template and slot 1 the demo template; an empty slot means the template
// has not been created. TemplateCleanup drops and clears both.
QString pgTemplateNames[2];

QString pgTemplate(bool withDemoData) {
    QString& name = pgTemplateNames[withDemoData ? 1 : 0];
    if (name.isEmpty()) {
        // The name is stored before the database is created, so after a failed creation or
        // install, later calls return that name without creating it again.
        name = uniqueName(withDemoData ? "vellum_tpl_demo" : "vellum_tpl");
        adminEngine()->execute(QStringLiteral("CREATE DATABASE %1").arg(name));
        auto engine = vellum::db::openEngine(pgDsnFor(name), {}, {}, QDir::tempPath());
        vellum::schema::installSchema(*engine, installOptions(withDemoData));
    }
    return name;
}

// Roles are shared by the whole server: those made for the database (see ServerRoles.h) go with it.
// Never throws, as dropServerDatabase.
void dropDatabaseAndRoles(const QString& database) {
    try {
        auto admin = adminEngine();
        // WITH (FORCE) ends the sessions still connected to the database, so an open connection
        // does not block the drop.
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
        const vellum::db::ResultSet roles =
            admin->query(QStringLiteral("SELECT rolname FROM pg_roles WHERE starts_with(rolname, ?)"),
                         {vellum::schema::serverRolePrefix(database) + QLatin1Char('_')});
        for (qsizetype r = 0; r < roles.rowCount; ++r)
            admin->execute(QStringLiteral("DROP ROLE IF EXISTS %1")
                               .arg(vellum::schema::quotedIdentifier(roles.at(r, 0).toString())));
    } catch (const std::exception& e) {
        // The failure is recorded on the current test rather than thrown, because the destructor
        // calls this.
        ADD_FAILURE() << "could not drop the test database " << database.toStdString()
                      << " and its roles: " << e.what();
    }
}

} // namespace

// Never throws: a server that went away fails the test that meets it, and the rest of the run goes on.
void dropServerDatabase(const QString& name) {
    try {
        adminEngine()->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "could not drop the test database " << name.toStdString() << ": " << e.what();
    }
}

// Drops the server templates this process made, while the application still runs.
class TemplateCleanup : public testing::Environment {
public:
    void TearDown() override {
        // The shared session globals are reset before the templates are dropped. Each slot is
        // cleared afterwards, so a later call to pgTemplate would create a new template.
        resetSharedState();
        for (QString& name : pgTemplateNames) {
            if (!name.isEmpty())
                dropServerDatabase(name);
            name.clear();
        }
    }
};

void registerTestEnvironment() {
    // Google Test takes ownership of the environment and runs its TearDown after all the tests.
    testing::AddGlobalTestEnvironment(new TemplateCleanup);
}

std::vector<std::string> testEngines() {
    // These are the parameter values for engine-parameterised tests; SessionTest skips an engine
    // that engineAvailable rejects.
    return {"sqlite", "postgresql"};
}

bool engineAvailable(const std::string& engine) {
    return engine != "postgresql" || !adminDsn().isEmpty();
}

std::string engineName(const testing::TestParamInfo<std::string>& info) {
    // The engine name becomes the suffix of each parameterised test's name.
    return info.param;
}

TestDatabase::TestDatabase(const std::string& engine, bool withDemoData)
    : m_postgres(engine == "postgresql") {
    if (m_postgres) {
        const QString source = pgTemplate(withDemoData);
        m_databaseName = uniqueName("vellum_t");
        // PostgreSQL clones the template database as it stands, so the schema and data come
        // without being installed again.
        adminEngine()->execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_databaseName, source));
        m_dsn = pgDsnFor(m_databaseName);
        return;
    }
    const QString path = m_dir.filePath(QStringLiteral("test.db"));
    QFile::copy(sqliteTemplate(withDemoData), path);
    // QFile::copy keeps the source file's permissions, so they are set to owner read and write.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    m_dsn = QStringLiteral("sqlite:") + path;
}

// With create options, the cloned server database is dropped, made again with those options, and
// given a fresh schema install. On SQLite the options are ignored.
TestDatabase::TestDatabase(const std::string& engine, bool withDemoData, const QString& createOptions)
    : TestDatabase(engine, withDemoData) {
    if (!m_postgres)
        return;
    dropServerDatabase(m_databaseName);
    adminEngine()->execute(QStringLiteral("CREATE DATABASE %1 %2").arg(m_databaseName, createOptions));
    vellum::schema::installSchema(*connect(), installOptions(withDemoData));
}

TestDatabase::~TestDatabase() {
    // Only a server database is dropped, together with the roles made for it.
    if (m_postgres)
        dropDatabaseAndRoles(m_databaseName);
}

std::unique_ptr<vellum::db::Engine> TestDatabase::connect() const {
    return vellum::db::openEngine(m_dsn, {}, {}, QDir::tempPath());
}

std::unique_ptr<vellum::db::Engine> TestDatabase::connectAs(const QString& role,
                                                            const QString& password) const {
    return vellum::db::openEngine(m_dsn, role, password, QDir::tempPath());
}

QString TestDatabase::addServerOperator(const QString& number, const QStringList& rights,
                                        const QString& password) const {
    // The server is secured before the operator is added. The operator's row and rights go into
    // the application tables, vellum_sync_operator is then called with the number and a verifier
    // of the password, and the role name for this database and number is returned.
    auto admin = connect();
    vellum::schema::secureServer(*admin);
    admin->execute(QStringLiteral("INSERT INTO lib_worker (wkr_no, wkr_name, wkr_flag) VALUES (?, ?, '1')"),
                   {number, QStringLiteral("测试") + number});
    for (const QString& right : rights)
        admin->execute(QStringLiteral("INSERT INTO user_auth_lst (modu_code, wkr_no) VALUES (?, ?)"),
                       {right, number});
    admin->query(QStringLiteral("SELECT vellum_sync_operator(?, ?)"),
                 {number, admin->passwordVerifier({}, password)});
    return vellum::schema::operatorRoleName(m_databaseName, number);
}

void SecuredServerState::secure(const TestDatabase& database) {
    // The connection is kept in admin, and the result of securing is kept for firstPassword.
    admin = database.connect();
    secured = vellum::schema::secureServer(*admin);
    // The database name is read from the server, so role() matches what addServerOperator would
    // return for the same number.
    databaseName = admin->query(QStringLiteral("SELECT current_database()")).at(0, 0).toString();
}

QString SecuredServerState::role(const char* number) const {
    return vellum::schema::operatorRoleName(databaseName, QLatin1String(number));
}

QString SecuredServerState::firstPassword(const char* number) const {
    for (const auto& first : secured.firstPasswords) {
        if (first.operatorNumber == QLatin1String(number))
            return first.password;
    }
    // An empty string means securing gave no first password for that operator number.
    return {};
}

ProgramFolder::ProgramFolder(const QString& dsn, const QString& serverProfile) {
    // Creates the folder tree, copies MarcInfo.ini from the source tree and writes vellum.ini,
    // naming serverProfile as LIB_SERVER with the DSN and an empty user and password in its
    // section.
    QDir dir(m_dir.path());
    for (const char* sub : {"BIN", "DOC", "CFG", "LOG", "TMP", "DAT", "CFG/BM/BaseParam"})
        dir.mkpath(QLatin1String(sub));
    QFile::copy(QStringLiteral(VELLUM_SOURCE_DIR "/cfg/MarcInfo.ini"),
                dir.filePath(QStringLiteral("CFG/MarcInfo.ini")));
    writeIni(QStringLiteral("[LIB-DATA]\nLIB_SERVER=%1\n\n[%1]\nDSN=%2\nUID=\nPWD=\n")
                 .arg(serverProfile, dsn)
                 .toUtf8());
    // VELLUM_HOME is process-wide and the destructor unsets it, so while two folders are alive,
    // destroying either one leaves it unset.
    qputenv("VELLUM_HOME", m_dir.path().toUtf8());
}

ProgramFolder::~ProgramFolder() {
    qunsetenv("VELLUM_HOME");
}

void ProgramFolder::writeIni(const QByteArray& content) const {
    QFile file(m_dir.filePath(QStringLiteral("vellum.ini")));
    // Truncate replaces any earlier content, so writeIni can rewrite the ini at any time.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
}

void resetSharedState() {
    // Returns the listed globals to their defaults, so that no database, session, error, cache,
    // MARC index or message service carries over into the next test.
    gOraDatabase = nullptr;
    gOraSession.reset();
    gEnv = RuntimeEnvironment{};
    gLastErr = LastErrorRecord{};
    gstrSQL.clear();
    gstrOperNo.clear();
    gblnInTrans = false;
    gCodeCache = {};
    gMarcIndex = MarcIndexDefinitions{};
    setMessageService(nullptr);
}

void SessionTest::SetUp() {
    // Skips before anything is created when the engine is unavailable. Tests that ask for server
    // rights are skipped on SQLite.
    SKIP_UNLESS_ENGINE_AVAILABLE(engine());
    const QStringList rights = serverRights();
    if (!rights.isEmpty() && engine() != "postgresql")
        GTEST_SKIP() << "only a server checks the operators' rights";
    // The globals are reset and the procedures registered before the database and folder exist,
    // and LIB_ReadIni runs only after ProgramFolder has written the ini and set VELLUM_HOME.
    resetSharedState();
    LIB_SetProcedureRegistry(&vellum::schema::procedures());
    database = std::make_unique<TestDatabase>(engine(), withDemoData());
    folder = std::make_unique<ProgramFolder>(database->dsn());
    setMessageService(&messages);
    ASSERT_EQ(LIB_ReadIni(), 0);
    // With rights, the session logs in as a server operator holding only those rights, with "pw-"
    // followed by the operator number as the password.
    if (!rights.isEmpty()) {
        const QString password = QStringLiteral("pw-") + QLatin1String(ServerOperator);
        gEnv.dbUser = database->addServerOperator(QLatin1String(ServerOperator), rights, password);
        gEnv.dbPassword = password;
    }
    // A failed connect prints the recorded error description with the assertion.
    ASSERT_EQ(LIB_DB_Connect(), 0) << gLastErr.description.toStdString();
    ASSERT_EQ(LIB_LoadSysData(), 0);
}

void SessionTest::TearDown() {
    // The globals are reset first, so the session is dropped before its folder and then its
    // database are removed.
    resetSharedState();
    folder.reset();
    database.reset();
}

} // namespace testsupport

namespace testsupport {
// Builds a select result of text columns from literal rows. The values are appended row by row and
// rowCount rises once per row, so each row needs one value per name.
SelectResult textRows(const QStringList& names, const std::vector<QStringList>& rows) {
    vellum::db::ResultSet set;
    for (const QString& name : names)
        set.fields.push_back({name, vellum::db::fieldtype::Text, 0});
    for (const QStringList& row : rows) {
        for (const QString& value : row)
            set.appendText(value);
        ++set.rowCount;
    }
    return SelectResult::fromRows(std::move(set), SelectResult::Decoding::Plain);
}
} // namespace testsupport
