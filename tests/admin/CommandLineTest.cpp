/*
 * Runs the vellum-admin program as a separate process and checks its exit status, standard output
 * and standard error. A mistake on the command line must end with status 2, with the reason and
 * the usage text on standard error, and with nothing opened or written. The AdminJobs fixture
 * gives each test a database and a program folder bound to it. Its tests check the single log row
 * that each command writes under the ADMIN-CLI operator. The parameterised tests get one instance
 * for each engine that testEngines gives.
 */
#include "AdminCommands.h"
#include "Engine.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct AdminRun {
    int status = -1;
    QString out;
    QString err;
};

// Starts the program that sits beside the test binary, in the given folder, and waits up to 120
// seconds. A timeout counts as a test failure, but the exit code and output collected so far are
// still returned.
AdminRun runAdmin(const QStringList& arguments, const QString& workingDirectory) {
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vellum-admin"), arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Returns an empty array when the file cannot be opened.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT leaves only this helper, so the caller goes on even after a failed open.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Mistakes on the command line: refused with the reason and the usage text on standard error, exit
// status 2, before anything is opened or written.
TEST(AdminCommandLine, MistakesAreRefusedWithTheUsageBeforeAnythingIsTouched) {
    // A file that exists before the runs and a database path that must never be created let the
    // test prove that nothing was touched.
    QTemporaryDir dir;
    const QString dsn = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("never.db"));
    const QString output = dir.filePath(QStringLiteral("kept.mrc"));
    writeAll(output, "an earlier export");
    // Each case pairs its arguments with part of the reason the error text must contain. The dates
    // cover text that is no date, month 13 with day 45, 30 February, and a --from one day after
    // --to.
    const struct {
        QStringList arguments;
        const char* reason;
    } cases[] = {
        {{"init", "--dsn"}, "--dsn"},
        {{"rebuild-index", "--dsn", dsn, "--bogus"}, "bogus"},
        {{"init", "--dsn", "bogus:xx"}, "is not a DSN"},
        {{"repair", "-1"}, "'1'"},
        {{"repair", "6"}, "repair [--uid USER] JOB (1 to 5)"},
        {{"prune-log", "--dsn", dsn, "--to", "notadate"}, "--to needs a date"},
        {{"prune-log", "--dsn", dsn, "--to", "2020-13-45"}, "--to needs a date"},
        {{"prune-log", "--dsn", dsn, "--to", "2020-02-30"}, "--to needs a date"},
        {{"prune-log", "--dsn", dsn, "--to", "2020-01-31", "--from", "2020-02-01"}, "lies after --to"},
        {{"prune-log", "--dsn", dsn, "--to", "2020-01-31", "--business", "XY"}, "--business needs one digit"},
        {{"export-marc", "--dsn", dsn, "--from", "abc", output}, "take record numbers"},
        {{"rebuild-circ-types", "--dsn", dsn, "--prefix", "T", "--from", "A", "--to", "B"},
         "--prefix cannot go with"},
        {{"rebuild-circ-types", "--dsn", dsn, "--from", "A"}, "needs --to"},
        {{"frobnicate"}, "unknown command"},
    };
    // Every case must fail the same way: status 2, the reason and "Usage:" on standard error, and
    // nothing on standard output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const AdminRun run = runAdmin(c.arguments, dir.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.reason))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage:"))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    // After all the cases, the earlier export is unchanged and the database file was never
    // created.
    EXPECT_EQ(readAll(output), QByteArray("an earlier export"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never.db"))));
}

TEST(AdminCommandLine, DemoRefusesAnEmptyDatabaseFileAndLeavesTheFolderAsItWas) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("demo/DAT")));
    const QString database = dir.filePath(QStringLiteral("demo/DAT/vellum.db"));
    // The database file has zero bytes, and the demo must refuse it rather than treat it as a new
    // database.
    writeAll(database, {});
    EXPECT_THROW(
        vellum::admin::createDemoFolder(dir.filePath(QStringLiteral("demo")), QStringLiteral("Secret")),
        std::exception);
    // The file still has zero bytes, and the folder still holds only DAT.
    EXPECT_EQ(QFileInfo(database).size(), 0);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("demo"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("DAT")});
}

