/*
 * A modal login dialog that shows one of four modes, splash, login, password change and about, in
 * one fixed-size window. setMode decides which entry rows and buttons are visible, and the enter*
 * methods add a caption and the focus on top of it. A login, whether started by the button or by
 * Enter in the password entry, emits loginRequested and runs loginCommand, then admitOperator,
 * whose checks are the delay, the validation, applying the session and the right check, and then
 * finishLogin. On a first login, finishLogin runs the loader stored by setMainWindowLoader. m_busy
 * blocks a second command while one is running, since processEvents and the wait loop can deliver
 * new clicks.
 */
#include "frmSysLogo.h"

#include "AppVersion.h"
#include "ClientLauncher.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "MessageService.h"
#include "Rights.h"
#include "RuntimeEnv.h"
#include "StartAndExit.h"
#include "Version.h"
#include "WindowPlacement.h"
#include "basLibCommon.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Serves both as the login button text and as the caption of login mode.
const QString LoginCaption = QStringLiteral("登录");
const QString LoginStatus = QStringLiteral("用户登录");
const QString ReloginStatus = QStringLiteral("用户重新登录");
const QString FirstPasswordStatus = QStringLiteral("首次登录必须先修改口令：请输入新口令并保存。");
// The %1 is filled with gstrOperNo in exitCommand.
const QString LeaveReloginQuestion = QStringLiteral("Q确实要放弃重新登录吗？将以当前操作员 %1 返回主窗口。");

// A minimum only; keepOneSize can only grow it.
const QSize WindowSize(420, 260);

// A function-local static, so one loader is shared by every instance and exists before any dialog
// does. If it is still empty, finishLogin skips the call.
std::function<void()>& mainWindowLoader() {
    static std::function<void()> loader;
    return loader;
}

QLineEdit* makeEntry(const char* name, QWidget* parent, bool secret) {
    auto* entry = new QLineEdit(parent);
    entry->setObjectName(QLatin1String(name));
    if (secret)
        entry->setEchoMode(QLineEdit::Password);
    return entry;
}

QPushButton* makeButton(const char* name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Enter belongs to the entries, never to a default button.
    button->setAutoDefault(false);
    return button;
}

// Both the main Return key and the keypad Enter count.
bool isEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

frmSysLogo::frmSysLogo(QWidget* parent)
    : QDialog(parent), m_title(new QLabel(QStringLiteral("系统管理"), this)), m_caption(new QLabel(this)),
      m_version(new QLabel(this)), m_status(new QLabel(this)), m_entries(new QFormLayout),
      m_operator(makeEntry("txtOperNo", this, false)), m_password(makeEntry("txtPassword", this, true)),
      m_newPassword(makeEntry("txtNewPassword", this, true)),
      m_confirmPassword(makeEntry("txtConfirmPassword", this, true)),
      m_login(makeButton("cmdLogin", LoginCaption, this)),
      m_changePassword(makeButton("cmdChangePassword", QStringLiteral("修改密码"), this)),
      m_save(makeButton("cmdSave", QStringLiteral("保存"), this)),
      m_back(makeButton("cmdBack", QStringLiteral("返回"), this)),
      m_exit(makeButton("cmdExit", QStringLiteral("退出"), this)),
      m_ok(makeButton("cmdOk", QStringLiteral("确定"), this)) {
    setObjectName(QStringLiteral("frmSysLogo"));
    setWindowTitle(
        QStringLiteral("Vellum %1.%2 登录 - 系统管理").arg(vellum::VersionMajor).arg(vellum::VersionMinor));
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_caption->setObjectName(QStringLiteral("lblCaption"));
    m_version->setObjectName(QStringLiteral("lblVersion"));
    m_status->setObjectName(QStringLiteral("lblStatus"));

    QFont titleFont = m_title->font();
    titleFont.setPointSize(titleFont.pointSize() * 2);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_caption->setAlignment(Qt::AlignCenter);
    m_version->setAlignment(Qt::AlignCenter);

    m_entries->addRow(QStringLiteral("操作员"), m_operator);
    m_entries->addRow(QStringLiteral("口令"), m_password);
    m_entries->addRow(QStringLiteral("新口令"), m_newPassword);
    m_entries->addRow(QStringLiteral("确认新口令"), m_confirmPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_login, m_changePassword, m_save, m_back, m_exit, m_ok})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_caption);
    layout->addWidget(m_version);
    layout->addLayout(m_entries);
    layout->addLayout(buttons);
    layout->addWidget(m_status);

    // All key handling of the entries, including Enter and the length limit of the operator
    // number, runs through eventFilter.
    for (QLineEdit* entry : {m_operator, m_password, m_newPassword, m_confirmPassword})
        entry->installEventFilter(this);
    // login() only emits this signal, so the button, Enter in the password entry and any outside
    // connection all reach loginCommand the same way.
    connect(this, &frmSysLogo::loginRequested, this, &frmSysLogo::loginCommand);
    connect(m_login, &QPushButton::clicked, this, &frmSysLogo::login);
    connect(m_changePassword, &QPushButton::clicked, this, &frmSysLogo::changePasswordCommand);
    connect(m_save, &QPushButton::clicked, this, &frmSysLogo::saveCommand);
    connect(m_back, &QPushButton::clicked, this, &frmSysLogo::backCommand);
    connect(m_exit, &QPushButton::clicked, this, &frmSysLogo::exitCommand);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // Splash shows no entry row and no button, and reject ignores Escape in this mode.
    setMode(Mode::Splash);
    keepOneSize();
}

