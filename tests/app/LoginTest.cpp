/*
 * Drives the login window frmSysLogo against the demo data on each engine. It covers refusals with
 * their message codes and focus, and admitted logins filling gstrOperNo and gEnv. It also covers
 * password changes stored as argon2id hashes, rollback of a failed save, the exit question,
 * relogin, keyboard use, quoting, and logging and slowing of refused attempts. The Login fixture
 * replaces the computer name, exit handler and main-window loader with recorders, and TearDown
 * restores them. Windows that block in their own modal loop, such as runRelogin and showAbout, are
 * driven from zero-delay timer callbacks that find them with modalLogin. SecuredLogin,
 * LoginCommandLine and the key-filter tests extend this to server-enforced rights, command-line
 * login and the operator entry.
 */
#include "AppVersion.h"
#include "ClientLauncher.h"
#include "DbCalls.h"
#include "DbError.h"
#include "Engine.h"
#include "LibMsg.h"
#include "OraObjects.h"
#include "PasswordHash.h"
#include "PwdScramble.h"
#include "Rights.h"
#include "RuntimeEnv.h"
#include "SchemaInstaller.h"
#include "ServerRoles.h"
#include "StartAndExit.h"
#include "Version.h"
#include "basLibCommon.h"
#include "basSYSMain.h"
#include "frmSysLogo.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The demo operators used here all accept this same password, so the cases vary only the number,
// the computer and the casing.
const QString Password = QString::fromLatin1(testsupport::RootPassword);
const QString LoginStatus = QStringLiteral("用户登录");

QString msgText(const char* code) {
    return LIB_GetMsgText(QLatin1String(code));
}

QLineEdit* entry(const QWidget& window, const char* name) {
    return window.findChild<QLineEdit*>(QLatin1String(name));
}

QPushButton* button(const QWidget& window, const char* name) {
    return window.findChild<QPushButton*>(QLatin1String(name));
}

// Sets the text directly instead of typing it. This bypasses the per-key limit on the operator
// entry, so numbers such as "0001-and-more" reach the login unchanged.
void fill(const QWidget& window, const QString& operatorNo, const QString& password) {
    entry(window, "txtOperNo")->setText(operatorNo);
    entry(window, "txtPassword")->setText(password);
}

std::unique_ptr<frmSysLogo> openLogin() {
    auto window = std::make_unique<frmSysLogo>();
    window->show();
    window->enterLoginMode(QStringLiteral("登录"));
    return window;
}

// The login window that runs modally at the moment.
frmSysLogo* modalLogin() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<frmSysLogo*>(widget);
        if (window != nullptr && window->isVisible() && window->isModal())
            return window;
    }
    return nullptr;
}

// A column of the first record; empty when there is none.
QString firstValue(const SelectResult& rows, QStringView column) {
    const std::optional<SelectRecord> first = rows.first();
    return first ? first->text(column) : QString();
}

// Reads the raw stored column, a hash after a change. EXPECT is used because the function must
// still return a value when the query fails.
QString storedPassword(const QString& operatorNo) {
    SelectResult rows;
    EXPECT_TRUE(dbSelect(
        QStringLiteral("SELECT password FROM lib_worker WHERE wkr_no=") + LIB_SQLStr(operatorNo), rows));
    return firstValue(rows, u"password");
}

// A connected session over the demo data, posing as the demo workstation in lower case so that every
// login also matches the computer name without regard to case.
class Login : public testsupport::SessionTest {
protected:
    bool withDemoData() const override { return true; }

    // The exit handler records the status instead of ending the process, and the loader only
    // counts main-window loads. A successful login therefore leaves the test running.
    void SetUp() override {
        SessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LIB_SetComputerNameForTests(QStringLiteral("testhost"));
        LIB_SetExitHandler([this](int status) { exitStatus = status; });
        frmSysLogo::setMainWindowLoader([this] { ++mainWindowLoads; });
        logo = openLogin();
    }

    // The window is destroyed before the loader and exit handler are restored, so closing it
    // cannot reach the real ones.
    void TearDown() override {
        logo.reset();
        frmSysLogo::setMainWindowLoader({});
        LIB_SetExitHandler([](int status) { std::exit(status); });
        LIB_SetComputerNameForTests({});
        SessionTest::TearDown();
    }

    QStringList shownTexts() const {
        QStringList texts;
        for (const auto& m : messages.shown())
            texts << m.text;
        return texts;
    }

    std::unique_ptr<frmSysLogo> logo;
    int mainWindowLoads = 0;
    std::optional<int> exitStatus;
};

