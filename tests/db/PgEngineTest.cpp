/*
 * Exercises the PostgreSQL engine against a live server in two ways. The first test reconnects
 * through a StallingProxy that stops relaying after a set byte count, then checks that the
 * client's own timeout ends the wait and the first shown message is the expected report. The
 * second test creates a login role from a client-made password verifier and checks how a refused
 * logon and a refused table are reported. Each stall case opens its own session and ends it, so
 * the ini file and connection are rebuilt every time.
 */
#include "CodeCache.h"
#include "DbError.h"
#include "Dsn.h"
#include "Engine.h"
#include "ErrorReport.h"
#include "OraObjects.h"
#include "ServerRoles.h"
#include "StartAndExit.h"
#include "basLibCommon.h"
#include "support/StallingProxy.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

using testsupport::StallingProxy;

namespace {

// Deadline after which the proxy cuts the connection itself; the test fails if that is what ended
// the wait.
constexpr auto ProxyGuard = std::chrono::seconds(30);

class StalledReplies : public testsupport::SessionTest {
protected:
    // The start-up's reads, then the messages again and again until one statement fails; true when
    // one did, its failure reported.
    bool readUntilAStatementFails() {
        // A failure in loading system data also ends the reads with true, though no error is shown
        // from here.
        if (LIB_LoadSysData() != 0)
            return true;
        // Cache entries run from 1 to cache::Count inclusive.
        for (int entry = 1; entry <= cache::Count; ++entry) {
            if (LIB_ReloadCodeCache(entry) != 0) {
                LIB_DB_ShowError();
                return true;
            }
        }
        SelectResult rows;
        // Repeating the select keeps traffic flowing until it passes the byte count where the
        // proxy stalls; false after 1000 clean rounds means no stall was felt.
        for (int round = 0; round < 1000; ++round) {
            if (LIB_DB_Select(QStringLiteral("SELECT msg_id, msg_content FROM msg_mst"), rows) != 0) {
                LIB_DB_ShowError();
                return true;
            }
        }
        return false;
    }
};

TEST_P(StalledReplies, AReplyThatStopsMidwayEndsInTheLostSessionReport) {
    if (!database->isPostgres())
        GTEST_SKIP() << "an embedded database has no connection to stall";
    const auto server = vellum::db::Dsn::parse(database->dsn(), {});
    ASSERT_TRUE(server.has_value());
    // The host must be a directory path, as PostgreSQL gives for a Unix socket.
    if (!server->host.startsWith(QLatin1Char('/')))
        GTEST_SKIP() << "the proxy reaches the test server through its Unix socket";
    // For example, host "/tmp" and port 5432 give "/tmp/.s.PGSQL.5432".
    const QString socket = QStringLiteral("%1/.s.PGSQL.%2").arg(server->host).arg(server->port);
    // Designated initializers leave the other count at 0, so three cases stall on client bytes and
    // one on server bytes.
    const StallingProxy::Stall stalls[] = {
        {.clientBytes = 1500},
        {.clientBytes = 4000},
        {.clientBytes = 5000},
        {.serverBytes = 15000},
    };
    for (const StallingProxy::Stall& stall : stalls) {
        SCOPED_TRACE(testing::Message()
                     << "client bytes " << stall.clientBytes << ", server bytes " << stall.serverBytes);
        StallingProxy proxy(socket, stall, ProxyGuard);
        ASSERT_NE(proxy.port(), 0);
        // Any earlier session is ended before the ini is rewritten, so the connect below goes
        // through this proxy.
        LIB_DB_EndSession();
        QUrl proxied;
        proxied.setScheme(QStringLiteral("postgresql"));
        proxied.setUserName(server->user);
        proxied.setHost(QStringLiteral("127.0.0.1"));
        proxied.setPort(proxy.port());
        proxied.setPath(QLatin1Char('/') + server->database);
        // StatementTimeout=1 is meant to make the client give up on a stalled reply itself, which
        // the guardCut check confirms.
        folder->writeIni(
            QStringLiteral("[LIB-DATA]\nLIB_SERVER=VELLUM\n\n[VELLUM]\nDSN=%1\nStatementTimeout=1\n")
                .arg(proxied.toString())
                .toUtf8());
        ASSERT_EQ(LIB_ReadIni(), 0);
        ASSERT_EQ(LIB_DB_Connect(), 0) << gLastErr.description.toStdString();
        messages.clear();
        // MsgCancel is queued as the answer to the next message box, so the prompt raised by the
        // failure does not leave the test waiting.
        messages.answerNext(MsgCancel);
        EXPECT_TRUE(readUntilAStatementFails());
        EXPECT_FALSE(proxy.guardCut()) << "the client waited for the stalled server until the proxy cut it";
        ASSERT_FALSE(messages.shown().empty());
        EXPECT_EQ(messages.shown()[0].text, QStringLiteral("网络非正常中断，重新连接数据库？"));
        // Ending the session here lets the next stall case start from a fresh connection.
        LIB_DB_EndSession();
    }
}

// A role given the verifier the client makes logs in with its password only, and the server's refusal of
// a table the role holds no grant for is told as a missing right.
TEST(PgLoginRoles, VerifierLogsInAndTheServerRefusesWhatTheRoleMayNotDo) {
    SKIP_UNLESS_ENGINE_AVAILABLE("postgresql");
    namespace ora = vellum::db::ora;
    const testsupport::TestDatabase database("postgresql", false);
    const auto admin = database.connect();
    // The role name is the server role prefix for the current database followed by "_verifier".
    const QString role = vellum::schema::serverRolePrefix(
                             admin->query(QStringLiteral("SELECT current_database()")).at(0, 0).toString()) +
                         QStringLiteral("_verifier");
    const QString password = QStringLiteral("Ge'heim 1");
    const QString verifier = admin->passwordVerifier(role, password);
    EXPECT_TRUE(verifier.startsWith(QLatin1String("SCRAM-SHA-256$4096:"))) << verifier.toStdString();
    EXPECT_FALSE(verifier.contains(password));
    // Two verifiers for the same password must differ, showing each carries its own salt.
    EXPECT_NE(admin->passwordVerifier(role, password), verifier) << "each verifier has a salt of its own";
    // The identifier and the verifier literal are both quoted, since the verifier holds characters
    // such as '$' and ':'.
    admin->execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2")
                       .arg(vellum::schema::quotedIdentifier(role), LIB_SQLStr(verifier)));