// One size for every mode, large enough for the largest, so that the window does not jump between them.
void frmSysLogo::keepOneSize() {
    QSize size = WindowSize;
    // Splash is not measured because it hides every row and button the others show.
    for (const Mode mode : {Mode::Login, Mode::PasswordChange, Mode::About}) {
        setMode(mode);
        size = size.expandedTo(sizeHint());
    }
    // Restores the constructor's splash mode after the measuring.
    setMode(Mode::Splash);
    setFixedSize(size);
}

void frmSysLogo::setMainWindowLoader(std::function<void()> loader) {
    mainWindowLoader() = std::move(loader);
}

bool frmSysLogo::runRelogin(QWidget* parent) {
    // A stack-based dialog run by exec. m_relogin is set first, so finishLogin skips the loader
    // and refusals show the relogin status. The result is true only when finishLogin accepts.
    frmSysLogo logo(parent);
    logo.m_relogin = true;
    logo.enterLoginMode(LoginCaption);
    logo.showStatus(ReloginStatus);
    LIB_CenterForm(&logo, 1);
    return logo.exec() == QDialog::Accepted;
}

void frmSysLogo::showAbout(QWidget* parent) {
    frmSysLogo about(parent);
    about.enterAboutMode();
    LIB_CenterForm(&about, 1);
    about.exec();
}

void frmSysLogo::showStatus(const QString& text) {
    m_status->setText(text);
    // Repainted at once, so the text shows before the blocking work that follows it in
    // loginCommand.
    m_status->repaint();
}

QString frmSysLogo::status() const {
    return m_status->text();
}

// Every call sets the visibility of every mode-dependent widget, so the result does not depend on
// the mode before.
void frmSysLogo::setMode(Mode mode) {
    m_mode = mode;
    const bool loginMode = mode == Mode::Login;
    const bool changeMode = mode == Mode::PasswordChange;
    const bool aboutMode = mode == Mode::About;
    m_entries->setRowVisible(m_operator, loginMode);
    m_entries->setRowVisible(m_password, loginMode);
    m_entries->setRowVisible(m_newPassword, changeMode);
    m_entries->setRowVisible(m_confirmPassword, changeMode);
    m_caption->setVisible(loginMode || changeMode);
    m_login->setVisible(loginMode);
    m_changePassword->setVisible(loginMode);
    m_exit->setVisible(loginMode);
    m_save->setVisible(changeMode);
    m_back->setVisible(changeMode);
    m_version->setVisible(aboutMode);
    m_ok->setVisible(aboutMode);
    // Enter closes the about view; in the other modes Enter belongs to the entries.
    m_ok->setDefault(aboutMode);
}

void frmSysLogo::enterLoginMode(const QString& caption) {
    // No copy of a new password stays in a hidden entry.
    m_newPassword->clear();
    m_confirmPassword->clear();
    setMode(Mode::Login);
    m_caption->setText(caption);
    m_operator->setFocus();
}

void frmSysLogo::enterPasswordChangeMode() {
    setMode(Mode::PasswordChange);
    m_caption->setText(QStringLiteral("修改密码"));
    m_newPassword->setFocus();
}

void frmSysLogo::enterAboutMode() {
    setMode(Mode::About);
    setWindowTitle(QStringLiteral("关于 - 系统管理"));
    m_version->setText(LIB_ProgramNameAndVersion());
}

void frmSysLogo::setOperatorEntry(const QString& text) {
    m_operator->setText(text);
}

