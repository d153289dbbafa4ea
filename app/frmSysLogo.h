#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The login window, shown first as the splash screen with start-up progress texts.
class frmSysLogo : public QWidget {
    Q_OBJECT
public:
    explicit frmSysLogo(QWidget* parent = nullptr);

    // Sets the status line and repaints it at once.
    void showStatus(const QString& text);
    // Shows the operator and password entries with the command button captioned as given.
    void enterLoginMode(const QString& caption);
    bool inLoginMode() const { return m_loginMode; }
    QString status() const;

    void setOperatorEntry(const QString& text);
    void setPasswordEntry(const QString& text);

signals:
    // The login command (the button, Enter, or a login given on the command line).
    void loginRequested();

public slots:
    void login();

private:
    QLabel* m_title;
    QLabel* m_status;
    QLineEdit* m_operator;
    QLineEdit* m_password;
    QPushButton* m_login;
    QPushButton* m_exit;
    bool m_loginMode = false;
};