    // An attempt that succeeds yields a DbError numbered 0, so the comparisons below fail instead
    // of the exception escaping.
    const auto refusal = [&](const std::function<void()>& attempt) {
        try {
            attempt();
        } catch (const vellum::db::DbError& e) {
            return e;
        }
        return vellum::db::DbError(0, QStringLiteral("not refused"));
    };
    EXPECT_EQ(refusal([&] {
                  vellum::db::openEngine(database.dsn(), role, QStringLiteral("wrong"), QDir::tempPath());
              }).oraNumber(),
              ora::LogonDenied);
    const auto own = vellum::db::openEngine(database.dsn(), role, password, QDir::tempPath());
    EXPECT_EQ(own->query(QStringLiteral("SELECT current_user")).at(0, 0).toString(), role);
    const vellum::db::DbError denied =
        refusal([&] { own->query(QStringLiteral("SELECT wkr_no FROM lib_worker")); });
    EXPECT_EQ(denied.oraNumber(), ora::InsufficientPrivileges) << denied.what();
    // LIB_DB_ErrorText must turn the server's refusal text into the user-facing missing-right
    // message.
    EXPECT_EQ(LIB_DB_ErrorText(denied.serverText()),
              QStringLiteral("缺少功能权限：服务器拒绝了此操作，请与系统管理员联系。"));
}

// Every engine from testEngines is instantiated; the stall test skips those that are not
// PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, StalledReplies, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
