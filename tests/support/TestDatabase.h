#pragma once

#include "MessageService.h"
#include "SelectResult.h"
#include "ServerRoles.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vellum::db {
class Engine;
}

namespace testsupport {

// Cleans up what the tests leave on a server; main() registers it once.
void registerTestEnvironment();

// Every test that touches the database runs on each engine; "postgresql" only when
// VELLUM_TEST_PG_DSN names a server, and is skipped otherwise.
std::vector<std::string> testEngines();
bool engineAvailable(const std::string& engine);

#define SKIP_UNLESS_ENGINE_AVAILABLE(engine)                                                                 \
    do {                                                                                                     \
        if (!testsupport::engineAvailable(engine))                                                           \
            GTEST_SKIP() << "no PostgreSQL server given (VELLUM_TEST_PG_DSN)";                               \
    } while (false)
std::string engineName(const testing::TestParamInfo<std::string>& info);

inline constexpr const char* RootPassword = "Root-Secret";
// The operator a session with server rights logs in as.
inline constexpr const char* ServerOperator = "T1";

// A fresh database with the schema and seed rows (and the demo rows when asked), dropped afterwards.
class TestDatabase {
public:
    TestDatabase(const std::string& engine, bool withDemoData);
    // A server database made with more options of CREATE DATABASE (a collation, say) and the schema
    // installed into it; on SQLite the options are ignored.
    TestDatabase(const std::string& engine, bool withDemoData, const QString& createOptions);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& dsn() const { return m_dsn; }
    bool isPostgres() const { return m_postgres; }
    std::unique_ptr<vellum::db::Engine> connect() const;
    // A connection as another login role of the server, with its password (PostgreSQL only).
    std::unique_ptr<vellum::db::Engine> connectAs(const QString& role, const QString& password) const;
    // Secures the database as the server enforces rights and adds an operator holding exactly the given
    // rights (PostgreSQL only); returns the operator's login role.
    QString addServerOperator(const QString& number, const QStringList& rights,
                              const QString& password) const;

private:
    bool m_postgres;
    QString m_dsn;
    QString m_databaseName;
    QTemporaryDir m_dir;
};

// A program folder with vellum.ini naming a DSN; VELLUM_HOME points at it while it lives.
class ProgramFolder {
public:
    explicit ProgramFolder(const QString& dsn, const QString& serverProfile = QStringLiteral("VELLUM"));
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    void writeIni(const QByteArray& content) const;

private:
    QTemporaryDir m_dir;
};

// A connected session (the start-up's first steps) over a fresh database, with scripted messages.
class SessionTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual bool withDemoData() const { return false; }
    // The engine the session runs on: the test's parameter unless a fixture names its own.
    virtual std::string engine() const { return GetParam(); }
    // When not empty, the database is secured (PostgreSQL only; skipped on SQLite) and the whole
    // session runs as the server login of operator ServerOperator, who holds exactly these rights.
    virtual QStringList serverRights() const { return {}; }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<ProgramFolder> folder;
    ScriptedMessageService messages;
};

// What a fixture holds once its test database is secured as secure-server leaves it: the administrator's
// connection, what securing gave out, and the names of the operators' login roles.
class SecuredServerState {
protected:
    void secure(const TestDatabase& database);
    QString role(const char* number) const;
    // The one-time password securing gave an operator.
    QString firstPassword(const char* number) const;

    std::unique_ptr<vellum::db::Engine> admin;
    vellum::schema::SecuredServer secured;
    QString databaseName;
};

// Drops a database of the test server; a failure fails the current test instead of throwing.
void dropServerDatabase(const QString& name);

// Closes the shared session and clears the environment so that tests do not see each other.
void resetSharedState();

} // namespace testsupport

namespace testsupport {
// A select result as the session would read it: text columns named as given.
SelectResult textRows(const QStringList& names, const std::vector<QStringList>& rows);
} // namespace testsupport
