#include "CodeCache.h"
#include "Engine.h"
#include "EnvValues.h"
#include "ErrorReport.h"
#include "FieldCaptions.h"
#include "LibMsg.h"
#include "OraObjects.h"
#include "RuntimeEnv.h"
#include "StartAndExit.h"
#include "Transaction.h"
#include "basLibCommon.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <condition_variable>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using testsupport::SessionTest;

namespace {

class SessionRoutines : public SessionTest {
protected:
    // Executes through the global statement buffer and returns 0 on success or -1 on failure,
    // leaving the reason in gLastErr.
    short run(const QString& sql) {
        gstrSQL = sql;
        return LIB_DB_Execute(gstrSQL, 0);
    }
    // Reads the first column of the first record, row 2, as a number, which suits count(*)
    // queries.
    qsizetype count(const QString& sql) {
        SelectResult rows;
        EXPECT_EQ(LIB_DB_Select(sql, rows), 0) << gLastErr.description.toStdString();
        return static_cast<qsizetype>(rows.number(2, 0));
    }
    // The message the last LIB_DB_ShowError put on screen, without the database's reason below it.
    QString shownError() { return shownErrorLines().value(0); }
    // Earlier messages are cleared first, so back() is the message this call produced; an empty
    // list means nothing was shown.
    QStringList shownErrorLines() {
        messages.clear();
        LIB_DB_ShowError();
        return messages.shown().empty() ? QStringList()
                                        : messages.shown().back().text.split(QLatin1Char('\n'));
    }
    // Connects again with more keys in the server profile of vellum.ini.
    void reconnectWith(const QString& keys) {
        // Rewrites the ini with one server profile using the test database's DSN plus the given
        // keys, then rereads it and connects again, so the keys take effect for the rest of the
        // test.
        folder->writeIni(QStringLiteral("[LIB-DATA]\nLIB_SERVER=VELLUM\n\n[VELLUM]\nDSN=%1\n%2")
                             .arg(database->dsn(), keys)
                             .toUtf8());
        ASSERT_EQ(LIB_ReadIni(), 0);
        ASSERT_EQ(LIB_DB_Connect(), 0) << gLastErr.description.toStdString();
    }
    QString logFileText() {
        // The log file is named after today's date inside the log folder. A file that cannot be
        // opened reads as empty text, so the contains() checks simply fail.
        QFile log(gEnv.folders[folder::Log] + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                  QStringLiteral("_Log.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    void addRecordWithItem() {
        // Adds one catalogue record and one item pointing to it, with property number P001 and
        // barcode B001, for the key tests.
        ASSERT_EQ(
            run(QStringLiteral("INSERT INTO marc (marc_rec_no, m_title) VALUES ('0000000001', '论语')")), 0);
        ASSERT_EQ(run(QStringLiteral("INSERT INTO indi_acct (prop_no, bar_code, marc_rec_no) "
                                     "VALUES ('P001', 'B001', '0000000001')")),
                  0);
    }
};

TEST_P(SessionRoutines, NamedKeysGiveTheirOwnMessages) {
    addRecordWithItem();
    // Both inserts break a unique key of indi_acct, which gives ORA number 1. Reusing P001 and
    // reusing B001 each produce a message specific to the key that was broken.
    struct Case {
        const char* statement;
        const char* shown;
    } cases[] = {
        {"INSERT INTO indi_acct (prop_no, bar_code, marc_rec_no) VALUES ('P001', 'B002', '0000000001')",
         "财产号重复!"},
        {"INSERT INTO indi_acct (prop_no, bar_code, marc_rec_no) VALUES ('P002', 'B001', '0000000001')",
         "条码号重复!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(QString::fromUtf8(c.statement)), -1);
        EXPECT_EQ(gLastErr.kind, errkind::Execute);
        EXPECT_EQ(gLastErr.oraNumber, 1);
        EXPECT_EQ(LIB_DB_LastOraError(), 1);
        EXPECT_EQ(shownError(), QString::fromUtf8(c.shown)) << c.statement;
        EXPECT_EQ(messages.shown().back().kind, MsgKind::Error);
    }
    // A duplicate marc key has no message of its own, so the general duplicate message names the
    // upper-case column.
    EXPECT_EQ(run(QStringLiteral("INSERT INTO marc (marc_rec_no) VALUES ('0000000001')")), -1);
    EXPECT_EQ(shownError(), QStringLiteral("“MARC_REC_NO”的值已经存在，不能重复，请换一个！"))
        << "no window named the field: its column";
}

TEST_P(SessionRoutines, DeleteOfAReferencedRowGivesTheReferenceMessage) {
    addRecordWithItem();
    EXPECT_EQ(run(QStringLiteral("DELETE FROM marc WHERE marc_rec_no = '0000000001'")), -1);
    EXPECT_EQ(gLastErr.oraNumber, 2292);
    EXPECT_TRUE(gLastErr.description.contains(QLatin1String("FK_INDI_ACCT_RE_MARC")))
        << gLastErr.description.toStdString();
    EXPECT_EQ(shownError(), QStringLiteral("该MARC已经被相关记录引用!"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM marc")), 1);
}

TEST_P(SessionRoutines, KeyFailuresNameTheKeyAndTheSameReasonOnEveryEngine) {
    addRecordWithItem();
    // PC-1, a link from ROOT to PC-1 and an item P001 set up parents and children, so each case
    // below breaks a foreign key from one side or the other.
    ASSERT_EQ(run(QStringLiteral("INSERT INTO loca_comp_lst (comp_name) VALUES ('PC-1')")), 0);
    ASSERT_EQ(run(QStringLiteral("INSERT INTO user_comp_lst (wkr_no, comp_name) VALUES ('ROOT', 'PC-1')")),
              0);
    ASSERT_EQ(run(QStringLiteral("INSERT INTO item (prop_no) VALUES ('P001')")), 0);
    // 2291 arises when a child names a missing parent; 2292 arises when a parent that has children
    // is deleted or its key is changed. The description must carry the schema-qualified key name
    // followed by a closing parenthesis on every engine. The case with no code gets the
    // catalogue-specific reference message instead of ECM011.
    struct Case {
        const char* statement;
        int ora;
        const char* key;
        const char* code; // the message shown
    } cases[] = {
        {"INSERT INTO user_comp_lst (wkr_no, comp_name) VALUES ('ROOT', 'PC-9')", 2291,
         "FK_USER_COMP_LST_RE_LOCA_COMP_LST", "ECM012"},
        {"INSERT INTO user_comp_lst (wkr_no, comp_name) VALUES ('X9', 'PC-1')", 2291,
         "FK_USER_COMP_LST_RE_LIB_WORKER", "ECM012"},
        {"INSERT INTO item (prop_no) VALUES ('P404')", 2291, "FK_ITEM_RE_INDI_ACCT", "ECM012"},
        {"UPDATE indi_acct SET marc_rec_no = '0000000404' WHERE prop_no = 'P001'", 2291,
         "FK_INDI_ACCT_RE_MARC", "ECM012"},
        {"DELETE FROM loca_comp_lst WHERE comp_name = 'PC-1'", 2292, "FK_USER_COMP_LST_RE_LOCA_COMP_LST",
         "ECM011"},
        {"DELETE FROM indi_acct WHERE prop_no = 'P001'", 2292, "FK_ITEM_RE_INDI_ACCT", "ECM011"},
        {"UPDATE marc SET marc_rec_no = '0000000002' WHERE marc_rec_no = '0000000001'", 2292,
         "FK_INDI_ACCT_RE_MARC", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(run(QString::fromUtf8(c.statement)), -1);
        EXPECT_EQ(gLastErr.oraNumber, c.ora);
        EXPECT_TRUE(gLastErr.description.contains(QStringLiteral("VELLUM.%1)").arg(QLatin1String(c.key))))
            << gLastErr.description.toStdString();
        EXPECT_EQ(shownError(), c.code != nullptr ? LIB_GetMsgText(QLatin1String(c.code))
                                                  : QStringLiteral("该MARC已经被相关记录引用!"));
    }
    // Every statement was refused whole, so each table keeps its single row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM user_comp_lst")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM item")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM indi_acct WHERE marc_rec_no = '0000000001'")), 1);
}

TEST_P(SessionRoutines, ACommitThatFailsLeavesNoTransactionAndNothingWritten) {
    if (database->isPostgres()) {
        ASSERT_EQ(run(QStringLiteral("ALTER TABLE indi_acct ALTER CONSTRAINT fk_indi_acct_re_marc "
                                     "DEFERRABLE INITIALLY DEFERRED")),
                  0);
    }
    const bool committed = LIB_DB_InTransaction(
        [this] {
            if (!database->isPostgres() && run(QStringLiteral("PRAGMA defer_foreign_keys = ON")) != 0)
                return false;
            return run(QStringLiteral(
                       "INSERT INTO indi_acct (prop_no, marc_rec_no) VALUES ('P1', '0000000404')")) == 0;
        },
        FailureReport::Silent);
    EXPECT_FALSE(committed);
    EXPECT_EQ(gLastErr.oraNumber, 2291) << gLastErr.description.toStdString();
    EXPECT_TRUE(gLastErr.description.contains(QLatin1String("VELLUM.FK_INDI_ACCT_RE_MARC)")))
        << gLastErr.description.toStdString();
    // The global flag and the engine must both agree that no transaction is open, and the inserted
    // row must be gone.
    EXPECT_FALSE(gblnInTrans);
    EXPECT_FALSE(gOraDatabase->engine().inTransaction());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM indi_acct")), 0);
}

TEST_P(SessionRoutines, FailedStatementInATransactionLeavesNothingAfterRollback) {
    ASSERT_EQ(LIB_DB_BeginTrans(), 0);
    EXPECT_TRUE(gblnInTrans);
    EXPECT_EQ(run(QStringLiteral("INSERT INTO marc (marc_rec_no) VALUES ('0000000007')")), 0);
    // The operation log row is written inside the same transaction, so the rollback removes it
    // too, as the log_detl count of 0 shows.
    EXPECT_EQ(LIB_WriteOperLog(QStringLiteral("60026")), 0);
    EXPECT_EQ(run(QStringLiteral("INSERT INTO marc (marc_rec_no) VALUES ('0000000007')")), -1);
    ASSERT_EQ(LIB_DB_Rollback(), 0);
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM marc")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM log_detl")), 0);
}

TEST_P(SessionRoutines, ProcedureArgumentsKeepQuotesAndChineseText) {
    // The operator, computer name and data fields carry single quotes, a doubled quote and Chinese
    // text, to check that they reach the procedure unaltered.
    gstrOperNo = QStringLiteral("ROOT");
    gEnv.computerName = QStringLiteral("前台 'A'");
    const QString name = QStringLiteral("O'Brien 的''书目");
    ASSERT_EQ(LIB_WriteOperLog(QStringLiteral("60026"), {}, {}, {}, name, QStringLiteral("it's"), {}), 0)
        << gLastErr.description.toStdString();
    SelectResult rows;
    ASSERT_EQ(LIB_DB_Select(QStringLiteral("SELECT log_type, wkr_no, computer, data1, data2, data3, log_date "
                                           "FROM log_detl"),
                            rows),
              0);
    ASSERT_EQ(rows.recordCount(), 1);
    // Columns are 0 for log_type, 2 for computer, 3 to 5 for the data fields and 6 for the date,
    // which must equal the server date.
    EXPECT_EQ(rows.text(2, 0), QStringLiteral("60026"));
    EXPECT_EQ(rows.text(2, 2), QStringLiteral("前台 'A'"));
    EXPECT_EQ(rows.text(2, 3), name);
    EXPECT_EQ(rows.text(2, 4), QStringLiteral("it's"));
    EXPECT_EQ(rows.text(2, 5), QString());
    EXPECT_EQ(rows.text(2, 6), LIB_GetEnv(envcode::ServerDate).toString());
}

TEST_P(SessionRoutines, BlankEmptySendsEmptyLiteralsAsOneBlank) {
    // The second argument chooses blanking: with 1, each empty literal is sent as one blank; with
    // 0 it is sent as is, and this test finds it stored as NULL. O''Brien stays a quoted O'Brien
    // either way.
    ASSERT_EQ(LIB_DB_CallProc(QStringLiteral("xt_log_detl '60099','','','','','','','O''Brien','',''"), 1),
              0);
    ASSERT_EQ(LIB_DB_CallProc(QStringLiteral("xt_log_detl '60098','','','','','','','','',''"), 0), 0);
    SelectResult rows;
    ASSERT_EQ(
        LIB_DB_Select(QStringLiteral("SELECT log_type, wkr_no, data1 FROM log_detl ORDER BY log_type DESC"),
                      rows),
        0);
    EXPECT_EQ(rows.text(2, 2), QStringLiteral("O'Brien"));
    EXPECT_EQ(rows.text(2, 1), QString()) << "a single blank reads back right-trimmed";
    // One row holds a blank and the other holds NULL, even though both read back as empty text.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM log_detl WHERE wkr_no = ' '")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM log_detl WHERE wkr_no IS NULL")), 1);
}

TEST_P(SessionRoutines, ValuesWiderThanTheirColumnAreRefusedOnEveryEngine) {
    // An 11-character key in a 10-character column is refused with 12899 on every engine, and the
    // shown message names the column and its width.
    EXPECT_EQ(run(QStringLiteral("INSERT INTO marc (marc_rec_no) VALUES ('12345678901')")), -1);
    EXPECT_EQ(gLastErr.oraNumber, 12899) << gLastErr.description.toStdString();
    EXPECT_EQ(shownError(), QStringLiteral("“MARC_REC_NO”太长：最多只能输入 10 个字符！"));
    EXPECT_EQ(run(QStringLiteral(
                  "INSERT INTO marc (marc_rec_no, m_title) VALUES ('1234567890', '十个中文字符的题名')")),
              0)
        << "widths count characters, not bytes";
}

// Both engines' refusals read as one Chinese sentence naming the field as the saving window calls it;
// the engine's own words go to the log file with the statement.
TEST_P(SessionRoutines, RefusalNamesTheFieldByItsCaptionAndLogsTheEnginesText) {
    // The existing record lets the first case break the primary key. The captions map marc_rec_no
    // to its window label, while cata_oper has no caption and shows as its upper-case column name.
    ASSERT_EQ(run(QStringLiteral("INSERT INTO marc (marc_rec_no) VALUES ('0000000007')")), 0);
    const FieldCaptions captions({{QStringLiteral("marc_rec_no"), QStringLiteral("记录号")}});
    // Values contain quotes, commas, parentheses and '=', and the third case sets two columns. The
    // refused column must therefore come from the failing value, not from the first column in the
    // statement.
    struct Case {
        const char* statement;
        QString shown;
        const char* logged; // what the engine's text in the log names
    } cases[] = {
        {"INSERT INTO marc (marc_rec_no) VALUES ('0000000007')",
         QStringLiteral("“记录号”的值已经存在，不能重复，请换一个！"), "PK_MARC"},
        {"INSERT INTO marc (marc_rec_no, cata_oper, m_title) VALUES ('12345678901', 'x', 'it''s, (x)')",
         QStringLiteral("“记录号”太长：最多只能输入 10 个字符！"), "ORA-12899"},
        {"UPDATE marc SET m_title = 'a=''b''', cata_oper = '12345678901' WHERE marc_rec_no = '0000000007'",
         QStringLiteral("“CATA_OPER”太长：最多只能输入 10 个字符！"), "ORA-12899"},
        {"INSERT INTO marc (marc_rec_no) VALUES (NULL)", QStringLiteral("“记录号”不能为空！"), "ORA-01400"},
    };
    const QString logPath = gEnv.folders[folder::Log] +
                            QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                            QStringLiteral("_Log.log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(run(QString::fromUtf8(c.statement)), -1);
        // Exactly one line is shown. The engine's reason stays out of the message and goes only to
        // the log, after the shown text and ' | ORA-', together with the statement.
        EXPECT_EQ(shownErrorLines(), QStringList{c.shown});
        QFile log(logPath);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(logged.contains(c.shown + QStringLiteral(" | ORA-"))) << logged.toStdString();
        EXPECT_TRUE(logged.toUpper().contains(QLatin1String(c.logged))) << logged.toStdString();
        EXPECT_TRUE(logged.contains(QString::fromUtf8(c.statement)));
    }
}

TEST_P(SessionRoutines, FullDiskIsToldAsSuchNotAsALostNetwork) {
    if (database->isPostgres())
        GTEST_SKIP() << "the server's disk is the server's";
    auto& engine = gOraDatabase->engine();
    // Caps the database at its current page count, so the inserts below soon run out of space.
    const qint64 pages = engine.query(QStringLiteral("PRAGMA page_count")).at(0, 0).toLongLong();
    engine.query(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    short result = 0;
    // Inserts up to 5000 rows of 200 characters, stopping at the first failure.
    for (int i = 0; i < 5000 && result == 0; ++i)
        result = run(QStringLiteral("INSERT INTO log_detl (log_date, log_time, log_type, data1) "
                                    "VALUES ('2024-01-01', '00:00:00', '60001', '%1')")
                         .arg(QString(200, QLatin1Char('x'))));
    ASSERT_EQ(result, -1);
    EXPECT_EQ(gLastErr.oraNumber, 1653) << gLastErr.description.toStdString();
    // Number 1653 leads to its own full-disk message rather than to the lost-connection path used
    // for 3113.
    EXPECT_EQ(shownErrorLines().value(0), QStringLiteral("磁盘已满，数据库无法写入！"));
    EXPECT_EQ(messages.shown().size(), 1u) << "no reconnection is offered";
}

TEST_P(SessionRoutines, LogRowThatCannotBeWrittenIsReportedNotDropped) {
    // A lock timeout of 1 is set through the ini so that the log write gives up quickly.
    reconnectWith(QStringLiteral("LockTimeout=1\n"));
    // A second connection opens a transaction, and on PostgreSQL also locks log_detl, so the
    // operation log insert cannot proceed and fails with 54.
    auto other = database->connect();
    other->begin();
    if (database->isPostgres())
        other->execute(QStringLiteral("LOCK TABLE log_detl IN EXCLUSIVE MODE"));
    gstrOperNo = QStringLiteral("ROOT");
    EXPECT_EQ(LIB_WriteOperLog(QStringLiteral("60042"), {}, {}, {}, QStringLiteral("系统管理")), -1);
    EXPECT_EQ(gLastErr.oraNumber, 54) << gLastErr.description.toStdString();
    other->rollback();
    // The refused log row is recorded in the log file with its type, its data and the ORA-00054
    // reason, instead of being lost.
    const QString logged = logFileText();
    EXPECT_TRUE(logged.contains(QLatin1String("operation log row 60042 not written")))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("'系统管理'")));
    EXPECT_TRUE(logged.contains(QLatin1String("ORA-00054")));
}

// Stops a server process and lets it go on again at the latest after a while, or when it goes.
class FrozenProcess {
public:
    // SIGSTOP halts the process at once. The safety thread waits up to 30 seconds, or until thaw
    // sets m_done, then sends SIGCONT, so a failing test cannot leave the server stopped.
    explicit FrozenProcess(pid_t pid) : m_pid(pid) {
        ::kill(m_pid, SIGSTOP);
        m_safety = std::thread([this] {
            std::unique_lock lock(m_mutex);
            // The predicate form of the wait covers spurious wake-ups and a notify that arrives
            // before the wait begins.
            m_thawed.wait_for(lock, std::chrono::seconds(30), [this] { return m_done; });
            ::kill(m_pid, SIGCONT);
        });
    }
    // Destruction thaws, so leaving scope also resumes the process and joins the thread.
    ~FrozenProcess() { thaw(); }
    FrozenProcess(const FrozenProcess&) = delete;
    FrozenProcess& operator=(const FrozenProcess&) = delete;

    // Repeat calls return at once because a joined thread is no longer joinable. m_done is set
    // under the mutex, so the waiting thread cannot miss it between its check and its wait.
    void thaw() {
        if (!m_safety.joinable())
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_thawed.notify_one();
        m_safety.join();
    }

private:
    pid_t m_pid;
    std::mutex m_mutex;
    std::condition_variable m_thawed;
    bool m_done = false;
    // Declared after the mutex, condition variable and flag that the thread uses.
    std::thread m_safety;
};

TEST_P(SessionRoutines, FrozenServerEndsInTheLostSessionReport) {
    if (!database->isPostgres())
        GTEST_SKIP() << "an embedded database has no server to freeze";
    // A statement timeout of 1 is set so the client gives up on the stopped backend.
    reconnectWith(QStringLiteral("StatementTimeout=1\n"));
    SelectResult rows;
    // The backend serving this session is found by its pid, and that process is then stopped.
    ASSERT_EQ(LIB_DB_Select(QStringLiteral("SELECT pg_backend_pid()"), rows), 0);
    FrozenProcess frozen(static_cast<pid_t>(rows.number(2, 0)));
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(LIB_DB_Select(QStringLiteral("SELECT count(*) FROM marc"), rows), -1);
    // The 15-second bound is half the safety thread's 30, so the select must have returned before
    // the automatic SIGCONT.
    EXPECT_LT(waited.elapsed(), 15000) << "the client gave up on the silent server";
    EXPECT_EQ(gLastErr.oraNumber, 3113) << gLastErr.description.toStdString();
    // The process is resumed before the reconnection prompt is answered.
    frozen.thaw();
    messages.clear();
    // Answering OK to the prompt makes ShowError reconnect, so it shows the question and then the
    // success message.
    messages.answerNext(MsgOk);
    LIB_DB_ShowError();
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("网络非正常中断，重新连接数据库？"));
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("数据库连接成功！"));
    EXPECT_EQ(LIB_DB_Select(QStringLiteral("SELECT count(*) FROM marc"), rows), 0);
}

TEST_P(SessionRoutines, RowLockedByAnotherSessionIsReportedAsLocked) {
    ASSERT_EQ(run(QStringLiteral("INSERT INTO marc (marc_rec_no, m_title) VALUES ('0000000005', 'A')")), 0);
    // Shorten the wait so that the test does not sit out the usual timeout.
    ASSERT_EQ(run(database->isPostgres() ? QStringLiteral("SET lock_timeout = '200ms'")
                                         : QStringLiteral("PRAGMA busy_timeout = 200")),
              0);
    // The second connection holds an uncommitted update of the same row, so this session's update
    // waits 200 ms and then fails with 54.
    auto other = database->connect();
    other->begin();
    other->execute(QStringLiteral("UPDATE marc SET m_title = 'B' WHERE marc_rec_no = '0000000005'"));
    EXPECT_EQ(run(QStringLiteral("UPDATE marc SET m_title = 'C' WHERE marc_rec_no = '0000000005'")), -1);
    EXPECT_EQ(gLastErr.oraNumber, 54) << gLastErr.description.toStdString();
    EXPECT_EQ(shownError(), QStringLiteral("该记录已经被锁定!"));
    other->rollback();
    // Once the other transaction rolls back, the same update goes through.
    EXPECT_EQ(run(QStringLiteral("UPDATE marc SET m_title = 'C' WHERE marc_rec_no = '0000000005'")), 0);
}

TEST_P(SessionRoutines, ProcedureCallsNeedANameAndKnownProcedure) {
    // A procedure name with no arguments is refused by LIB_DB_CallProc itself, which records its
    // own name in gLastErr.procedure. An unknown procedure reaches the engine and fails as an
    // execution error, shown with ECM012.
    EXPECT_EQ(LIB_DB_CallProc(QStringLiteral("xt_log_detl"), 0), -1);
    EXPECT_EQ(gLastErr.procedure, QStringLiteral("LIB_DB_CallProc"));
    EXPECT_EQ(LIB_DB_CallProc(QStringLiteral("no_such_proc 'x','y'"), 0), -1);
    EXPECT_EQ(gLastErr.kind, errkind::Execute);
    EXPECT_EQ(shownError(), LIB_GetMsgText(QStringLiteral("ECM012")));
}

TEST_P(SessionRoutines, SelectResultHasItsShapeEvenWithoutRows) {
    // Even with no records the result knows its columns. rowUpper is 2 because records start at
    // row 2, and row 2 itself reads as an invalid variant.
    SelectResult rows;
    ASSERT_EQ(LIB_DB_Select(QStringLiteral("SELECT marc_rec_no, m_title FROM marc"), rows), 0);
    EXPECT_EQ(rows.recordCount(), 0);
    EXPECT_EQ(rows.fieldCount(), 2);
    EXPECT_EQ(rows.fieldName(0), QStringLiteral("MARC_REC_NO"));
    EXPECT_EQ(rows.fieldType(1), 10);
    EXPECT_EQ(rows.rowUpper(), 2);
    EXPECT_FALSE(rows.grid(2, 0).isValid());
}

TEST_P(SessionRoutines, SelectConvertsValuesByFieldType) {
    // The first insert fails because marc has no record 0000000009 for the foreign key to point
    // at; once that record is added, the same insert succeeds.
    ASSERT_EQ(
        run(QStringLiteral("INSERT INTO indi_acct (prop_no, marc_rec_no, price, remark, rec_flag_upt_date) "
                           "VALUES ('P9', '0000000009', NULL, 'note   ', '2026-01-02 03:04:05')")),
        -1)
        << "the record does not exist yet";
    ASSERT_EQ(run(QStringLiteral("INSERT INTO marc (marc_rec_no) VALUES ('0000000009')")), 0);
    ASSERT_EQ(
        run(QStringLiteral("INSERT INTO indi_acct (prop_no, marc_rec_no, price, remark, rec_flag_upt_date) "
                           "VALUES ('P9', '0000000009', NULL, 'note   ', '2026-01-02 03:04:05')")),
        0);
    ASSERT_EQ(run(QStringLiteral("INSERT INTO indi_acct (prop_no, marc_rec_no, price) "
                                 "VALUES ('P8', '0000000009', 12.5)")),
              0);
    // Ordered by prop_no descending, so P9 is row 2 and P8 is row 3.
    SelectResult rows;
    ASSERT_EQ(LIB_DB_Select(QStringLiteral("SELECT prop_no, price, remark, rec_flag_upt_date FROM indi_acct "
                                           "ORDER BY prop_no DESC"),
                            rows),
              0);
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.grid(2, 1), QVariant(0.0)) << "a numeric null is 0";
    EXPECT_EQ(rows.grid(3, 1), QVariant(12.5));
    EXPECT_EQ(rows.grid(2, 2), QVariant(QStringLiteral("note"))) << "text is right-trimmed";
    EXPECT_EQ(rows.grid(3, 2), QVariant(QString())) << "a text null is empty text";
    EXPECT_FALSE(rows.grid(2, 3).isValid()) << "a date column is left empty";
    EXPECT_FALSE(rows.grid(rows.recordCount() + 2, 0).isValid()) << "the spare row reads empty";
    EXPECT_FALSE(rows.grid(2, rows.fieldCount()).isValid()) << "the spare column reads empty";
}

