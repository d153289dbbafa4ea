/*
 * Checks BatchRun on a work function that inserts rows into a probe table. Each row's work must
 * commit or roll back as a whole, while the progress, succeeded and failed hooks report what
 * happened. A stop request takes effect only between rows. A lost session or full disk must end
 * the run with the row to resume from. The BatchRunner fixture creates the table on a session for
 * each engine. The last test checks batchRowsOf on its own.
 */
#include "BatchRun.h"

#include "DbCalls.h"
#include "Engine.h"
#include "OraObjects.h"
#include "basLibCommon.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Each row stores its name and then its name + "2"; a name given as clashing has its second row
// stored before the run, so that row fails halfway through its work.
class BatchRunner : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Nothing more is set up if the base class skipped the test or failed to open the session.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(run(QStringLiteral("CREATE TABLE batch_probe (name VARCHAR(10) PRIMARY KEY)")));
    }
    static bool run(const QString& sql) { return dbExecute(sql); }
    // The name is quoted by LIB_SQLStr before it is put into the INSERT text.
    static bool store(const QString& name) {
        return run(QStringLiteral("INSERT INTO batch_probe (name) VALUES (%1)").arg(LIB_SQLStr(name)));
    }
    // The second insert hits the primary key when name+"2" was stored beforehand, so the first
    // insert of that row must be rolled back.
    static bool storeRow(const BatchRow& row) {
        return store(row.value(0)) && store(row.value(0) + QLatin1Char('2'));
    }
    static QStringList stored() {
        SelectResult rows;
        EXPECT_TRUE(dbSelect(QStringLiteral("SELECT name FROM batch_probe ORDER BY name"), rows));
        QStringList names;
        for (const SelectRecord& row : rows.records())
            names << row.text(u"name");
        return names;
    }
};