TEST_P(Login, RefusalKeepsTheWindowAndTheSessionAndFocusesTheEntryToCorrect) {
    // Each refusal names the entry that should hold focus afterwards and a different entry to
    // focus beforehand. That makes the focus check prove the window moved the focus itself.
    struct Case {
        const char* operatorNo;
        QString password;
        const char* computer;
        const char* code;
        const char* focus;
        const char* elsewhere;
    } cases[] = {
        {" zzzz", Password, "testhost", "ECM500", "txtOperNo", "txtPassword"},
        {"0005", Password, "lt-zw01", "ECM501", "txtOperNo", "txtPassword"},
        {"0001", QStringLiteral("wrong"), "testhost", "ECM502", "txtPassword", "txtOperNo"},
        {"0002", Password, "YX-LT01", "ECM503", "txtOperNo", "txtPassword"},
        {"0004", Password, "testhost", "ECM504", "txtOperNo", "txtPassword"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        messages.clear();
        LIB_SetComputerNameForTests(QLatin1String(c.computer));
        fill(*logo, QLatin1String(c.operatorNo), c.password);
        entry(*logo, c.elsewhere)->setFocus();
        button(*logo, "cmdLogin")->click();
        EXPECT_EQ(shownTexts(), QStringList{msgText(c.code)});
        EXPECT_EQ(logo->focusWidget(), entry(*logo, c.focus));
        EXPECT_TRUE(logo->isVisible());
        EXPECT_TRUE(logo->inLoginMode());
        EXPECT_EQ(logo->status(), LoginStatus);
        // gEnv's rights and logged-in flag are checked too, so a refusal must leave the whole
        // session empty and not just the operator number.
        EXPECT_TRUE(gstrOperNo.isEmpty()) << "a refused operator leaves no trace in the session";
        EXPECT_EQ(gEnv.rightRows.recordCount(), 0);
        EXPECT_FALSE(gEnv.loggedIn);
    }
    EXPECT_EQ(mainWindowLoads, 0);

    messages.clear();
    LIB_SetComputerNameForTests(QStringLiteral("testhost"));
    fill(*logo, QStringLiteral("0001"), Password);
    button(*logo, "cmdLogin")->click();
    EXPECT_TRUE(messages.shown().empty()) << "the busy flag was cleared after each refusal";
    EXPECT_TRUE(gEnv.loggedIn);
}

// The cases expect the number to be trimmed and its case ignored (" 0001 " logs in, "root" becomes
// ROOT). They also expect the password's case not to matter, since a lowered and a raised Password
// both log in. ROOT is admitted from any computer, with an empty location.
TEST_P(Login, AdmittedOperatorLoadsTheSessionAndTheMainWindow) {
    struct Case {
        const char* operatorNo;
        QString password;
        const char* computer;
        const char* expectedOperator;
        const char* location;
        bool holds6001;
    } cases[] = {
        {"root", Password.toLower(), "ELSEWHERE", "ROOT", "", true},
        {" 0001 ", Password, "testhost", "0001", "BMB", true},
        {"0006", Password.toUpper(), "nh-lt01", "0006", "NHLT", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operatorNo);
        messages.clear();
        LIB_SetComputerNameForTests(QLatin1String(c.computer));
        const int loadsBefore = mainWindowLoads;
        // A fresh window is opened for each case because a successful login hides the window, as
        // the last check shows.
        auto window = openLogin();
        fill(*window, QLatin1String(c.operatorNo), c.password);
        button(*window, "cmdLogin")->click();
        EXPECT_TRUE(messages.shown().empty()) << shownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(gstrOperNo, QLatin1String(c.expectedOperator));
        EXPECT_EQ(gEnv.workstationLocation, QLatin1String(c.location));
        EXPECT_EQ(gEnv.computerName, QLatin1String(c.computer));
        EXPECT_TRUE(LIB_CheckPassword(c.password, gEnv.storedPassword));
        EXPECT_EQ(gEnv.loginPassword, c.password) << "kept in memory to log in clients started from here";
        EXPECT_EQ(LIB_HasRight(QStringLiteral("6001")), c.holds6001);
        EXPECT_GT(gEnv.locationRows.recordCount(), 0);
        EXPECT_TRUE(gEnv.loggedIn);
        EXPECT_EQ(mainWindowLoads, loadsBefore + 1);
        EXPECT_EQ(window->status(), QStringLiteral("用户成功登录，正在初始化主窗体..."));
        EXPECT_FALSE(window->isVisible());
    }
    // These contact fields come from the last case's operator, 0006, since each login replaces the
    // session.
    EXPECT_EQ(gEnv.operatorEmail, QStringLiteral("liuyang@lib.mingde.edu.cn"));
    EXPECT_EQ(gEnv.operatorPhone, QStringLiteral("13805710006"));
}

// Clicking with empty entries gives a prompt, and a wrong old password gives ECM502. Only the
// right old password switches the window out of login mode, and even then the operator is not
// logged in.
TEST_P(Login, PasswordChangeStoresTheHashOfTheNewPassword) {
    const QString othersBefore = storedPassword(QStringLiteral("0003"));
    button(*logo, "cmdChangePassword")->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("请输入正确的名称以及口令！"));

    messages.clear();
    fill(*logo, QStringLiteral("0002"), QStringLiteral("wrong"));
    button(*logo, "cmdChangePassword")->click();
    EXPECT_EQ(shownTexts(), QStringList{msgText("ECM502")});
    EXPECT_TRUE(logo->inLoginMode());

    messages.clear();
    fill(*logo, QStringLiteral("0002"), Password);
    button(*logo, "cmdChangePassword")->click();
    ASSERT_FALSE(logo->inLoginMode());
    EXPECT_TRUE(gstrOperNo.isEmpty()) << "checking the old password is no login";
    entry(*logo, "txtNewPassword")->setText(QStringLiteral(" New-Pass "));
    entry(*logo, "txtConfirmPassword")->setText(QStringLiteral("New-Pass"));
    button(*logo, "cmdSave")->click();
    EXPECT_EQ(shownTexts(), QStringList{msgText("ECM510")}) << "the confirmation is compared exactly";
    EXPECT_FALSE(logo->inLoginMode());
    EXPECT_TRUE(LIB_CheckPassword(Password, storedPassword(QStringLiteral("0002"))));

    messages.clear();
    // Once the two entries match exactly, the save stores the trimmed password as an argon2id hash
    // that accepts any casing. The window goes back to login mode with the new password filled in,
    // and operator 0003's stored value stays as it was.
    entry(*logo, "txtConfirmPassword")->setText(QStringLiteral(" New-Pass "));
    button(*logo, "cmdSave")->click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("成功修改登录口令！")});
    EXPECT_TRUE(logo->inLoginMode());
    EXPECT_EQ(entry(*logo, "txtPassword")->text(), QStringLiteral("New-Pass"));
    const QString stored = storedPassword(QStringLiteral("0002"));
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2id$"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QLatin1String("NEW-PASS"), Qt::CaseInsensitive));
    EXPECT_TRUE(LIB_CheckPassword(QStringLiteral("new-pass"), stored));
    EXPECT_EQ(storedPassword(QStringLiteral("0003")), othersBefore);
    EXPECT_FALSE(gblnInTrans);

    messages.clear();
    button(*logo, "cmdLogin")->click();
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(gstrOperNo, QStringLiteral("0002"));

    auto again = openLogin();
    fill(*again, QStringLiteral("0002"), Password);
    button(*again, "cmdLogin")->click();
    EXPECT_EQ(shownTexts(), QStringList{msgText("ECM502")}) << "the old password no longer logs in";
}

