#include "frmSysLogo.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmSysLogo::frmSysLogo(QWidget* parent)
    : QWidget(parent), m_title(new QLabel(QStringLiteral("系统管理"), this)), m_status(new QLabel(this)),
      m_operator(new QLineEdit(this)), m_password(new QLineEdit(this)), m_login(new QPushButton(this)),
      m_exit(new QPushButton(QStringLiteral("退出"), this)) {
    setObjectName(QStringLiteral("frmSysLogo"));
    setWindowTitle(QStringLiteral("系统管理"));
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_operator->setObjectName(QStringLiteral("txtOperNo"));
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_login->setObjectName(QStringLiteral("cmdLogin"));
    m_exit->setObjectName(QStringLiteral("cmdExit"));
    m_login->setDefault(true);

    QFont titleFont = m_title->font();
    titleFont.setPointSize(titleFont.pointSize() * 2);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);

    auto* entries = new QFormLayout;
    entries->addRow(QStringLiteral("操作员"), m_operator);
    entries->addRow(QStringLiteral("口令"), m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_login);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(entries);
    layout->addLayout(buttons);
    layout->addWidget(m_status);

    for (QWidget* w : {static_cast<QWidget*>(m_operator), static_cast<QWidget*>(m_password),
                       static_cast<QWidget*>(m_login), static_cast<QWidget*>(m_exit)})
        w->setVisible(false);
    connect(m_login, &QPushButton::clicked, this, &frmSysLogo::login);
    connect(m_password, &QLineEdit::returnPressed, this, &frmSysLogo::login);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    resize(420, 240);
}

void frmSysLogo::showStatus(const QString& text) {
    m_status->setText(text);
    m_status->repaint();
}

QString frmSysLogo::status() const {
    return m_status->text();
}

void frmSysLogo::enterLoginMode(const QString& caption) {
    m_loginMode = true;
    m_login->setText(caption);
    for (QWidget* w : {static_cast<QWidget*>(m_operator), static_cast<QWidget*>(m_password),
                       static_cast<QWidget*>(m_login), static_cast<QWidget*>(m_exit)})
        w->setVisible(true);
    m_operator->setFocus();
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
