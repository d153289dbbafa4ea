/*
 * Exercises three operator tools: the password scrambler frmPwdMan, the session monitor
 * frmUserStatus and the lock breaker frmUnLock. The scrambler test runs without a database. The
 * session tests use the WindowTest fixture, which provides database, messages and column(), and
 * run once per engine from testsupport::testEngines(). On the embedded engine they only check that
 * there is a single session and nothing to unlock. On a server they open extra connections so that
 * one waits on another's row lock, then check what the monitor and the breaker list and what
 * unlocking does.
 */
#include "DbError.h"
#include "Engine.h"
#include "PwdScramble.h"
#include "SelectResultModel.h"
#include "basLibCommon.h"
#include "operators/frmPwdMan.h"
#include "operators/frmUnLock.h"
#include "operators/frmUserStatus.h"
#include "support/WindowTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Which way generate works depends on the plain field: with text in it, generate fills the encoded
// field and leaves the plain text alone. With the plain field blank, generate decodes the encoded
// field back into it.
TEST(PasswordTool, EncodesAndDecodesAtOnceOrDecodesAnEncodedTextAlone) {
    frmPwdMan tool;
    tool.plainText()->setText(QStringLiteral("Db-Secret"));
    tool.generate();
    EXPECT_EQ(tool.encodedText()->text(), LIB_ScramblePassword(QStringLiteral("Db-Secret")));
    EXPECT_EQ(tool.plainText()->text(), QStringLiteral("Db-Secret"));

    // Two spaces count as blank, so this generate decodes rather than scrambling the spaces.
    tool.plainText()->setText(QStringLiteral("  "));
    tool.encodedText()->setText(LIB_ScramblePassword(QStringLiteral("other")));
    tool.generate();
    EXPECT_EQ(tool.plainText()->text(), QStringLiteral("other"));
}

class SessionTools : public testsupport::WindowTest {
protected:
    // Gives an empty string when nothing was shown, so the tests never read the back of an empty
    // list.
    QString lastMessage() const {
        return messages.shown().empty() ? QString() : messages.shown().back().text;
    }
    // Reads column 0 of every row as a string; the server test compares these values with backend
    // pids.
    QStringList listedSessions(const frmUserStatus& monitor) {
        QStringList sids;
        for (int row = 0; row < monitor.sessions().rowCount(); ++row)
            sids << monitor.sessions().data(monitor.sessions().index(row, 0)).toString();
        return sids;
    }
};

TEST_P(SessionTools, TheEmbeddedDatabaseShowsItsOwnSessionAndHasNoLocksToBreak) {
    if (database->isPostgres())
        GTEST_SKIP() << "the embedded database only";
    frmUserStatus monitor;
    // Only this client's own connection is expected in the embedded database.
    EXPECT_EQ(monitor.sessions().rowCount(), 1);
    frmUnLock breaker;
    breaker.search();
    EXPECT_EQ(breaker.statements()->count(), 0);
    EXPECT_EQ(lastMessage(), QStringLiteral("嵌入式数据库只有本客户端一个会话，没有可解除的锁。"));
}

// A second connection holds a row lock that a third waits for: the breaker lists exactly the holder
// and, once it is ended, the waiter goes on.
TEST_P(SessionTools, ARealLockWaitListsTheHolderAndUnlockingLetsTheWaiterGoOn) {
    if (!database->isPostgres())
        GTEST_SKIP() << "a server database only";
    // The holder leaves its update uncommitted, so it keeps the row lock on 0002 for as long as
    // its transaction stays open.
    const std::unique_ptr<vellum::db::Engine> holder = database->connect();
    const QString holderPid = holder->query(QStringLiteral("SELECT pg_backend_pid()")).at(0, 0).toString();
    holder->begin();
    holder->execute(QStringLiteral("UPDATE lib_worker SET wkr_remark = 'held' WHERE wkr_no = '0002'"));
    // Both values are written on the waiter thread and read on the test thread, hence atomics.
    std::atomic<bool> waiterDone = false;
    std::atomic<qint64> waiterPid = 0;
    // The waiter's update blocks on the holder's lock. waiterDone becomes true only after its
    // commit succeeds; a DbError leaves it false.
    std::thread waiter([this, &waiterDone, &waiterPid] {
        try {
            const std::unique_ptr<vellum::db::Engine> engine = database->connect();
            waiterPid = engine->query(QStringLiteral("SELECT pg_backend_pid()")).at(0, 0).toLongLong();
            engine->begin();
            engine->execute(
                QStringLiteral("UPDATE lib_worker SET wkr_remark = 'waited' WHERE wkr_no = '0002'"));
            engine->commit();
            waiterDone = true;
        } catch (const vellum::db::DbError&) {
            waiterDone = false;
        }
    });
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms, for at most 10 s, until exactly one session shows a lock wait, so the
    // breaker searches only once the waiter is really blocked.
    while (column(QStringLiteral("SELECT count(*) FROM v$session WHERE lockwait IS NOT NULL")).value(0) !=
               QStringLiteral("1") &&
           waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    frmUserStatus monitor;
    const QStringList sessions = listedSessions(monitor);
    EXPECT_TRUE(sessions.contains(holderPid));
    EXPECT_TRUE(sessions.contains(QString::number(waiterPid)));

    frmUnLock breaker;
    breaker.search();
    // Only the holder gets a kill statement, even though both sessions are listed above.
    EXPECT_EQ(breaker.statements()->count(), 1);
    EXPECT_TRUE(breaker.statements()->item(0)->text().startsWith(
        QStringLiteral("alter system kill session '%1,").arg(holderPid)));
    // The waiter must still be blocked here, or the unlock below proves nothing.
    EXPECT_FALSE(waiterDone);
    // Ending the holder drops its uncommitted update and frees the row. The join then returns once
    // the waiter has committed, and the breaker's list is left empty.
    breaker.unlock();
    waiter.join();
    EXPECT_TRUE(waiterDone);
    EXPECT_EQ(breaker.statements()->count(), 0);
    EXPECT_EQ(column(QStringLiteral("SELECT wkr_remark FROM lib_worker WHERE wkr_no = '0002'")),
              QStringList{QStringLiteral("waited")});
}

TEST_P(SessionTools, EndingASessionThatIsGoneSaysSoAndKeepsTheLine) {
    if (!database->isPostgres())
        GTEST_SKIP() << "a server database only";
    // The connection is a temporary, destroyed at the end of this statement. The loop below waits,
    // for at most 10 s, until the server no longer lists its pid.
    const QString gonePid =
        database->connect()->query(QStringLiteral("SELECT pg_backend_pid()")).at(0, 0).toString();
    QElapsedTimer waited;
    waited.start();
    while (column(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(gonePid))
                   .value(0) != QStringLiteral("0") &&
           waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    frmUnLock breaker;
    // The statement is added by hand because a search would not find the ended session.
    breaker.statements()->addItem(QStringLiteral("alter system kill session '%1,1'").arg(gonePid));
    breaker.statements()->setCurrentRow(0);
    breaker.unlock();
    EXPECT_EQ(lastMessage(), QStringLiteral("没有找到该会话，它可能已经结束；请重新查找加锁对象。"))
        << lastMessage().toStdString();
    // The failed kill leaves its line in place so the librarian can search again.
    EXPECT_EQ(breaker.statements()->count(), 1);
}

// One instance per test engine, each named by engineName; the server-only tests skip themselves on
// the others.
INSTANTIATE_TEST_SUITE_P(Engines, SessionTools, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