// The trigger makes every update of lib_worker fail, on PostgreSQL through a plpgsql function and
// on the embedded engine through RAISE. The save must then fail silently: no message, still in
// change mode, no open transaction and the stored hash unchanged.
TEST_P(Login, FailedPasswordSaveIsRolledBackWithoutAWord) {
    auto& engine = gOraDatabase->engine();
    if (database->isPostgres()) {
        engine.execute(QStringLiteral("CREATE FUNCTION refuse_update() RETURNS trigger LANGUAGE plpgsql AS "
                                      "$$BEGIN RAISE EXCEPTION 'refused'; END$$"));
        engine.execute(QStringLiteral("CREATE TRIGGER lib_worker_frozen BEFORE UPDATE ON lib_worker "
                                      "FOR EACH ROW EXECUTE FUNCTION refuse_update()"));
    } else {
        engine.execute(QStringLiteral("CREATE TRIGGER lib_worker_frozen BEFORE UPDATE ON lib_worker "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    const QString before = storedPassword(QStringLiteral("0002"));
    fill(*logo, QStringLiteral("0002"), Password);
    button(*logo, "cmdChangePassword")->click();
    entry(*logo, "txtNewPassword")->setText(QStringLiteral("other"));
    entry(*logo, "txtConfirmPassword")->setText(QStringLiteral("other"));
    button(*logo, "cmdSave")->click();
    EXPECT_TRUE(messages.shown().empty()) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(logo->inLoginMode());
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(gLastErr.kind, errkind::RunTime) << "no failure is left for a later report";
    EXPECT_EQ(storedPassword(QStringLiteral("0002")), before);
}

// The three queued calls can only run if the login processes events while it is busy. In that case
// they must add nothing: the only message is the refusal for ZZZZ, and no exit is recorded.
TEST_P(Login, CommandsArrivingDuringALoginAreIgnored) {
    fill(*logo, QStringLiteral("ZZZZ"), Password);
    QMetaObject::invokeMethod(logo.get(), &frmSysLogo::login, Qt::QueuedConnection);
    QMetaObject::invokeMethod(button(*logo, "cmdChangePassword"), &QPushButton::click, Qt::QueuedConnection);
    QMetaObject::invokeMethod(button(*logo, "cmdExit"), &QPushButton::click, Qt::QueuedConnection);
    button(*logo, "cmdLogin")->click();
    EXPECT_EQ(shownTexts(), QStringList{msgText("ECM500")});
    EXPECT_FALSE(exitStatus.has_value());
}

// Closing the window asks QCM501 first. Cancel keeps the window, and OK on the exit button hides
// it and passes status 0 to the recording exit handler.
TEST_P(Login, ExitAsksBeforeEndingTheProgram) {
    messages.answerNext(MsgCancel);
    logo->close();
    EXPECT_EQ(shownTexts(), QStringList{msgText("QCM501")});
    EXPECT_TRUE(logo->isVisible());
    EXPECT_FALSE(exitStatus.has_value());

    messages.answerNext(MsgOk);
    button(*logo, "cmdExit")->click();
    EXPECT_FALSE(logo->isVisible());
    EXPECT_EQ(exitStatus, 0);
}

TEST_P(Login, ReloginReplacesTheSessionOnlyOnSuccess) {
    fill(*logo, QStringLiteral("ROOT"), Password);
    button(*logo, "cmdLogin")->click();
    ASSERT_TRUE(gEnv.loggedIn);

    QString refusedStatus;
    // This runs inside runRelogin's modal loop. The refusal of 0004 is checked there, before
    // 0001's login ends the loop.
    QTimer::singleShot(0, [&] {
        frmSysLogo* relogin = modalLogin();
        ASSERT_NE(relogin, nullptr);
        fill(*relogin, QStringLiteral("0004"), Password);
        button(*relogin, "cmdLogin")->click();
        refusedStatus = relogin->status();
        EXPECT_EQ(gstrOperNo, QStringLiteral("ROOT")) << "the refused operator does not take over";
        EXPECT_TRUE(gEnv.loggedIn);
        fill(*relogin, QStringLiteral("0001"), Password);
        button(*relogin, "cmdLogin")->click();
    });
    EXPECT_TRUE(frmSysLogo::runRelogin(logo.get()));
    EXPECT_EQ(shownTexts(), QStringList{msgText("ECM504")});
    EXPECT_EQ(refusedStatus, QStringLiteral("用户重新登录"));
    EXPECT_EQ(gstrOperNo, QStringLiteral("0001"));
    EXPECT_EQ(gEnv.operatorEmail, QStringLiteral("zhangjing@lib.mingde.edu.cn"));
    EXPECT_TRUE(gEnv.loggedIn);
    EXPECT_EQ(mainWindowLoads, 1) << "the main window is not loaded again";

    messages.clear();
    messages.answerNext(MsgOk);
    // Answering OK to the question on leaving the relogin makes runRelogin return false. Operator
    // 0001 stays logged in, and the program keeps running.
    QTimer::singleShot(0, [] { button(*modalLogin(), "cmdExit")->click(); });
    EXPECT_FALSE(frmSysLogo::runRelogin(logo.get()));
    EXPECT_EQ(shownTexts(),
              QStringList{QStringLiteral("确实要放弃重新登录吗？将以当前操作员 0001 返回主窗口。")});
    EXPECT_FALSE(exitStatus.has_value()) << "leaving a change of operator does not end the program";
    EXPECT_EQ(gstrOperNo, QStringLiteral("0001"));
}

// The title is checked against the version constants. The keyboard part then shows that Enter in
// an empty operator entry stays put and Enter after a number moves to the password. Clicking into
// the password selects its old text, so the typed password replaces it.
TEST_P(Login, KeyboardAloneLogsIn) {
    EXPECT_EQ(
        logo->windowTitle(),
        QStringLiteral("Vellum %1.%2 登录 - 系统管理").arg(vellum::VersionMajor).arg(vellum::VersionMinor));
    logo->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(logo.get()));
    QLineEdit* operatorNo = entry(*logo, "txtOperNo");
    QLineEdit* password = entry(*logo, "txtPassword");
    password->setText(QStringLiteral("left over"));
    operatorNo->setFocus();
    QTest::keyClick(operatorNo, Qt::Key_Return);
    EXPECT_TRUE(operatorNo->hasFocus()) << "Enter in an empty entry stays";
    QTest::keyClicks(operatorNo, QStringLiteral("root"));
    QTest::keyClick(operatorNo, Qt::Key_Return);
    ASSERT_TRUE(password->hasFocus());
    operatorNo->setFocus();
    QTest::mouseClick(password, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(password->hasFocus());
    EXPECT_EQ(password->selectionLength(), password->text().size()) << "entering the password selects it";
    QTest::keyClicks(password, Password);
    EXPECT_EQ(password->text(), Password);
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(messages.shown().empty()) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(gstrOperNo, QStringLiteral("ROOT"));
    EXPECT_EQ(mainWindowLoads, 1);
}

// The setting is changed at the database level and takes effect only for new sessions, so
// LIB_DB_Connect reconnects before the check. The backslash-quote string must then match nothing
// through LIB_SQLStr, be refused with ECM500 and be logged trimmed to the operator column's width.
TEST_P(Login, QuotesHoldOnAServerWhoseStringsAreNotStandard) {
    if (!database->isPostgres())
        GTEST_SKIP() << "a setting of the server";
    auto& engine = gOraDatabase->engine();
    const QString name = engine.query(QStringLiteral("SELECT current_database()")).at(0, 0).toString();
    engine.execute(QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(name));
    ASSERT_EQ(LIB_DB_Connect(), 0);
    SelectResult rows;
    ASSERT_TRUE(dbSelect(QStringLiteral("SELECT array_to_string(s.setconfig, ',') AS settings FROM "
                                        "pg_db_role_setting s JOIN pg_database d ON d.oid = s.setdatabase "
                                        "WHERE d.datname = current_database()"),
                         rows));
    ASSERT_EQ(firstValue(rows, u"settings"), QStringLiteral("standard_conforming_strings=off"))
        << "the database's own default";
    const QString hostile = QStringLiteral("\\' OR 1=1 --");
    ASSERT_TRUE(dbSelect(QStringLiteral("SELECT count(*) AS matches FROM lib_worker WHERE wkr_no=") +
                             LIB_SQLStr(hostile),
                         rows));
    EXPECT_EQ(rows.records().at(0).number(u"matches"), 0.0) << "the backslash escapes nothing";

    fill(*logo, hostile, QStringLiteral("anything"));
    button(*logo, "cmdLogin")->click();
    EXPECT_EQ(shownTexts(), QStringList{msgText("ECM500")});
    EXPECT_FALSE(gEnv.loggedIn);
    EXPECT_EQ(mainWindowLoads, 0);
    ASSERT_TRUE(
        dbSelect(QStringLiteral("SELECT wkr_no, data1 FROM log_detl WHERE log_type = '60048'"), rows));
    ASSERT_EQ(rows.recordCount(), 1) << "the refused login is logged";
    EXPECT_EQ(firstValue(rows, u"wkr_no"), hostile.left(login::LogOperatorWidth).trimmed())
        << "read back right-trimmed";
}

// Setting parameter 55 to 2 and reloading gives delays that match failureDelaySeconds(n, 2, 1).
// The second attempt is cut to "0001-and-m", so it counts for a different number. The trimmed "
// 0001" counts for 0001, which then has 2 failures and a 1-second delay, and the fourth attempt
// makes 3 failures and 2 seconds.
TEST_P(Login, RefusedLoginsAreLoggedAndRepeatedOnesSlowedDown) {
    ASSERT_TRUE(dbExecute(
        QStringLiteral("UPDATE sys_comm_para SET sys_para_value = '2' WHERE sys_para_code = '55'")));
    ASSERT_EQ(LIB_LoadSysData(), 0);
    struct Attempt {
        const char* operatorNo;
        const char* password;
        int delayAfter; // seconds the next attempt of 0001 waits
    } attempts[] = {
        {"0001", "wrong", 0},
        {"0001-and-more", "wrong", 0},
        {" 0001", "wrong", 1},
        {"0001", "still wrong", 2},
    };
    for (const auto& a : attempts) {
        SCOPED_TRACE(a.operatorNo);
        fill(*logo, QLatin1String(a.operatorNo), QLatin1String(a.password));
        button(*logo, "cmdLogin")->click();
        EXPECT_EQ(login::nextLoginDelaySeconds(QStringLiteral("0001")), a.delayAfter);
    }
    SelectResult rows;
    ASSERT_TRUE(
        dbSelect(QStringLiteral("SELECT wkr_no, computer, data1 FROM log_detl WHERE log_type = '60048' "
                                "ORDER BY log_id"),
                 rows));
    ASSERT_EQ(rows.recordCount(), 4);
    const std::vector<SelectRecord> logged = rows.records();
    EXPECT_EQ(logged[0].text(u"wkr_no"), QStringLiteral("0001"));
    EXPECT_EQ(logged[1].text(u"wkr_no"), QStringLiteral("0001-and-m")) << "cut to the log's column";
    EXPECT_EQ(logged[1].text(u"data1"), QStringLiteral("ECM500"))
        << "a number longer than any operator's is unknown";
    EXPECT_EQ(logged[0].text(u"computer"), QStringLiteral("testhost"));
    EXPECT_EQ(logged[0].text(u"data1"), QStringLiteral("ECM502"));

    fill(*logo, QStringLiteral("0001"), Password);
    button(*logo, "cmdLogin")->click();
    EXPECT_TRUE(gEnv.loggedIn) << "the right password still logs in, after the wait";
    ASSERT_EQ(LIB_WriteOperLog(QStringLiteral("60042"), {}, {}, {}, QStringLiteral("系统管理")), 0);
    EXPECT_EQ(login::nextLoginDelaySeconds(QStringLiteral("0001")), 0)
        << "a start of the program resets the count";
}

// The cases show the rule. Below the limit there is no delay, and at the limit the delay is first.
// Each further failure doubles it: 6 gives 2 and 8 gives 8, but 30 stops at 60. A first of 0 stays
// 0, and limit 0 with first 2 and 3 failures gives 2·2³ = 16.
TEST(LoginDelay, GrowsAfterTheLimitAndStopsAtItsLongest) {
    struct Case {
        int failures;
        int limit;
        int first;
        int expected;
    } cases[] = {
        {4, 5, 1, 0}, {5, 5, 1, 1}, {6, 5, 1, 2}, {8, 5, 1, 8}, {30, 5, 1, 60}, {5, 5, 0, 0}, {3, 0, 2, 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(login::failureDelaySeconds(c.failures, c.limit, c.first), c.expected)
            << c.failures << " failures, limit " << c.limit << ", first " << c.first;
}

// The check runs purely by keyboard. Focus starts in the new-password entry, Enter moves to the
// confirmation, and Enter there saves. The window must keep the size it had in login mode through
// both switches.
TEST_P(Login, PasswordChangeByKeyboardKeepsTheWindowSize) {
    const QSize size = logo->size();
    fill(*logo, QStringLiteral("0002"), Password);
    button(*logo, "cmdChangePassword")->click();
    ASSERT_FALSE(logo->inLoginMode());
    EXPECT_EQ(logo->size(), size);
    logo->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(logo.get()));
    QLineEdit* newPassword = entry(*logo, "txtNewPassword");
    ASSERT_TRUE(newPassword->hasFocus());
    QTest::keyClicks(newPassword, QStringLiteral("Next-Pass"));
    QTest::keyClick(newPassword, Qt::Key_Return);
    QLineEdit* confirm = entry(*logo, "txtConfirmPassword");
    ASSERT_TRUE(confirm->hasFocus()) << "Enter moves on to the confirmation";
    QTest::keyClicks(confirm, QStringLiteral("Next-Pass"));
    QTest::keyClick(confirm, Qt::Key_Return);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("成功修改登录口令！")});
    EXPECT_TRUE(logo->inLoginMode());
    EXPECT_TRUE(LIB_CheckPassword(QStringLiteral("Next-Pass"), storedPassword(QStringLiteral("0002"))));
    EXPECT_EQ(logo->size(), size) << "the window keeps its size after the password change";
}

INSTANTIATE_TEST_SUITE_P(Engines, Login, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

// The demo database on a server that enforces the rights: the client starts as the guest of vellum.ini,
// and each demo operator holds the one-time password securing gave it.
class SecuredLogin : public Login, protected testsupport::SecuredServerState {
protected:
    // The ini must name the guest role, with its password scrambled by LIB_ScramblePassword,
    // before LIB_ReadIni reads it. The following connect then runs as the guest, and the server
    // must report that it enforces rights.
    void SetUp() override {
        Login::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        secure(*database);
        folder->writeIni(
            QStringLiteral("[LIB-DATA]\nLIB_SERVER=VELLUM\n\n[VELLUM]\nDSN=%1\nUID=%2\nPWD=%3\n")
                .arg(database->dsn(), secured.guestRole, LIB_ScramblePassword(secured.guestPassword))
                .toUtf8());
        ASSERT_EQ(LIB_ReadIni(), 0);
        ASSERT_EQ(LIB_DB_Connect(), 0) << gLastErr.description.toStdString();
        ASSERT_TRUE(LIB_ServerEnforcesRights());
    }

    // Who the session's connection is logged in as.
    static QString currentUser() {
        return gOraDatabase->engine().query(QStringLiteral("SELECT current_user")).at(0, 0).toString();
    }
    // Clears the first-login flag for every operator, so logging in with a one-time password goes
    // straight through instead of diverting to the password change.
    void noPasswordToChange() { admin->execute(QStringLiteral("UPDATE operator_login SET must_change = 0")); }
    void logIn(const char* number, const QString& password, frmSysLogo& window) {
        messages.clear();
        fill(window, QLatin1String(number), password);
        button(window, "cmdLogin")->click();
    }
};

// A wrong password leaves the connection on the guest role while the server still logs the
// refusal. The one-time password then switches the connection to the operator's role. That role
// keeps the rights listed for the operator and survives a reconnect.
TEST_P(SecuredLogin, TheServerChecksThePasswordAndTheSessionThenRunsAsTheOperator) {
    noPasswordToChange();
    EXPECT_EQ(currentUser(), secured.guestRole);
    logIn("0001", QStringLiteral("wrong"), *logo);
    EXPECT_EQ(shownTexts(), QStringList{msgText("ECM502")});
    EXPECT_TRUE(gstrOperNo.isEmpty());
    EXPECT_EQ(currentUser(), secured.guestRole);
    EXPECT_EQ(admin->query(QStringLiteral("SELECT wkr_no, data1 FROM log_detl WHERE log_type = '60048'"))
                  .at(0, 1)
                  .toString(),
              QStringLiteral("ECM502"))
        << "the server writes the refusal's row for the guest";

    logIn("0001", firstPassword("0001"), *logo);
    EXPECT_TRUE(messages.shown().empty()) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(gEnv.loggedIn);
    EXPECT_EQ(mainWindowLoads, 1);
    EXPECT_EQ(currentUser(), role("0001"));
    EXPECT_EQ(gEnv.operatorEmail, QStringLiteral("zhangjing@lib.mingde.edu.cn"));
    EXPECT_EQ(gEnv.rightRows.recordCount(),
              admin->query(QStringLiteral("SELECT count(*) FROM user_auth_lst WHERE wkr_no = '0001'"))
                  .at(0, 0)
                  .toInt());
    ASSERT_EQ(LIB_DB_Connect(), 0) << "the reconnection after a lost session";
    EXPECT_EQ(currentUser(), role("0001"));
}

// Neither a wrong password nor the ECM504 refusal of 0004 may move the connection away from 0001's
// role. Only 0003's successful login switches it.
TEST_P(SecuredLogin, AnotherOperatorsLoginSwitchesTheConnectionOnlyWhenItSucceeds) {
    noPasswordToChange();
    logIn("0001", firstPassword("0001"), *logo);
    ASSERT_EQ(currentUser(), role("0001"));
    const struct {
        const char* number;
        QString password;
        const char* code;
    } refusals[] = {{"0003", QStringLiteral("wrong"), "ECM502"}, {"0004", firstPassword("0004"), "ECM504"}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.code);
        const auto again = openLogin();
        logIn(r.number, r.password, *again);
        EXPECT_EQ(shownTexts(), QStringList{msgText(r.code)});
        EXPECT_EQ(gstrOperNo, QStringLiteral("0001"));
        EXPECT_EQ(currentUser(), role("0001"));
    }
    const auto again = openLogin();
    logIn("0003", firstPassword("0003"), *again);
    EXPECT_EQ(gstrOperNo, QStringLiteral("0003"));
    EXPECT_EQ(currentUser(), role("0003"));
}

// With must_change still set, the one-time password opens the password change instead of a
// session: the connection stays the guest and no main window loads. Saving an empty password is
// refused. The saved one clears must_change and is stored as a hash, and the one-time password no
// longer connects at the server.
TEST_P(SecuredLogin, AOneTimePasswordIsChangedBeforeTheFirstLoginAndTheNewOneLogsIn) {
    const QString oneTime = firstPassword("0003");
    logIn("0003", oneTime, *logo);
    EXPECT_TRUE(messages.shown().empty()) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(gEnv.loggedIn);
    EXPECT_EQ(mainWindowLoads, 0);
    EXPECT_TRUE(gstrOperNo.isEmpty());
    EXPECT_EQ(currentUser(), secured.guestRole);
    EXPECT_FALSE(logo->inLoginMode());
    EXPECT_TRUE(entry(*logo, "txtNewPassword")->isVisible());
    EXPECT_EQ(logo->status(), QStringLiteral("首次登录必须先修改口令：请输入新口令并保存。"));

    button(*logo, "cmdSave")->click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("新口令不能为空！")});
    messages.clear();
    const QString chosen = QStringLiteral("Neu-Pass 3");
    entry(*logo, "txtNewPassword")->setText(chosen);
    entry(*logo, "txtConfirmPassword")->setText(chosen);
    button(*logo, "cmdSave")->click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("成功修改登录口令！")});
    EXPECT_TRUE(logo->inLoginMode());
    // The last SQL the client ran must carry neither an argon2 hash nor a SCRAM verifier of the
    // new password.
    EXPECT_FALSE(gstrSQL.contains(QLatin1String("$argon2")) || gstrSQL.contains(QLatin1String("SCRAM")));
    EXPECT_EQ(admin->query(QStringLiteral("SELECT must_change FROM operator_login WHERE wkr_no = '0003'"))
                  .at(0, 0)
                  .toInt(),
              0);
    EXPECT_TRUE(LIB_CheckPassword(
        chosen, admin->query(QStringLiteral("SELECT password FROM lib_worker WHERE wkr_no = '0003'"))
                    .at(0, 0)
                    .toString()));
    EXPECT_THROW(database->connectAs(role("0003"), oneTime), vellum::db::DbError);

    logIn("0003", chosen, *logo);
    EXPECT_TRUE(gEnv.loggedIn);
    EXPECT_EQ(currentUser(), role("0003"));
}

