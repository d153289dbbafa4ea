/*
 * Drives the client's start-up routine SubMain inside the test binary and checks the state it
 * leaves behind. The Startup fixture runs it against a prepared database for each available
 * engine. It checks what gets loaded into the globals, which messages are shown, and what is
 * written to the daily log and to the update ini file. StartupWithoutDatabase runs the same
 * routine against broken configurations, foreign files and a damaged SQLite file. ClientProcess
 * starts the built client as a child process to check its exit status, its standard error and its
 * visible command line. The last test checks how argv is overwritten in place. Shared globals are
 * reset before and after each test because SubMain fills gEnv, gCodeCache and gOraDatabase.
 */
#include "AppVersion.h"
#include "CodeCache.h"
#include "EscapeText.h"
#include "MarcIndexDefinitions.h"
#include "OraObjects.h"
#include "RuntimeEnv.h"
#include "SchemaInstaller.h"
#include "StartAndExit.h"
#include "basLibCommon.h"
#include "basSYSMain.h"
#include "frmSysLogo.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Parameterised by engine name; every test gets a fresh message recorder, logo window and optional
// exit status, and builds its database and program folder only when it calls prepare.
class Startup : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // Skips the whole test when the engine named by the parameter cannot be used here, before
        // any shared state is touched.
        SKIP_UNLESS_ENGINE_AVAILABLE(GetParam());
        testsupport::resetSharedState();
        LIB_SetProcedureRegistry(&vellum::schema::procedures());
        setMessageService(&messages);
        // An exit call now records its status instead of ending the test binary, so tests can
        // assert that a failed start returned normally; TearDown puts std::exit back.
        LIB_SetExitHandler([this](int status) { exitStatus = status; });
    }
    void TearDown() override {
        LIB_SetExitHandler([](int status) { std::exit(status); });
        testsupport::resetSharedState();
    }

    // The default argument list holds only the program name, so no operator or password comes from
    // the command line.
    bool start(const QStringList& arguments = {QStringLiteral("vellum-sys")}) {
        return SubMain(logo, arguments);
    }
    QStringList shownTexts() const {
        QStringList texts;
        for (const auto& m : messages.shown())
            texts << m.text;
        return texts;
    }
    // The database must exist before the program folder, because the folder is built from the
    // database's DSN.
    void prepare(bool withDemoData = false) {
        database = std::make_unique<testsupport::TestDatabase>(GetParam(), withDemoData);
        folder = std::make_unique<testsupport::ProgramFolder>(database->dsn());
    }
    // The log file name comes from today's date in the configured Log folder; a missing or
    // unreadable log gives an empty string, so the contains checks below fail instead of throwing.
    QString logText() const {
        QFile log(gEnv.folders[folder::Log] + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                  QStringLiteral("_Log.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    // Runs the SQL on a separate connection before start, to put the database into the state a
    // test needs.
    void change(const QString& sql) {
        auto engine = database->connect();
        engine->execute(sql);
    }

    ScriptedMessageService messages;
    frmSysLogo logo;
    std::optional<int> exitStatus;
    std::unique_ptr<testsupport::TestDatabase> database;
    std::unique_ptr<testsupport::ProgramFolder> folder;
};

TEST_P(Startup, ReachesTheLoginWindowWithEverythingLoaded) {
    prepare(true);
    // On failure, the texts of every shown message are joined with '|' into the assertion output.
    ASSERT_TRUE(start()) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(exitStatus.has_value());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(logo.inLoginMode());
    EXPECT_EQ(logo.status(), QStringLiteral("用户登录"));
    EXPECT_GT(gEnv.messageRows.recordCount(), 0);
    EXPECT_TRUE(gEnv.wideMarc);
    EXPECT_TRUE(gEnv.extendedMarc);
    EXPECT_GT(gCodeCache[cache::LocationShort].recordCount(), 0);
    EXPECT_FALSE(gMarcIndex.fieldNames[0].empty());
    // System parameter 99 must equal the client version text;
    // VersionMismatchEndsWithTheCriticalBox sets that same row to another value to make the start
    // fail.
    EXPECT_EQ(LIB_GetSysPara(99).toString(), LIB_ClientVersionText());
    QFile verIni(gEnv.folders[folder::Cfg] + QStringLiteral("Update/ver.ini"));
    ASSERT_TRUE(verIni.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(verIni.readAll());
    // The file must begin exactly with the section line and the url key; the version and the zero
    // error count may appear anywhere after them.
    EXPECT_TRUE(content.startsWith(QLatin1String("[sys]\nurl=")));
    EXPECT_TRUE(content.contains(QStringLiteral("locVer=") + LIB_ClientVersionText()));
    EXPECT_TRUE(content.contains(QLatin1String("error=0")));
}

TEST_P(Startup, CommandLineFillsTheEntriesAndLogsInAtOnce) {
    prepare();
    QSignalSpy login(&logo, &frmSysLogo::loginRequested);
    // With "ROOT/", the text before the slash fills the operator entry and the empty text after it
    // fills the password entry; the login signal must fire exactly once.
    ASSERT_TRUE(start({QStringLiteral("vellum-sys"), QStringLiteral("ROOT/")}));
    EXPECT_EQ(login.count(), 1);
    EXPECT_EQ(logo.findChild<QLineEdit*>(QStringLiteral("txtOperNo"))->text(), QStringLiteral("ROOT"));
    EXPECT_EQ(logo.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->text(), QString());
    EXPECT_EQ(gEnv.commandLine, QStringLiteral("ROOT/"));
}

TEST_P(Startup, VersionMismatchEndsWithTheCriticalBox) {
    prepare();
    change(QStringLiteral("UPDATE sys_comm_para SET sys_para_value = '0.0.0' WHERE sys_para_code = '99'"));
    EXPECT_FALSE(start());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MsgKind::Error);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("青简文献信息服务系统"));
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("客户端和服务端版本不一致。"));
    // A status recorded by the exit handler would mean the start ended through the exit path
    // instead of returning from SubMain.
    EXPECT_FALSE(exitStatus.has_value()) << "main returns, so that everything is destroyed in order";
    // A failed start leaves no open session behind in the global.
    EXPECT_EQ(gOraDatabase, nullptr) << "the session is closed on the way out";
}