void frmSysLogo::setPasswordEntry(const QString& text) {
    m_password->setText(text);
}

void frmSysLogo::login() {
    emit loginRequested();
}

// Returning true swallows the key so the entry never sees it. In the operator entry, every key
// press is decided by refusesOperatorKey.
bool frmSysLogo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (watched == m_operator)
            return refusesOperatorKey(key);
        if (watched == m_password && isEnter(key)) {
            login();
            return true;
        }
        if (watched == m_newPassword && isEnter(key)) {
            m_confirmPassword->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (watched == m_confirmPassword && isEnter(key)) {
            saveCommand();
            return true;
        }
    }
    // Queued, because a mouse click into the entry would undo a selection made at once.
    if (watched == m_password && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_password, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

// True means the key is refused. Enter is always swallowed and moves to the password only when the
// trimmed operator text is not empty. Backspace and "." always pass. A printable character is
// refused once the trimmed text has OperatorNoWidth characters and nothing is selected. With a
// width of 4, typing "5" after "1234" is refused, but with "1234" selected it replaces the
// selection. Keys with no printable text, such as the arrows, pass.
bool frmSysLogo::refusesOperatorKey(const QKeyEvent& key) {
    if (isEnter(key)) {
        if (!m_operator->text().trimmed().isEmpty())
            m_password->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (key.key() == Qt::Key_Backspace || key.text() == QLatin1String("."))
        return false;
    const bool typesCharacter = !key.text().isEmpty() && key.text().at(0).isPrint();
    return typesCharacter && m_operator->text().trimmed().size() >= login::OperatorNoWidth &&
           !m_operator->hasSelectedText();
}

// Repeated refusals of one operator number slow every further attempt down, so that a password
// cannot be guessed at machine speed.
void frmSysLogo::waitBeforeNextAttempt() {
    const int seconds = login::nextLoginDelaySeconds(m_operator->text());
    // A delay of zero or less means no wait at all.
    if (seconds <= 0)
        return;
    const QString before = status();
    showStatus(QStringLiteral("登录失败次数过多，请等待%1秒...").arg(seconds));
    // A local event loop keeps the window painting during the wait. Callers set m_busy first, so
    // the handlers that check it ignore clicks meanwhile. The earlier status text comes back
    // afterwards.
    QEventLoop wait;
    QTimer::singleShot(std::chrono::seconds(seconds), &wait, &QEventLoop::quit);
    wait.exec();
    showStatus(before);
}

login::Validation frmSysLogo::checkEntries() {
    waitBeforeNextAttempt();
    login::Validation checked = login::validateOperator(m_operator->text(), m_password->text());
    // The refusal is recorded under the typed operator text, the same text that
    // waitBeforeNextAttempt passes to nextLoginDelaySeconds.
    if (!checked.refusal.isEmpty())
        login::recordRefusedLogin(m_operator->text(), checked.refusal);
    // Focus goes to the entry the validation names; other values leave the focus where it is.
    if (checked.focus == login::Focus::OperatorNo)
        m_operator->setFocus();
    else if (checked.focus == login::Focus::Password)
        m_password->setFocus();
    return checked;
}

void frmSysLogo::loginCommand() {
    // Needed because processEvents just below can deliver a second click or Enter.
    if (m_busy)
        return;
    m_busy = true;
    QCoreApplication::processEvents();
    showStatus(QStringLiteral("正在登录..."));
    LIB_SetBusyPointer(true);
    // The old session and flag are saved before admitOperator changes them, so that a refusal can
    // restore both. loggedIn stays false during the check.
    const login::OperatorSession previous = login::currentSession();
    const bool wasLoggedIn = gEnv.loggedIn;
    gEnv.loggedIn = false;
    // On success finishLogin clears m_busy; on a refusal endRefusedLogin has already cleared it.
    if (admitOperator()) {
        finishLogin();
        return;
    }
    // A refused change of operator leaves the main window with the operator it had.
    if (!login::applySession(previous))
        LIB_DB_ShowError();
    // Restored even when reapplying the old session failed.
    gEnv.loggedIn = wasLoggedIn;
}

bool frmSysLogo::admitOperator() {
    const login::Validation checked = checkEntries();
    if (checked.result != 0) {
        endRefusedLogin(LoginStatus);
        return false;
    }
    // The session is not applied. Change mode opens, and the operator must save a new password and
    // then log in again.
    if (checked.session.mustChangePassword) {
        endRefusedLogin(FirstPasswordStatus);
        enterPasswordChangeMode();
        return false;
    }
    if (!login::applySession(checked.session)) {
        LIB_DB_ShowError();
        endRefusedLogin(LoginStatus);
        return false;
    }
    // Checked only after the new session is applied. A refusal here is recorded with its own
    // message key, and loginCommand then puts the previous session back.
    if (!LIB_CheckRight(QStringLiteral("6000"))) {
        login::recordRefusedLogin(m_operator->text(), QStringLiteral("ECM504"));
        endRefusedLogin(m_relogin ? ReloginStatus : LoginStatus);
        m_operator->setFocus();
        return false;
    }
    return true;
}

// Every refusal path ends here, so busy state, pointer and status are reset together.
void frmSysLogo::endRefusedLogin(const QString& status) {
    m_busy = false;
    showStatus(status);
    LIB_SetBusyPointer(false);
}

void frmSysLogo::finishLogin() {
    // A relogin already has a main window, so the loader runs only on the first login.
    if (!m_relogin) {
        showStatus(QStringLiteral("用户成功登录，正在初始化主窗体..."));
        if (mainWindowLoader())
            mainWindowLoader()();
    }
    LIB_SetBusyPointer(false);
    // Set only after the loader has returned.
    gEnv.loggedIn = true;
    m_busy = false;
    accept();
}

void frmSysLogo::changePasswordCommand() {
    if (m_busy)
        return;
    // Stops only when both entries are empty; if just one is empty, it goes on to validation.
    if (m_operator->text().isEmpty() && m_password->text().isEmpty()) {
        messageService().show(
            {MsgKind::Information, QStringLiteral("提示"), QStringLiteral("请输入正确的名称以及口令！")});
        return;
    }
    m_busy = true;
    // m_busy covers the possible wait inside checkEntries, so no other command starts meanwhile.
    const login::Validation checked = checkEntries();
    m_busy = false;
    if (checked.result != 0)
        return;
    enterPasswordChangeMode();
    // A forced change takes the same path, only with the first-login hint.
    if (checked.session.mustChangePassword)
        showStatus(FirstPasswordStatus);
}

void frmSysLogo::saveCommand() {
    if (m_busy)
        return;
    if (m_newPassword->text() != m_confirmPassword->text()) {
        LIB_ShowMsg(QStringLiteral("ECM510"));
        m_newPassword->setFocus();
        return;
    }
    // The server never lets a role log in with an empty password.
    if (m_newPassword->text().isEmpty() && LIB_ServerEnforcesRights()) {
        LIB_ShowMsg(QStringLiteral("E新口令不能为空！"));
        m_newPassword->setFocus();
        return;
    }
    m_busy = true;
    LIB_SetBusyPointer(true);
    const short saved =
        login::saveOperatorPassword(m_operator->text(), m_password->text(), m_newPassword->text());
    LIB_SetBusyPointer(false);
    m_busy = false;
    // Any nonzero result keeps change mode with the entries as typed.
    if (saved != 0)
        return;
    LIB_ShowMsg(QStringLiteral("I成功修改登录口令！"));
    // The new password goes into the password entry so that Enter logs in at once, and
    // enterLoginMode clears the change entries.
    m_password->setText(m_newPassword->text().trimmed());
    enterLoginMode(LoginCaption);
    showStatus(m_relogin ? ReloginStatus : LoginStatus);
}

void frmSysLogo::backCommand() {
    enterLoginMode(LoginCaption);
}

// Leaving a change of operator goes back to the main window with the operator it had.
void frmSysLogo::exitCommand() {
    if (m_busy)
        return;
    // A relogin names the current operator in the question. On anything but MsgOk nothing happens.
    const QString question = m_relogin ? LeaveReloginQuestion.arg(gstrOperNo) : QStringLiteral("QCM501");
    if (LIB_ShowMsg(question) != MsgOk)
        return;
    // The dialog closes with Rejected. Only a first login then calls LIB_Exit; a relogin makes
    // runRelogin return false.
    done(QDialog::Rejected);
    if (!m_relogin)
        LIB_Exit();
}

// Escape and closing the window come here. Login mode asks like Exit, change mode goes back to
// login, and splash ignores the request.
void frmSysLogo::reject() {
    switch (m_mode) {
    case Mode::Login:
        exitCommand();
        break;
    case Mode::PasswordChange:
        backCommand();
        break;
    case Mode::About:
        QDialog::reject();
        break;
    case Mode::Splash:
        break;
    }
}