TEST_P(SessionRoutines, OracleFunctionsAndFormsWorkOnTheEngine) {
    // Two records, one with a Chinese title and one with NULL, exercise concatenation, nvl, instr,
    // substr, to_number, chr and rownum on each engine.
    ASSERT_EQ(run(QStringLiteral("INSERT INTO marc (marc_rec_no, m_title) VALUES ('0000000003', '中文AB')")),
              0);
    ASSERT_EQ(run(QStringLiteral("INSERT INTO marc (marc_rec_no, m_title) VALUES ('0000000004', NULL)")), 0);
    SelectResult rows;
    ASSERT_EQ(
        LIB_DB_Select(QStringLiteral("SELECT 'x'||m_title||'y', nvl(m_title,'-'), instr(marc_rec_no,'3'), "
                                     "substr(m_title,2,2), to_number('42'), chr(65) "
                                     "FROM marc WHERE rownum <= 2 ORDER BY marc_rec_no"),
                      rows),
        0)
        << gLastErr.description.toStdString();
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.text(2, 0), QStringLiteral("x中文ABy"));
    EXPECT_EQ(rows.text(3, 0), QStringLiteral("xy")) << "a null operand concatenates as empty";
    EXPECT_EQ(rows.text(3, 1), QStringLiteral("-"));
    // instr finds '3' at position 10 of 0000000003.
    EXPECT_EQ(rows.number(2, 2), 10.0);
    // substr counts characters, not bytes.
    EXPECT_EQ(rows.text(2, 3), QStringLiteral("文A"));
    EXPECT_EQ(rows.number(2, 4), 42.0);
    EXPECT_EQ(rows.text(2, 5), QStringLiteral("A"));

    // LIB_DB_SelectDump decodes the dump(...,16) output back into text, so the Chinese title reads
    // exactly as stored.
    ASSERT_EQ(LIB_DB_SelectDump(
                  QStringLiteral("SELECT dump(m_title,16) FROM marc WHERE marc_rec_no = '0000000003'"), rows),
              0);
    EXPECT_EQ(rows.text(2, 0), QStringLiteral("中文AB"));
    EXPECT_EQ(LIB_GetDbVersion() > 0, true);
    // The v$session view must be queryable on every engine, at least for count(*).
    ASSERT_EQ(LIB_DB_Select(QStringLiteral("SELECT count(*) FROM v$session"), rows), 0);
}