class AdminJobs : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // The instance skips when its engine is not available. Otherwise the database is created
        // and a program folder is bound to its DSN.
        SKIP_UNLESS_ENGINE_AVAILABLE(GetParam());
        database = std::make_unique<testsupport::TestDatabase>(GetParam(), true);
        folder = std::make_unique<testsupport::ProgramFolder>(database->dsn());
    }
    AdminRun admin(QStringList arguments) {
        // Every command except repair and reset-year-counters gets the fixture database's DSN
        // right after the command name. The usage text of repair has no --dsn.
        if (arguments.first() != QLatin1String("repair") &&
            arguments.first() != QLatin1String("reset-year-counters"))
            arguments =
                QStringList{arguments.first(), QStringLiteral("--dsn"), database->dsn()} + arguments.mid(1);
        return runAdmin(arguments, dir.path());
    }
    QString value(const QString& sql) { return database->connect()->query(sql).at(0, 0).toString(); }
    // Joins the operator and the three data columns with '|' into one string for each log row of
    // the given type.
    QStringList jobRows(const char* type) {
        const auto rows = database->connect()->query(
            QStringLiteral("SELECT wkr_no || '|' || data1 || '|' || data2 || '|' || data3 FROM log_detl "
                           "WHERE log_type = ?"),
            {QString::fromLatin1(type)});
        QStringList out;
        for (qsizetype r = 0; r < rows.rowCount; ++r)
            out << rows.at(r, 0).toString();
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<testsupport::TestDatabase> database;
    std::unique_ptr<testsupport::ProgramFolder> folder;
};

// Each command run once: one row of its type under the command line's operator.
TEST_P(AdminJobs, EveryJobWritesOneRowUnderTheCommandLinesOperator) {
    // The expected counts are read before any command runs: rebuild-index logs one for each MARC
    // record, and repair 3 logs one for each lent copy.
    const QString records = value(QStringLiteral("SELECT count(*) FROM marc"));
    const QString lentCopies = value(QStringLiteral("SELECT count(*) FROM lend_lst"));
    // Each case names the log type its command writes, the exit status and the expected row.
    // rebuild-max-serial exits 1 and logs 0 and 2, for the two classes the next test looks at, and
    // reset-year-counters logs its five counters.
    const struct {
        QStringList arguments;
        const char* type;
        int status;
        QString expected;
    } cases[] = {
        {{"rebuild-index"}, "60050", 0, QStringLiteral("ADMIN-CLI|书目MARC 全部|%1|0").arg(records)},
        {{"rebuild-circ-types", "--prefix", "TP31"},
         "60052",
         0,
         QStringLiteral("ADMIN-CLI|前缀 TP31 修改流通类型|3|0")},
        {{"rebuild-max-serial", "--doc-type", "02", "--scheme", "04", "--group", "02"},
         "60053",
         1,
         QStringLiteral("ADMIN-CLI|文献类型 02 分类法 04 分组 02|0|2")},
        {{"repair", "3"},
         "60054",
         0,
         QStringLiteral("ADMIN-CLI|根据借阅库状态更新流通复本状态|%1|0").arg(lentCopies)},
        {{"reset-year-counters"},
         "60051",
         0,
         QStringLiteral("ADMIN-CLI|复本年流通次数, 索书号年流通次数, 索书号年阅览次数, 索书号年预约次数, "
                        "读者年借阅册数|5|0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const AdminRun run = admin(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        // A single row of each type shows that each command logs once, under ADMIN-CLI.
        EXPECT_EQ(jobRows(c.type), QStringList{c.expected});
    }
}

// The letter-led serials of the demo's second scheme cannot be read: the rows stay, the classes are named.
TEST_P(AdminJobs, MaxSerialsNameTheClassesTheyCannotComputeAndKeepTheirRows) {
    const AdminRun run = admin({QStringLiteral("rebuild-max-serial"), QStringLiteral("--doc-type"),
                                QStringLiteral("02"), QStringLiteral("--scheme"), QStringLiteral("04"),
                                QStringLiteral("--group"), QStringLiteral("02")});
    // Two classes refused and none done gives exit status 1.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("rebuild-max-serial: 0 records done, 2 refused")))
        << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("025.04: "))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("025.3: "))) << run.err.toStdString();
    // The refused class 025.04 keeps its existing row, E35, and 025.3 has none, so no row was
    // written for either class.
    EXPECT_EQ(value(QStringLiteral(
                  "SELECT class_prefix || max_serial FROM max_class_serial WHERE cls_no = '025.04'")),
              QStringLiteral("E35"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM max_class_serial WHERE cls_no = '025.3'")),
              QStringLiteral("0"));
}

TEST_P(AdminJobs, AnEmptyMarcFileIsSaidToHoldNoRecords) {
    const QString empty = dir.filePath(QStringLiteral("empty.mrc"));
    writeAll(empty, {});
    // An empty file is a failure with status 1, not a usage error, and the message names the file.
    const AdminRun run = admin({QStringLiteral("import-marc"), empty});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(empty + QStringLiteral(": the file held no records")))
        << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminJobs, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
