/*
 * Tests the maintenance commands that run inside an opened program session: the numbered repair
 * jobs, with their progress lines, failure lists and stop callback, and the reset of the yearly
 * counters. Every test runs once for each database engine that testEngines gives. SetUp clears
 * shared state before it opens the session. Each repair call adds the lines it reports to one
 * list, which the tests then search.
 */
#include "AdminCommands.h"
#include "RuntimeEnv.h"
#include "basLibCommon.h"
#include "support/TestDatabase.h"
#include "support/WindowTest.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The commands open the session of the program folder themselves, as a night job would.
class AdminMaintenance : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A skipped or failed base setup leaves no database, so opening a session here would only
        // add a second failure.
        if (IsSkipped() || HasFatalFailure())
            return;
        testsupport::resetSharedState();
        ASSERT_NO_THROW(vellum::admin::openProgramSession());
    }
    // Passes an empty stop callback unless a test gives one. Each reported line is appended to
    // reported, so the lines from every call in one test collect there.
    vellum::admin::CommandResult repair(int job, const std::function<bool()>& stop = {}) {
        return vellum::admin::runRepairJob(
            job, [this](const QString& line) { reported << line; }, stop);
    }
    QStringList reported;
};

TEST_P(AdminMaintenance, RepairRunsTheWindowsJobWithProgressFailuresAndASummary) {
    execute(QStringLiteral(
        "INSERT INTO indi_acct (prop_no, bar_code, marc_rec_no) VALUES ('c0000101', 'X1', '0000000001')"));
    // Two rows are candidates, one of them the inserted lower-case number, so the start reports "2
    // of 2 rows left". One row is done and the inserted one fails, which gives 1 done, 1 failed
    // and 0 left undone, with the failure written to fail.txt in the Tmp folder.
    const auto result = repair(5);
    EXPECT_FALSE(result.allSucceeded);
    EXPECT_EQ(result.summary,
              QStringLiteral("财产号转大写: 1 rows done, 1 failed, 0 left undone; 转换成功1条,转换失败1条。 "
                             "(success.txt, fail.txt in %1)")
                  .arg(gEnv.folders[folder::Tmp]));
    EXPECT_TRUE(reported.contains(QStringLiteral("2 of 2 rows left")));
    EXPECT_TRUE(reported.contains(QStringLiteral("0 of 2 rows left")));
    EXPECT_EQ(reported.filter(QStringLiteral("failed: c0000101: ")).size(), 1);
    QFile fail(gEnv.folders[folder::Tmp] + QStringLiteral("fail.txt"));
    ASSERT_TRUE(fail.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fail.readAll().startsWith("c0000101: "));
    EXPECT_EQ(column(QStringLiteral("SELECT prop_no FROM indi_acct WHERE prop_no = 'C0000602'")),
              QStringList{QStringLiteral("C0000602")});

    // A failed job must not spoil the session: job 3, run right after it, still succeeds.
    const auto again = repair(3);
    EXPECT_TRUE(again.allSucceeded) << again.summary.toStdString();
}

TEST_P(AdminMaintenance, AStopBetweenRowsLeavesTheRestAndUnknownJobsAreRefused) {
    execute(QStringLiteral("UPDATE item SET book_lend_flag = '0'"));
    // The stop callback answers true at once, so none of the four rows is touched and all four are
    // counted as left undone.
    const auto result = repair(3, [] { return true; });
    EXPECT_FALSE(result.allSucceeded);
    EXPECT_TRUE(result.summary.endsWith(QStringLiteral("0 rows done, 0 failed, 4 left undone")))
        << result.summary.toStdString();
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM item WHERE book_lend_flag = '1'")), 0);
    // Job numbers outside 1 to 5 throw instead of running.
    for (int job : {0, 6})
        EXPECT_THROW(repair(job), std::runtime_error) << job;
}

TEST_P(AdminMaintenance, ResetYearCountersSetsAllFiveOrNone) {
    // The last statement meets a reader it may not change.
    refuseValue(QStringLiteral("reader"), QStringLiteral("redr_name"), QStringLiteral("许卫东"));
    // The trigger makes the last statement fail. The item counters that are still above zero show
    // the earlier statements were rolled back with it.
    const auto refused = vellum::admin::resetYearCounters();
    EXPECT_FALSE(refused.allSucceeded);
    EXPECT_TRUE(refused.summary.startsWith(QStringLiteral("数据更新失败！")));
    EXPECT_GT(number(QStringLiteral("SELECT sum(year_circ_times) FROM item")), 0);

    // The trigger is dropped by its engine-specific name and syntax, after which one run zeroes
    // all five counters.
    execute(database->isPostgres() ? QStringLiteral("DROP TRIGGER refuse_value ON reader")
                                   : QStringLiteral("DROP TRIGGER refuse_value_update"));
    const auto done = vellum::admin::resetYearCounters();
    EXPECT_TRUE(done.allSucceeded) << done.summary.toStdString();
    EXPECT_EQ(
        number(QStringLiteral("SELECT sum(year_circ_times) + sum(year_read_times) + sum(year_preg_times) "
                              "FROM call_no_lst")),
        0);
    EXPECT_EQ(number(QStringLiteral("SELECT sum(year_circ_times) FROM item")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT sum(year_lend_qty) FROM reader")), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminMaintenance, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