TEST_P(SessionRoutines, ExpressionColumnsHaveTheSameLabelsAndValuesOnEveryEngine) {
    ASSERT_EQ(run(QStringLiteral("INSERT INTO marc (marc_rec_no, m_title) VALUES ('0000000001', NULL)")), 0);
    SelectResult rows;
    // A label is the upper-cased expression text unless an alias is given, with or without AS. A
    // table prefix such as m. is dropped, and a constant keeps its literal.
    ASSERT_EQ(
        LIB_DB_Select(QStringLiteral("SELECT count(*), COUNT(m_title) AS titled, m.marc_rec_no, m_title, "
                                     "'x'||m_title, 1, length(m_title), length(m_title) len "
                                     "FROM marc m GROUP BY m.marc_rec_no, m_title"),
                      rows),
        0)
        << gLastErr.description.toStdString();
    const QStringList labels = {QStringLiteral("COUNT(*)"),        QStringLiteral("TITLED"),
                                QStringLiteral("MARC_REC_NO"),     QStringLiteral("M_TITLE"),
                                QStringLiteral("'X'||M_TITLE"),    QStringLiteral("1"),
                                QStringLiteral("LENGTH(M_TITLE)"), QStringLiteral("LEN")};
    ASSERT_EQ(rows.fieldCount(), labels.size());
    for (int i = 0; i < rows.fieldCount(); ++i)
        EXPECT_EQ(rows.fieldName(i), labels[i]) << i;
    // DISTINCT and a scalar subquery follow the same rule, and the subquery's label includes its
    // parentheses.
    ASSERT_EQ(
        LIB_DB_Select(QStringLiteral("SELECT DISTINCT upper(m_title), (SELECT count(*) FROM marc) FROM marc"),
                      rows),
        0);
    EXPECT_EQ(rows.fieldName(0), QStringLiteral("UPPER(M_TITLE)"));
    EXPECT_EQ(rows.fieldName(1), QStringLiteral("(SELECT COUNT(*) FROM MARC)"));
}