TEST_P(Startup, EmptyMessageTableStopsTheStart) {
    prepare();
    change(QStringLiteral("DELETE FROM msg_mst"));
    // With no message rows, start fails with the generic initialisation text as the only message
    // shown.
    EXPECT_FALSE(start());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("系统初始化出错，启动失败！")});
    EXPECT_FALSE(exitStatus.has_value());
    EXPECT_EQ(gOraDatabase, nullptr);
}

TEST_P(Startup, MissingCodeTableStopsTheStart) {
    prepare();
    // Dropping one code table leads to the same single initialisation message as an empty message
    // table.
    change(QStringLiteral("DROP TABLE limit_type"));
    EXPECT_FALSE(start());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("系统初始化出错，启动失败！")});
}

TEST_P(Startup, LinesThatAreNoSettingAreSkippedWithTheirNumberInTheLog) {
    prepare();
    folder->writeIni(QByteArrayLiteral("stray=before any section\n[LIB-DATA]\nLIB_SERVER=VELLUM\n") +
                     "LIB_SERVER VELLUM\n\x1b[2J\x07\xff\xfe\n[VELLUM]\nDSN=" + database->dsn().toUtf8() +
                     "\nStatementTimeout=0\nLockTimeout=\x1b[31m\nKeepAliveCount=3\n"
                     "[Packages]\nMaxUnpackedMB=5\nMaxEntries=lots\n");
    // Bad lines are only logged: the start must still succeed without showing any message.
    ASSERT_TRUE(start()) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.shown().empty());
    const QString log = logText();
    for (const char* note :
         {"第1行", "第4行", "LIB_SERVER VELLUM", "第5行", "\\x1B[2J\\x07\\xFF\\xFE", "StatementTimeout=0",
          "LockTimeout=\\x1B[31m", "改用默认值10", "MaxEntries=lots"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(note))) << note << "\n" << log.toStdString();
    // A valid setting leaves no note in the log.
    EXPECT_FALSE(log.contains(QStringLiteral("KeepAliveCount")));
    EXPECT_FALSE(log.contains(QChar(0x1B))) << "control characters are escaped";
    // Zero is not accepted as a statement timeout; the expected result is 60, not 0.
    EXPECT_EQ(gEnv.sessionSettings.statementTimeoutSeconds, 60);
    EXPECT_EQ(gEnv.sessionSettings.lockTimeoutSeconds, 10);
    EXPECT_EQ(gEnv.packageLimits.maxUnpackedMB, 5);
    // The default is read from a default-constructed PackageLimits, so this check keeps holding if
    // that default changes.
    EXPECT_EQ(gEnv.packageLimits.maxEntries, PackageLimits{}.maxEntries);
}