INSTANTIATE_TEST_SUITE_P(Server, SecuredLogin, testing::Values(std::string("postgresql")),
                         testsupport::engineName);

// The start-up's last step: a login named on the command line, its password there or in the environment.
class LoginCommandLine : public testing::TestWithParam<std::string> {
protected:
    // This fixture runs no login window from SetUp. SubMain performs the whole start-up in each
    // case, so the procedure registry, an uppercase computer name and an exit handler that does
    // nothing are set first.
    void SetUp() override {
        SKIP_UNLESS_ENGINE_AVAILABLE(GetParam());
        LIB_SetProcedureRegistry(&vellum::schema::procedures());
        LIB_SetComputerNameForTests(QStringLiteral("TESTHOST"));
        LIB_SetExitHandler([](int) {});
        database = std::make_unique<testsupport::TestDatabase>(GetParam(), true);
        folder = std::make_unique<testsupport::ProgramFolder>(database->dsn());
    }
    void TearDown() override {
        qunsetenv("VELLUM_LOGIN_PASSWORD");
        LIB_SetExitHandler([](int status) { std::exit(status); });
        LIB_SetComputerNameForTests({});
        testsupport::resetSharedState();
    }

    ScriptedMessageService messages;
    std::unique_ptr<testsupport::TestDatabase> database;
    std::unique_ptr<testsupport::ProgramFolder> folder;
};