TEST_P(SessionRoutines, ExpressionsOverNullReadTheSameOnEveryEngine) {
    ASSERT_EQ(run(QStringLiteral("INSERT INTO marc (marc_rec_no, m_title) VALUES ('0000000001', NULL)")), 0);
    ASSERT_EQ(run(QStringLiteral("INSERT INTO marc (marc_rec_no, m_title) VALUES ('0000000002', '论语')")),
              0);
    const QString none = QStringLiteral("0000000001");
    const QString titled = QStringLiteral("0000000002");
    const QString absent = QStringLiteral("0000000009");
    // Numeric expressions over NULL read 0.0, count and sum over no matching rows read 0.0, and a
    // text expression over NULL reads as empty text, the same on every engine.
    const struct {
        const char* expression;
        QString record;
        QVariant value;
    } cases[] = {
        {"length(m_title)", none, 0.0},
        {"length(m_title)", titled, 2.0},
        {"LENGTH(m_title) + 1 AS len", none, 0.0},
        {"count(*)", absent, 0.0},
        {"sum(length(m_title))", absent, 0.0},
        {"upper(m_title)", none, QString()},
        {"upper(m_title)", titled, QStringLiteral("论语")},
    };
    for (const auto& c : cases) {
        const QString sql = QStringLiteral("SELECT %1 FROM marc WHERE marc_rec_no = '%2'")
                                .arg(QLatin1String(c.expression), c.record);
        SCOPED_TRACE(sql.toStdString());
        SelectResult rows;
        ASSERT_EQ(LIB_DB_Select(sql, rows), 0) << gLastErr.description.toStdString();
        EXPECT_EQ(rows.grid(2, 0), c.value);
    }
}