// One instantiation per engine that testsupport lists, with the test names built by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, Startup, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

// Inherits SetUp and TearDown, but is instantiated only for SQLite, and its tests build their own
// program folders instead of calling prepare.
class StartupWithoutDatabase : public Startup {};

TEST_P(StartupWithoutDatabase, BadConfigurationEndsWithItsMessage) {
    // The first line of the shown message must equal one of these two texts exactly, and the
    // second line must contain the case's reason.
    const char* const connectFailed = "与数据库连接失败，启动失败！";
    const char* const environmentFailed = "系统环境出错，启动失败！";
    struct Case {
        std::optional<QByteArray> ini; // none: no vellum.ini at all
        const char* message;
        const char* reason; // what the second line names
    } cases[] = {
        {"[LIB-DATA]\nLIB_SERVER=\n", connectFailed, "LIB_SERVER"},
        {"[LIB-DATA]\nLIB_SERVER=MAIN\n[MAIN]\nUID=x\n", connectFailed, "DSN of section [MAIN]"},
        {"[LIB-DATA]\nLIB_SERVER=MAIN\n[MAIN]\nDSN=sqlite:DAT/missing.db\n", connectFailed, "missing.db"},
        {"[LIB-DATA]\nLIB_SERVER=MAIN\n[MAIN]\nDSN=postgresql://nobody@127.0.0.1:1/none\n", connectFailed,
         "ORA-12541"},
        {"[LIB-DATA]\nLIB_SERVER=MAIN\n[MAIN]\nDSN=oracle:lib\n", connectFailed, "oracle:lib"},
        {"[LIB-DATA]\nLIB_SERVER=MAIN\n[MAIN]\nDSN=sqlite:DAT\n", connectFailed, "ORA-01157"},
        {"LIB_SERVER MAIN\n", connectFailed, "LIB_SERVER"},
        {QByteArrayLiteral("\x01\xff\xfe\x1b[2J\n\x00\x00\x7f garbage\n[LIB-DATA]\n\x1b"), connectFailed,
         "LIB_SERVER"},
        {"[LIB-DATA]\nLIB_SERVER=M\x1b[2J\n", connectFailed, "section [M\\x1B[2J]"},
        {"[LIB-DATA]\nLIB_SERVER=MAIN\n[MAIN]\nDSN=sqlite:\x1b]0;owned\x07.db\n", connectFailed,
         "sqlite:\\x1B]0;owned\\x07.db"},
        {"[LIB-DATA]\nLIB_SERVER=MAIN\n[MAIN]\nDSN=sqlite:DAT/vellum.db\nUID=\xc2\x9b"
         "6n\n",
         connectFailed, "UID of section [MAIN] holds control characters: \\x9B6n"},
        {std::nullopt, environmentFailed, "vellum.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini ? LIB_EscapeBytes(*c.ini).toStdString() : "no vellum.ini");
        // The folder is built with an empty DSN and then given the case's ini text, or has its ini
        // removed for the no-file case.
        testsupport::ProgramFolder programFolder(QString{});
        if (c.ini)
            programFolder.writeIni(*c.ini);
        else
            QFile::remove(programFolder.path() + QStringLiteral("vellum.ini"));
        // The fixture's recorder and exit status live across loop iterations, so they are cleared
        // before each case.
        messages.clear();
        exitStatus.reset();
        EXPECT_FALSE(start());
        ASSERT_EQ(messages.shown().size(), 1u);
        const QStringList lines = messages.shown()[0].text.split(QLatin1Char('\n'));
        EXPECT_EQ(lines[0], QString::fromUtf8(c.message));
        // Using value(1) gives an empty string when there is no second line, so the check fails
        // instead of reading past the end of the list.
        EXPECT_TRUE(lines.value(1).contains(QLatin1String(c.reason)))
            << messages.shown()[0].text.toStdString();
        // Escaping must leave the text unchanged, which holds only if no control character is left
        // in any line of the message.
        EXPECT_EQ(LIB_EscapeControls(lines.join(QString())), lines.join(QString()))
            << "no control character of the file reaches the message";
        EXPECT_FALSE(exitStatus.has_value());
        // A DSN naming a file that does not exist must not cause that file to be created.
        EXPECT_FALSE(QFile::exists(programFolder.path() + QStringLiteral("DAT/missing.db")))
            << "a missing database file is never created";
        // The log path is built from this case's program folder, so each case reads the log its
        // own start wrote; the second line of the message must appear there too.
        QFile log(programFolder.path() + QStringLiteral("LOG/") +
                  QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_Log.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "the reason reaches the daily log file";
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(lines.value(1)));
    }
}

// An unreadable file reads as a fixed marker, not as empty, so it cannot pass for a zero-length
// file.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The three cases are a SQLite file with an unrelated table, a zero-length file, and a text file.
// Each must be refused with the case's reason, keep every byte, and gain no -wal, -shm or -journal
// companion file.
TEST_P(StartupWithoutDatabase, ForeignFilesAreRefusedAndLeftAsTheyWere) {
    QTemporaryDir dir;
    const QString foreign = dir.filePath(QStringLiteral("foreign.db"));
    {
        auto engine = vellum::db::openEngine(QStringLiteral("sqlite:") + foreign, {}, {}, dir.path(), true);
        engine->execute(QStringLiteral("CREATE TABLE something_else (x INTEGER)"));
    }
    const QString empty = dir.filePath(QStringLiteral("empty.db"));
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString text = dir.filePath(QStringLiteral("notes.db"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    // The 22-byte line repeated 300 times gives 6600 bytes of plain text.
    notes.write(QByteArray("not a database at all\n").repeated(300));
    notes.close();
    struct Case {
        QString path;
        const char* reason;
    } cases[] = {{foreign, "vellum-admin init"}, {empty, "vellum-admin init"}, {text, "ORA-01578"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QByteArray before = contentOf(c.path);
        testsupport::ProgramFolder programFolder(QStringLiteral("sqlite:") + c.path);
        messages.clear();
        EXPECT_FALSE(start());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_TRUE(messages.shown()[0].text.contains(QLatin1String(c.reason)))
            << messages.shown()[0].text.toStdString();
        // SubMain's globals are reset between cases because TearDown runs only once after the
        // loop; the reset also drops the message service, so it is installed again.
        testsupport::resetSharedState();
        setMessageService(&messages);
        EXPECT_EQ(contentOf(c.path), before) << "not one byte changed";
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFile::exists(c.path + QLatin1String(suffix))) << suffix;
    }
}

// Overwrites the first page of a table's tree with garbage.
void damageTable(const QString& path, const QString& table) {
    // The table's first page number is read from sqlite_master, where pages are counted from 1.
    qint64 rootPage = 0;
    {
        auto engine = vellum::db::openEngine(QStringLiteral("sqlite:") + path, {}, {}, QDir::tempPath());
        rootPage = engine->query(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table})
                       .at(0, 0)
                       .toLongLong();
        // A truncating checkpoint copies the WAL into the main file and empties it, so the
        // overwrite below is not hidden by a newer copy of the page in the WAL.
        engine->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    // Assumes 4096-byte pages: page n starts at byte (n - 1) * 4096, so a root page of 5 starts at
    // byte 16384.
    constexpr qint64 PageSize = 4096;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek((rootPage - 1) * PageSize);
    file.write(QByteArray(PageSize, '\xA5'));
}

TEST_P(StartupWithoutDatabase, DamagedDatabaseIsNamedNotTakenForALostNetwork) {
    prepare();
    // Drops the seven-character "sqlite:" prefix to get the file path.
    const QString path = database->dsn().mid(7);
    damageTable(path, QStringLiteral("msg_mst"));
    EXPECT_FALSE(start());
    ASSERT_FALSE(messages.shown().empty());
    const QStringList lines = messages.shown()[0].text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], QStringLiteral("数据库文件已损坏，请从备份恢复！"));
    EXPECT_TRUE(lines.value(1).contains(path)) << lines.value(1).toStdString();
    // Every message shown is checked, not just the first, so none of them may offer a
    // reconnection.
    for (const auto& m : messages.shown())
        EXPECT_FALSE(m.text.contains(QStringLiteral("网络非正常中断"))) << "no reconnection is offered";
}

// Only SQLite, since these tests work directly on database files and write ini files by hand.
INSTANTIATE_TEST_SUITE_P(Sqlite, StartupWithoutDatabase, testing::Values(std::string("sqlite")),
                         testsupport::engineName);

} // namespace