// The password may follow the number after "/" or come from VELLUM_LOGIN_PASSWORD. The case
// "ROOT/wrong" with the right password in the environment is refused, so the argument's password
// is used in that case. A number with no password anywhere is refused with ECM502. In every case
// the variable must be gone afterwards.
TEST_P(LoginCommandLine, LogsInAtOnceAndDropsThePasswordFromTheEnvironment) {
    struct Case {
        QString argument;
        std::optional<QString> environment;
        const char* operatorNo;
        const char* message;
    } cases[] = {
        {QStringLiteral("ROOT/") + Password, std::nullopt, "ROOT", nullptr},
        {QStringLiteral("root"), Password, "ROOT", nullptr},
        {QStringLiteral("0002"), std::nullopt, "", "ECM502"},
        {QStringLiteral("ROOT/wrong"), Password, "", "ECM502"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        // Shared state is reset for each case, so one case's login cannot carry into the next.
        testsupport::resetSharedState();
        setMessageService(&messages);
        messages.clear();
        if (c.environment)
            qputenv("VELLUM_LOGIN_PASSWORD", c.environment->toUtf8());
        frmSysLogo logo;
        ASSERT_TRUE(SubMain(logo, {QStringLiteral("vellum-sys"), c.argument}));
        EXPECT_EQ(gstrOperNo, QLatin1String(c.operatorNo));
        EXPECT_EQ(gEnv.loggedIn, c.message == nullptr);
        const QStringList expected = c.message == nullptr ? QStringList{} : QStringList{msgText(c.message)};
        QStringList shown;
        for (const auto& m : messages.shown())
            shown << m.text;
        EXPECT_EQ(shown, expected);
        EXPECT_FALSE(qEnvironmentVariableIsSet("VELLUM_LOGIN_PASSWORD"));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginCommandLine, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

// The cases show that a fifth letter or digit is refused unless the text is selected and so
// replaced. The '.' key and backspace still work after four characters, and " 001" takes a fifth
// character, so a leading space does not count toward the four.
TEST(LoginEntry, OperatorNumberRefusesAFifthCharacterUnlessSelected) {
    struct Case {
        const char* text;
        bool selected;
        char key;
        const char* expected;
    } cases[] = {
        {"0001", false, 'X', "0001"},    {"0001", true, '9', "9"},    {"0001", false, '.', "0001."},
        {"0001", false, '\b', "000"},    {"000", false, 'A', "000A"}, {" 001", false, '2', " 0012"},
        {"0001.", false, '.', "0001.."},
    };
    const auto window = openLogin();
    QLineEdit* operatorNo = entry(*window, "txtOperNo");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        operatorNo->setText(QLatin1String(c.text));
        if (c.selected)
            operatorNo->selectAll();
        QTest::keyClick(operatorNo, c.key);
        EXPECT_EQ(operatorNo->text(), QLatin1String(c.expected));
    }
}

// showAbout blocks until the dialog closes, so the zero-delay callback reads the version label
// from inside it, checks that the operator entry is hidden and presses Ok.
TEST(LoginAbout, ShowsTheVersionModally) {
    QString shown;
    QTimer::singleShot(0, [&] {
        frmSysLogo* about = modalLogin();
        ASSERT_NE(about, nullptr);
        shown = about->findChild<QLabel*>(QStringLiteral("lblVersion"))->text();
        EXPECT_EQ(entry(*about, "txtOperNo")->isVisible(), false);
        button(*about, "cmdOk")->click();
    });
    frmSysLogo::showAbout(nullptr);
    EXPECT_EQ(shown, LIB_ProgramNameAndVersion());
    EXPECT_TRUE(shown.contains(LIB_ClientVersionText())) << shown.toStdString();
}

TEST(LoginAbout, EnterClosesIt) {
    bool closed = false;
    QTimer::singleShot(0, [] {
        frmSysLogo* about = modalLogin();
        ASSERT_NE(about, nullptr);
        QTest::keyClick(about, Qt::Key_Return);
    });
    // If Enter did not close the dialog, this fallback closes it after two seconds and sets closed
    // back to false. The test then fails instead of hanging.
    QTimer::singleShot(2000, [&closed] {
        if (frmSysLogo* about = modalLogin()) {
            closed = false;
            about->done(QDialog::Rejected);
        }
    });
    closed = true;
    frmSysLogo::showAbout(nullptr);
    EXPECT_TRUE(closed);
}

} // namespace