// Progress reports how many rows are left, once before the first row and after each row, so three
// rows give 3, 2, 1, 0. After a stop, skipped counts the untouched rows. A stop asked on the last
// row leaves nothing to skip and does not count as stopped. An empty run reports only 0.
TEST_P(BatchRunner, EachRowCommitsOrRollsBackWholeAndAStopTakesEffectBetweenRows) {
    const struct {
        const char* name;
        QStringList rows;
        QString clashing;  // this row's second statement fails
        QString stopAfter; // a stop is requested while this row finishes
        QStringList stored;
        QStringList failed;
        std::vector<qsizetype> progress;
        BatchOutcome outcome;
    } cases[] = {
        {"every row succeeds",
         {"a", "b", "c"},
         {},
         {},
         {"a", "a2", "b", "b2", "c", "c2"},
         {},
         {3, 2, 1, 0},
         {.succeeded = 3}},
        {"a failure in the middle is rolled back and skipped",
         {"a", "b", "c"},
         "b",
         {},
         {"a", "a2", "b2", "c", "c2"},
         {"b"},
         {3, 2, 1, 0},
         {.succeeded = 2, .failed = 1}},
        {"a stop after the first row leaves the rest untouched",
         {"a", "b", "c"},
         {},
         "a",
         {"a", "a2"},
         {},
         {3, 2},
         {.succeeded = 1, .skipped = 2, .stopped = true}},
        {"a stop during a failing row ends the run after it",
         {"a", "b", "c"},
         "b",
         "b",
         {"a", "a2", "b2"},
         {"b"},
         {3, 2, 1},
         {.succeeded = 1, .failed = 1, .skipped = 1, .stopped = true}},
        {"a stop asked on the last row changes nothing",
         {"a"},
         {},
         "a",
         {"a", "a2"},
         {},
         {1, 0},
         {.succeeded = 1}},
        {"no rows", {}, {}, {}, {}, {}, {0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(run(QStringLiteral("DELETE FROM batch_probe")));
        // Storing the clashing name with "2" before the run makes that row's second insert fail.
        if (!c.clashing.isEmpty()) {
            ASSERT_TRUE(store(c.clashing + QLatin1Char('2')));
        }
        std::vector<qsizetype> progress;
        QStringList failed;
        QStringList errors;
        // The pointer is filled in after construction, because the hooks are handed to the
        // constructor but need the object to call requestStop.
        BatchRun* runner = nullptr;
        const auto stopAt = [&](const BatchRow& row) {
            if (row.value(0) == c.stopAfter)
                runner->requestStop();
        };
        BatchRun batch({.progress = [&](qsizetype left) { progress.push_back(left); },
                        .succeeded = stopAt,
                        .failed =
                            [&](const BatchRow& row, const QString& error) {
                                failed << row.value(0);
                                errors << error;
                                // A failing row can also be the one after which a stop is asked.
                                stopAt(row);
                            }});
        runner = &batch;
        std::vector<BatchRow> rows;
        for (const QString& name : c.rows)
            rows.push_back({name});
        const BatchOutcome outcome = batch.run(rows, [&](const BatchRow& row) { return storeRow(row); });

        // In the failure case, b2 is the row stored before the run; b itself must be gone, rolled
        // back with the failed insert.
        EXPECT_EQ(stored(), c.stored);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(outcome.succeeded, c.outcome.succeeded);
        EXPECT_EQ(outcome.failed, c.outcome.failed);
        EXPECT_EQ(outcome.skipped, c.outcome.skipped);
        EXPECT_EQ(outcome.stopped, c.outcome.stopped);
        for (const QString& error : errors)
            EXPECT_FALSE(error.isEmpty()) << "the failed hook gets the database's reason";
        EXPECT_FALSE(batch.running());
        // gLastErr must be empty once the run ends.
        EXPECT_TRUE(gLastErr.description.isEmpty()) << "a reported failure is not left for the next row";
    }
}

// The session is killed from a second connection (the server), or the database file may grow no more
// (the embedded engine): the row under way and every row after it stay undone, and the run says where
// to resume instead of failing the rest one by one.
TEST_P(BatchRunner, ALostSessionOrDiskStopsTheRunAtTheRowToResumeFrom) {
    // On PostgreSQL, the session's backend is ended from a second connection. On SQLite,
    // max_page_count is capped at the current page count so the file cannot grow, and the inserts
    // below then fail.
    const auto loseSessionOrDisk = [this] {
        if (database->isPostgres()) {
            SelectResult pid;
            ASSERT_TRUE(dbSelect(QStringLiteral("SELECT pg_backend_pid() AS pid"), pid));
            database->connect()->query(
                QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.records().at(0).text(u"pid")));
            return;
        }
        auto& engine = gOraDatabase->engine();
        const qint64 pages = engine.query(QStringLiteral("PRAGMA page_count")).at(0, 0).toLongLong();
        engine.query(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    };
    QStringList failed;
    BatchRun batch({.failed = [&](const BatchRow& row, const QString&) { failed << row.value(0); }});
    const std::vector<BatchRow> rows{
        {QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}, {QStringLiteral("d")}};
    int worked = 0;
    const BatchOutcome outcome = batch.run(rows, [&](const BatchRow& row) {
        ++worked;
        if (row.value(0) == QLatin1String("b")) {
            loseSessionOrDisk();
            // Enough to fill any page left.
            for (int i = 0; i < 5000; ++i) {
                if (!run(QStringLiteral("INSERT INTO log_detl (log_date, log_time, log_type, data1) VALUES "
                                        "('2024-01-01', '00:00:00', '60001', '%1')")
                             .arg(QString(200, QLatin1Char('x')))))
                    return false;
            }
        }
        // Row a reaches this point normally; row b only reaches it if no insert above failed.
        return storeRow(row);
    });
    // Only rows a and b are worked on: the run must stop at b instead of trying c and d.
    EXPECT_EQ(worked, 2) << "no row is tried after the loss";
    EXPECT_TRUE(failed.isEmpty()) << "the rows are not refused for what they hold";
    EXPECT_TRUE(outcome.lost);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.succeeded, 1);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(outcome.skipped, 3);
    EXPECT_EQ(outcome.resumeRow, BatchRow{QStringLiteral("b")});
    // The message must carry the counts 1, 0 and 3 and name b as the row to resume from.
    const QString message = BatchLossMessage(outcome, QStringLiteral("b"));
    EXPECT_TRUE(message.contains(QStringLiteral("已完成1条，失败0条，未处理3条"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("请从 b 起重新运行"))) << message.toStdString();
    // Read through a fresh connection, since the run's own session may be gone; only a and a2 may
    // be stored.
    const auto stored =
        database->connect()->query(QStringLiteral("SELECT name FROM batch_probe ORDER BY name"));
    ASSERT_EQ(stored.rowCount, 2);
    EXPECT_EQ(stored.at(1, 0).toString(), QStringLiteral("a2"));
}

// The select result's spare row and column are not driving rows.
TEST(BatchRows, AreTheRecordsOfASelectResultWithEveryField) {
    // Builds a SelectResult with two fields; the missing bar code of p2 must come through as an
    // empty QString in its BatchRow.
    const SelectResult rows = testsupport::textRows(
        {QStringLiteral("prop_no"), QStringLiteral("bar_code")},
        {{QStringLiteral("p1"), QStringLiteral("b1")}, {QStringLiteral("p2"), QString()}});
    const std::vector<BatchRow> expected{{QStringLiteral("p1"), QStringLiteral("b1")},
                                         {QStringLiteral("p2"), QString()}};
    EXPECT_EQ(batchRowsOf(rows), expected);
    EXPECT_TRUE(batchRowsOf(SelectResult()).empty());
}

// BatchRunner runs once per available engine.
INSTANTIATE_TEST_SUITE_P(Engines, BatchRunner, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
