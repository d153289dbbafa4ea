/*
 * A dialog that turns a plain password into its scrambled form and back. Clicking Generate or
 * pressing Enter in the plain field runs generate. generate first scrambles a non-blank plain text
 * into the encoded field, then unscrambles the encoded field into the plain field. The plain field
 * therefore ends up showing what the encoded text decodes to.
 */
#include "frmPwdMan.h"

#include "PwdScramble.h"
#include "WindowRegistry.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmPwdMan)

frmPwdMan::frmPwdMan(QWidget* parent)
    : QDialog(parent), m_txtPlain(new QLineEdit(this)), m_txtEncoded(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("密码管理"));
    m_txtPlain->setObjectName(QStringLiteral("txtPlain"));
    m_txtEncoded->setObjectName(QStringLiteral("txtEncoded"));
    auto* generateButton = new QPushButton(QStringLiteral("生成(&O)"), this);
    connect(generateButton, &QPushButton::clicked, this, &frmPwdMan::generate);
    connect(m_txtPlain, &QLineEdit::returnPressed, this, &frmPwdMan::generate);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("原文"), m_txtPlain);
    form->addRow(QStringLiteral("密文"), m_txtEncoded);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(generateButton, 0, Qt::AlignRight);
    resize(420, sizeHint().height());
}

void frmPwdMan::generate() {
    if (!m_txtPlain->text().trimmed().isEmpty())
        m_txtEncoded->setText(LIB_ScramblePassword(m_txtPlain->text()));
    // This runs after the encoding above, so with both fields filled it decodes the freshly
    // encoded text; with only the encoded field filled it decodes a pasted value.
    if (!m_txtEncoded->text().trimmed().isEmpty())
        m_txtPlain->setText(LIB_UnscramblePassword(m_txtEncoded->text()));
}