TEST_P(SessionRoutines, ServerDateHasDateAndTime) {
    // Code 0 gives date and time in yyyy-MM-dd HH:mm:ss. The other codes are checked only for
    // length, and code 7 must equal the first four characters of code 0.
    const QString now = LIB_GetEnv(0).toString();
    EXPECT_TRUE(QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
        << now.toStdString();
    EXPECT_EQ(LIB_GetEnv(envcode::ServerDate).toString().size(), 10);
    EXPECT_EQ(LIB_GetEnv(2).toString().size(), 8);
    EXPECT_EQ(LIB_GetEnv(7).toString(), now.left(4));
    EXPECT_EQ(LIB_GetEnv(9).toString().size(), 20);
}

TEST_P(SessionRoutines, CodeCacheLoadsEveryEntryAndLooksUpNames) {
    ASSERT_EQ(LoadCodeCache(), 0);
    // Entries run from 1 to cache::Count. Each must have loaded at least one column, and a failure
    // prints the query behind that entry.
    for (int entry = 1; entry <= cache::Count; ++entry)
        EXPECT_GT(gCodeCache[static_cast<size_t>(entry)].fieldCount(), 0)
            << codeCacheQuery(entry).toStdString();
    // A classification added after loading stays unseen until the classification cache is
    // refreshed. Its row is then 2 or later, where records start, and an unknown id gives -1.
    ASSERT_EQ(run(QStringLiteral("INSERT INTO classifica_code (cls_id, cls_name, marc_field, code_use_flag) "
                                 "VALUES ('77', '测试分类法', '690a', '1')")),
              0);
    EXPECT_EQ(LIB_GetClsName(QStringLiteral("77")), QString());
    ASSERT_EQ(LIB_RefreshClassificationCache(), 0);
    EXPECT_EQ(LIB_GetClsName(QStringLiteral("77")), QStringLiteral("测试分类法"));
    EXPECT_GE(LIB_GetClsRow(QStringLiteral("77")), 2);
    EXPECT_EQ(LIB_GetClsRow(QStringLiteral("no such")), -1);
}

TEST_P(SessionRoutines, LostServerSessionIsReportedAndReconnected) {
    if (!database->isPostgres())
        GTEST_SKIP() << "an embedded database cannot lose its session";
    SelectResult rows;
    ASSERT_EQ(LIB_DB_Select(QStringLiteral("SELECT pg_backend_pid()"), rows), 0);
    const QString pid = QString::number(static_cast<qint64>(rows.number(2, 0)));
    // Another connection terminates this session's backend, so the next select finds the session
    // lost and reports 3113.
    database->connect()->query(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    EXPECT_EQ(LIB_DB_Select(QStringLiteral("SELECT count(*) FROM marc"), rows), -1);
    EXPECT_EQ(gLastErr.oraNumber, 3113);
    messages.clear();
    // Answering 1 to the prompt reconnects; two messages appear, the question and the success
    // notice.
    messages.answerNext(1);
    LIB_DB_ShowError();
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("网络非正常中断，重新连接数据库？"));
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("数据库连接成功！"));
    EXPECT_EQ(LIB_DB_Select(QStringLiteral("SELECT count(*) FROM marc"), rows), 0);
}