namespace {

// The client in its own process, as scripts and services start it: no one at the screen.
class ClientProcess : public testing::Test {
protected:
    // finished is false when the process did not end within the wait; status keeps -1 until the
    // exit code is read.
    struct Outcome {
        bool finished = false;
        QProcess::ExitStatus exit = QProcess::NormalExit;
        int status = -1;
        QString errors;
    };

    // Each entry is split at its first '=', so values may contain '='. Entries are inserted after
    // the offscreen platform and can override it, as the minimal-platform case does.
    void start(const QStringList& arguments, const QStringList& environment) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const QString& entry : environment)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(env);
        // The client binary is expected in the same directory as the test binary.
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vellum-sys"), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    // Waits up to 30 seconds. On timeout the process is killed and waited for again, so the exit
    // status and standard error come from an ended process.
    Outcome finish() {
        Outcome outcome;
        outcome.finished = process.waitForFinished(30000);
        if (!outcome.finished)
            process.kill();
        process.waitForFinished();
        outcome.exit = process.exitStatus();
        outcome.status = process.exitCode();
        outcome.errors = QString::fromUtf8(process.readAllStandardError());
        return outcome;
    }

    QProcess process;
};

// The probe variable and the password from the environment let the client log in and end without
// anyone at the screen; it must report its main-window timing on standard error and exit with
// status 0.
TEST_F(ClientProcess, EndsCleanlyWhenMainReturns) {
    testsupport::TestDatabase database("sqlite", true);
    testsupport::ProgramFolder folder(database.dsn());
    start({QStringLiteral("ROOT")},
          {QStringLiteral("VELLUM_STARTUP_PROBE=1"),
           QStringLiteral("VELLUM_LOGIN_PASSWORD=") + QLatin1String(testsupport::RootPassword)});
    const Outcome outcome = finish();
    ASSERT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.errors.contains(QLatin1String("main-window-ms"))) << outcome.errors.toStdString();
    EXPECT_EQ(outcome.exit, QProcess::NormalExit)
        << "no crash on the way out: " << outcome.errors.toStdString();
    EXPECT_EQ(outcome.status, 0);
}

