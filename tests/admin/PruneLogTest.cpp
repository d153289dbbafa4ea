/*
 * Tests the admin command that deletes old rows of log_detl, once for each available database
 * engine. The fixture fills the table through its own engine connection, while pruneLog opens a
 * separate connection from the DSN and reports progress lines, which the fixture collects.
 * remaining() reads only rows whose data1 is NULL, so the 60099 deletion record that a prune
 * writes with data1 set never shows up there. One test checks refused ranges, the operator filter,
 * the summary and the record's fields. The other makes the run fail once progress has begun and
 * expects every row to survive.
 */
#include "AdminCommands.h"
#include "Engine.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

namespace {

class AdminPruneLog : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        SKIP_UNLESS_ENGINE_AVAILABLE(GetParam());
        database = std::make_unique<testsupport::TestDatabase>(GetParam(), false);
        engine = database->connect();
    }
    // The time is fixed, so only the date and the worker decide whether a row falls in a range.
    // The date is written as yyyy-MM-dd, the same format daysAgo produces.
    void addRow(const QDate& date, const QString& type, const QString& worker) {
        engine->execute(
            QStringLiteral("INSERT INTO log_detl (log_date, log_time, log_type, wkr_no) VALUES (?, "
                           "'10:00:00', ?, ?)"),
            {date.toString(QStringLiteral("yyyy-MM-dd")), type, worker});
    }
    // Each surviving row becomes "type/worker", ordered by date and then by type, for example
    // "60003/0002". Rows carrying data1 are left out, so the deletion records added by a prune do
    // not change these lists.
    QStringList remaining() {
        const auto rows = engine->query(QStringLiteral(
            "SELECT log_type, wkr_no FROM log_detl WHERE data1 IS NULL ORDER BY log_date, log_type"));
        QStringList out;
        for (qsizetype r = 0; r < rows.rowCount; ++r)
            out << rows.at(r, 0).toString() + QLatin1Char('/') + rows.at(r, 1).toString();
        return out;
    }
    // progress is cleared first, so after each call it holds only that call's lines. The date
    // filter is the only input that varies between calls.
    QString prune(LogFilter filter) {
        progress.clear();
        return vellum::admin::pruneLog(database->dsn(), {}, {}, std::move(filter),
                                       [this](const QString& line) { progress << line; });
    }
    // Uses the same format as addRow, so expected summaries and data1 fields can be built and
    // compared as plain text.
    static QString daysAgo(int days) {
        return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
    }

    std::unique_ptr<testsupport::TestDatabase> database;
    std::unique_ptr<vellum::db::Engine> engine;
    QStringList progress;
};

TEST_P(AdminPruneLog, KeepsTheLastYearAndTheDeletionRecordsAndTellsEachMonth) {
    const QDate today = QDate::currentDate();
    addRow(today.addDays(-500), QStringLiteral("40001"), QStringLiteral("0001"));
    addRow(today.addDays(-450), QStringLiteral("60099"), QStringLiteral("0001"));
    addRow(today.addDays(-400), QStringLiteral("60003"), QStringLiteral("0002"));
    addRow(today.addDays(-365), QStringLiteral("60003"), QStringLiteral("0001"));

    // An end date only 365 days back is expected to be refused, and so is a start month of 13.
    // Neither failed call may touch a row.
    EXPECT_THROW(prune({.endDate = daysAgo(365)}), std::exception);
    EXPECT_THROW(prune({.startDate = QStringLiteral("2024-13-01"), .endDate = daysAgo(366)}), std::exception);
    EXPECT_EQ(remaining().size(), 4);

    // Worked case: the -365 row is after the end date. Worker 0002's row is outside the operator
    // filter, and the 60099 row is kept. That leaves only 40001/0001 deleted. With no start date
    // given, the summary starts at the oldest row's date, 500 days back.
    const QString summary = prune({.endDate = daysAgo(366), .operatorId = QStringLiteral("0001")});
    EXPECT_EQ(summary, QStringLiteral("Deleted 1 log rows from %1 to %2.").arg(daysAgo(500), daysAgo(366)));
    // Roughly five months lie between 500 and 366 days back, and the progress is expected to
    // report them month by month, starting from the oldest date.
    EXPECT_GE(progress.size(), 4);
    EXPECT_TRUE(progress.first().startsWith(daysAgo(500) + QStringLiteral(" to ")));
    EXPECT_EQ(remaining(), (QStringList{QStringLiteral("60099/0001"), QStringLiteral("60003/0002"),
                                        QStringLiteral("60003/0001")}));
    // The prune writes its own 60099 row with data1 set, so this query finds only that row and not
    // the seeded 60099 row.
    const auto record =
        engine->query(QStringLiteral("SELECT data1 FROM log_detl WHERE log_type = '60099' AND data1 "
                                     "IS NOT NULL"));
    ASSERT_EQ(record.rowCount, 1);
    EXPECT_EQ(record.at(0, 0).toString(),
              QStringLiteral("%1|%2|[不限]|[不限]|[不限]|0001").arg(daysAgo(500), daysAgo(366)));

    // Without an operator filter, the range from 420 to 366 days back catches 60003/0002 at -400.
    // The seeded 60099 row at -450 lies before this start date.
    prune({.startDate = daysAgo(420), .endDate = daysAgo(366)});
    EXPECT_EQ(remaining(), (QStringList{QStringLiteral("60099/0001"), QStringLiteral("60003/0001")}));
}

// The server drops the connection after the first month (the embedded engine refuses the deletion
// record instead): the months told are not deleted, and the failure says so.
TEST_P(AdminPruneLog, AFailureAfterSomeMonthsSaysThatNothingWasDeleted) {
    const QDate today = QDate::currentDate();
    for (int days : {500, 460, 420})
        addRow(today.addDays(-days), QStringLiteral("60003"), QStringLiteral("0001"));
    // On PostgreSQL, the progress callback kills every other backend, which drops pruneLog's
    // connection after its first reported month. The embedded engine instead gets a trigger that
    // aborts the insert of the 60099 record. In that case fail stays a no-op.
    std::function<void()> fail = [] {};
    if (database->isPostgres()) {
        fail = [this] {
            engine->query(
                QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                               "current_database() AND pid <> pg_backend_pid()"));
        };
    } else {
        engine->execute(QStringLiteral("CREATE TRIGGER refuse_deletion_record BEFORE INSERT ON log_detl WHEN "
                                       "NEW.log_type = '60099' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    QString error;
    try {
        vellum::admin::pruneLog(database->dsn(), {}, {}, {.endDate = daysAgo(366)}, [&](const QString& line) {
            progress << line;
            fail();
        });
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Months have already been reported, yet all three rows must remain. The error has to say so,
    // and no progress line may claim a deletion.
    EXPECT_TRUE(error.endsWith(QStringLiteral("nothing was deleted"))) << error.toStdString();
    EXPECT_FALSE(progress.isEmpty());
    for (const QString& line : progress)
        EXPECT_FALSE(line.contains(QStringLiteral("deleted"))) << line.toStdString();
    EXPECT_EQ(remaining().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminPruneLog, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