TEST_P(SessionRoutines, DatabaseOfAnotherSchemaVersionIsRefusedAtConnection) {
    // After the stored schema version is lowered, connecting again is refused, and the description
    // states the version the program needs.
    ASSERT_EQ(run(QStringLiteral("UPDATE vellum_schema SET version = version - 1")), 0);
    LIB_DB_EndSession();
    EXPECT_NE(LIB_DB_Connect(), 0);
    EXPECT_TRUE(gLastErr.description.contains(QStringLiteral("本程序需要版本")))
        << gLastErr.description.toStdString();
}

// Every test in this suite runs once for each engine from testEngines, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, SessionRoutines, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace

// Names match whatever case is asked for or returned, and the prefixed column MARC.marc_rec_no is
// found as MARC_REC_NO. An absent name reads as empty, so it adds nothing to the joined text, and
// a select with no rows has no first record.
TEST_P(SessionRoutines, RecordsReadByColumnNameWhateverCaseTheEngineGivesNames) {
    ASSERT_EQ(run(QStringLiteral("INSERT INTO marc (marc_rec_no, m_title) VALUES ('0000000001', '论语')")),
              0);
    ASSERT_EQ(run(QStringLiteral("INSERT INTO marc (marc_rec_no, m_title) VALUES ('0000000002', '孟子')")),
              0);
    SelectResult rows;
    ASSERT_EQ(LIB_DB_Select(QStringLiteral("SELECT m_title, MARC.marc_rec_no FROM marc ORDER BY marc_rec_no"),
                            rows),
              0);
    QStringList read;
    for (const SelectRecord& record : rows.records())
        read << record.text(u"MARC_REC_NO") + QLatin1Char('/') + record.text(u"m_title") +
                    record.text(u"absent");
    EXPECT_EQ(read, (QStringList{QStringLiteral("0000000001/论语"), QStringLiteral("0000000002/孟子")}));
    ASSERT_EQ(
        LIB_DB_Select(QStringLiteral("SELECT m_title FROM marc WHERE marc_rec_no = '0000000009'"), rows), 0);
    EXPECT_FALSE(rows.first().has_value());
}
