#pragma once

#include "LoginSession.h"

#include <QDialog>
#include <functional>

class QFormLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// The login window: first the splash screen with start-up progress texts, then the operator login,
// the password change, the main window's change of operator and the about view.
class frmSysLogo : public QDialog {
    Q_OBJECT
public:
    explicit frmSysLogo(QWidget* parent = nullptr);

    // Sets the status line and repaints it at once.
    void showStatus(const QString& text);
    // Shows the operator and password entries under the given caption.
    void enterLoginMode(const QString& caption);
    bool inLoginMode() const { return m_mode == Mode::Login; }
    QString status() const;

    void setOperatorEntry(const QString& text);
    void setPasswordEntry(const QString& text);

    // What the first successful login runs to create and show the main window.
    static void setMainWindowLoader(std::function<void()> loader);
    // The main window's change of operator: a modal login window; true once another login succeeded and
    // replaced the session.
    static bool runRelogin(QWidget* parent);
    static void showAbout(QWidget* parent);

signals:
    // The login command (the button, Enter, or a login given on the command line).
    void loginRequested();

public slots:
    void login();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape and the window's close button.
    void reject() override;

private:
    enum class Mode { Splash, Login, PasswordChange, About };

    void setMode(Mode mode);
    void keepOneSize();
    void enterPasswordChangeMode();
    void enterAboutMode();
    bool refusesOperatorKey(const QKeyEvent& key);
    void waitBeforeNextAttempt();
    login::Validation checkEntries();

    void loginCommand();
    bool admitOperator();
    void endRefusedLogin(const QString& status);
    void finishLogin();
    void changePasswordCommand();
    void saveCommand();
    void backCommand();
    void exitCommand();

    QLabel* m_title;
    QLabel* m_caption;
    QLabel* m_version;
    QLabel* m_status;
    QFormLayout* m_entries;
    QLineEdit* m_operator;
    QLineEdit* m_password;
    QLineEdit* m_newPassword;
    QLineEdit* m_confirmPassword;
    QPushButton* m_login;
    QPushButton* m_changePassword;
    QPushButton* m_save;
    QPushButton* m_back;
    QPushButton* m_exit;
    QPushButton* m_ok;
    Mode m_mode = Mode::Splash;
    bool m_busy = false;
    bool m_relogin = false;
};