// With no ini file, both platforms, with console messages off or on, must end with status 1 and
// write the message and the file name to standard error.
TEST_F(ClientProcess, FailedStartGoesToStandardErrorAndEndsWithStatusOne) {
    testsupport::ProgramFolder folder(QString{});
    QFile::remove(folder.path() + QStringLiteral("vellum.ini"));
    struct Case {
        const char* platform;
        const char* variable;
    } cases[] = {{"offscreen", "VELLUM_CONSOLE_MESSAGES=0"}, {"minimal", "VELLUM_CONSOLE_MESSAGES=1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        start({},
              {QStringLiteral("QT_QPA_PLATFORM=") + QLatin1String(c.platform), QLatin1String(c.variable)});
        const Outcome outcome = finish();
        // Not finishing within the 30-second wait counts as the start blocking on a message box.
        ASSERT_TRUE(outcome.finished) << "no box waits for an answer";
        EXPECT_EQ(outcome.exit, QProcess::NormalExit);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_TRUE(outcome.errors.contains(QStringLiteral("系统环境出错，启动失败！")))
            << outcome.errors.toStdString();
        EXPECT_TRUE(outcome.errors.contains(QLatin1String("vellum.ini")));
    }
}

// On Linux, /proc/<pid>/cmdline is polled every 50 ms, up to 200 times (10 seconds), until the
// password is gone. The loop also stops once the file can no longer be opened, and the last text
// read is what gets checked.
TEST_F(ClientProcess, CommandLinePasswordLeavesTheProcessList) {
    testsupport::TestDatabase database("sqlite", true);
    testsupport::ProgramFolder folder(database.dsn());
    const QByteArray password = "Wrong-But-Secret";
    start({QStringLiteral("ROOT/") + QLatin1String(password)}, {});
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(process.processId()));
    QByteArray shown;
    for (int attempt = 0; attempt < 200; ++attempt) {
        QThread::msleep(50);
        if (!cmdline.open(QIODevice::ReadOnly))
            break;
        shown = cmdline.readAll();
        cmdline.close();
        if (!shown.contains(password))
            break;
    }
    process.kill();
    process.waitForFinished();
    EXPECT_TRUE(shown.contains("ROOT/")) << shown.toStdString();
    EXPECT_FALSE(shown.contains(password));
}

