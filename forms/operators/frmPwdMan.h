#pragma once

#include <QDialog>

class QLineEdit;

// The password tool: encodes a database password for vellum.ini and decodes it back for checking.
class frmPwdMan : public QDialog {
    Q_OBJECT
public:
    explicit frmPwdMan(QWidget* parent = nullptr);

    QLineEdit* plainText() const { return m_txtPlain; }
    QLineEdit* encodedText() const { return m_txtEncoded; }
    // Encodes the plain text when there is one, then decodes the encoded text into the plain field.
    void generate();

private:
    QLineEdit* m_txtPlain;
    QLineEdit* m_txtEncoded;
};
