/*
 * Tests GuardedSet, which remembers what its reads returned and, on save, refuses to write when
 * another session changed or deleted that data. When it refuses, it shows a message and may call a
 * reload callback. The fixture runs per engine on a window test base whose message service records
 * boxes and returns queued answers. A second connection plays the other workstation. Racing saves
 * are reproduced by a thread that holds an uncommitted change, plus the set's advisory lock on
 * PostgreSQL, until this session is waiting, and then commits.
 */
#include "GuardedSet.h"

#include "DbCalls.h"
#include "Engine.h"
#include "basLibCommon.h"
#include "support/WindowTest.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Outcome = GuardedSet::Outcome;
using namespace std::chrono_literals;

// The read every set here watches. Its text also feeds lockKey, so the helper thread takes the
// same lock the set uses.
const QString LibraryName =
    QStringLiteral("SELECT sys_para_value FROM sys_comm_para WHERE sys_para_code = '01'");

class GuardedSets : public testsupport::WindowTest {
protected:
    // Serves as save's write callback; dbExecute's result shows whether the write succeeded.
    static bool store(const QString& value) {
        return dbExecute(
            QStringLiteral("UPDATE sys_comm_para SET sys_para_value = %1 WHERE sys_para_code = '01'")
                .arg(LIB_SQLStr(value)));
    }
    QString libraryName() { return column(LibraryName).value(0); }

    // Holds the set's lock with an uncommitted change, as a save of another workstation does, until
    // this session waits for it (on the embedded engine: for a while), then commits.
    void commitWhileWaitedFor(std::promise<void>& holding, std::string& failure) {
        try {
            const auto engine = database->connect();
            engine->begin();
            if (database->isPostgres())
                engine->execute(GuardedSet::serverLockSql(), {GuardedSet::lockKey({LibraryName})});
            engine->execute(QStringLiteral("UPDATE sys_comm_para SET sys_para_value = '先存' "
                                           "WHERE sys_para_code = '01'"));
            // Fulfilled only once the lock and the changed row are held, so the main thread's save
            // starts while they are in place.
            holding.set_value();
            // PostgreSQL commits only after another session blocks on an advisory lock. The
            // embedded engine offers no such view, so a fixed pause gives the save time to start
            // waiting.
            if (database->isPostgres())
                waitForAWaiter(*engine);
            else
                std::this_thread::sleep_for(500ms);
            engine->commit();
        } catch (const std::exception& error) {
            failure = error.what();
            // The promise is fulfilled on failure too, so the main thread never waits forever; the
            // message is checked after join.
            holding.set_value();
        }
    }
    // Polls up to 500 times at 20 ms, about ten seconds, for any ungranted advisory lock. On
    // timeout it simply returns and the commit goes ahead.
    static void waitForAWaiter(vellum::db::Engine& engine) {
        for (int tries = 0; tries < 500; ++tries) {
            const auto rows = engine.query(
                QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"));
            if (rows.rowCount > 0 && rows.value(rows.cell(0, 0)).toInt() > 0)
                return;
            std::this_thread::sleep_for(20ms);
        }
    }
};

// The second save waits for the first commit, then sees the changed value and refuses. Its
// callback never runs, the first value stays stored, and one box offers a reload.
TEST_P(GuardedSets, SecondOfTwoRacingSavesWaitsForTheFirstAndIsRefused) {
    GuardedSet set(QStringLiteral("系统基本参数"), {});
    set.setReads({LibraryName});
    ASSERT_TRUE(set.remember());
    std::promise<void> holding;
    std::string failure;
    std::thread first([&] { commitWhileWaitedFor(holding, failure); });
    holding.get_future().wait();
    bool wrote = false;
    const Outcome second = set.save([&] { return wrote = store(QStringLiteral("后存")); });
    first.join();
    ASSERT_EQ(failure, "");
    EXPECT_EQ(second, Outcome::ChangedElsewhere);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(libraryName(), QStringLiteral("先存"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("系统基本参数已被其他工作站修改，请重新载入后再保存。本窗口的修改未保存。\n"
                             "确定：重新载入（放弃本窗口的修改）；取消：保留本窗口的修改。"));
}

// A set's own saves update what it remembers, so the second save counts as no change. After
// another connection writes, answering OK runs the reload callback, which remembers again, so the
// next save succeeds.
TEST_P(GuardedSets, ASavedSetFollowsWhatItStoredAndAChoiceToReloadReloads) {
    int reloads = 0;
    GuardedSet set(QStringLiteral("系统基本参数"), [&] {
        ++reloads;
        EXPECT_TRUE(set.remember());
    });
    set.setReads({LibraryName});
    ASSERT_TRUE(set.remember());
    EXPECT_EQ(set.save([] { return store(QStringLiteral("一")); }), Outcome::Saved);
    EXPECT_EQ(set.save([] { return store(QStringLiteral("二")); }), Outcome::Saved)
        << "its own save is no change";
    const auto other = database->connect();
    other->execute(
        QStringLiteral("UPDATE sys_comm_para SET sys_para_value = '他' WHERE sys_para_code = '01'"));
    messages.answerNext(MsgOk);
    EXPECT_EQ(set.save([] { return store(QStringLiteral("三")); }), Outcome::ChangedElsewhere);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(set.save([] { return store(QStringLiteral("四")); }), Outcome::Saved);
    EXPECT_EQ(libraryName(), QStringLiteral("四"));
}

// A row read that finds no row at save time gives Gone. The caption passed with the read begins
// the message, and the callback is never called.
TEST_P(GuardedSets, ModifyOfARowDeletedElsewhereSaysItIsGoneAndStoresNothing) {
    GuardedSet row(QStringLiteral("出版社"), {});
    row.setRowRead(QStringLiteral("SELECT press_code FROM press WHERE press_code = 'Q1'"),
                   QStringLiteral("出版社 Q1"));
    execute(QStringLiteral("INSERT INTO press (press_code, press_name) VALUES ('Q1', '甲')"));
    ASSERT_TRUE(row.remember());
    const auto update = [] {
        return dbExecute(QStringLiteral("UPDATE press SET press_name = '乙' WHERE press_code = 'Q1'"));
    };
    EXPECT_EQ(row.save(update), Outcome::Saved);
    const auto other = database->connect();
    other->execute(QStringLiteral("DELETE FROM press WHERE press_code = 'Q1'"));
    bool wrote = false;
    EXPECT_EQ(row.save([&] { return wrote = true; }), Outcome::Gone);
    EXPECT_FALSE(wrote);
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("出版社 Q1已被其他工作站删除，本次修改未保存。"));
}

// The key depends on each read and its order, so only sets with the same reads in the same order
// share a lock.
TEST(GuardedSetKey, DependsOnEveryReadAndItsOrder) {
    const QString a = QStringLiteral("SELECT a FROM t");
    const QString b = QStringLiteral("SELECT b FROM t");
    EXPECT_EQ(GuardedSet::lockKey({a, b}), GuardedSet::lockKey({a, b}));
    EXPECT_NE(GuardedSet::lockKey({a, b}), GuardedSet::lockKey({b, a}));
    EXPECT_NE(GuardedSet::lockKey({a}), GuardedSet::lockKey({a, b}));
}

INSTANTIATE_TEST_SUITE_P(Engines, GuardedSets, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