// An argument whose last characters are overwritten with zero bytes.
std::string zeroed(const std::string& kept, size_t zeros) {
    // The zeros keep the argument's original length, because argv is overwritten in place.
    return kept + std::string(zeros, '\0');
}

// Everything after the first slash is zeroed, including any later arguments. With no slash nothing
// changes. The program name is never touched, even though "/usr/bin/vellum-sys" has slashes. In
// "0001/a/b" only the first slash counts, so "a/b" becomes 3 zeros.
TEST(CommandLinePassword, IsOverwrittenFromTheFirstSlashOn) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> expected;
    } cases[] = {
        {{"vellum-sys", "ROOT/secret"}, {"vellum-sys", zeroed("ROOT/", 6)}},
        {{"vellum-sys", "ROOT/two", "words"}, {"vellum-sys", zeroed("ROOT/", 3), zeroed("", 5)}},
        {{"vellum-sys", "ROOT"}, {"vellum-sys", "ROOT"}},
        {{"/usr/bin/vellum-sys", "0001/a/b"}, {"/usr/bin/vellum-sys", zeroed("0001/", 3)}},
    };
    for (auto& c : cases) {
        // argv points into the strings' own buffers, so the in-place writes show up in
        // c.arguments; that is why the cases are iterated without const.
        std::vector<char*> argv;
        for (std::string& argument : c.arguments)
            argv.push_back(argument.data());
        LIB_HideCommandLinePassword(static_cast<int>(argv.size()), argv.data());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.arguments[i], c.expected[i]) << i;
    }
}

} // namespace
