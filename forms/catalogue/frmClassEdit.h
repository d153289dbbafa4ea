#pragma once

#include "ListEditor.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The edit dialog of a class's highest serial number: document type, classification scheme, class
// number (held in upper case), prefix and the number. A stored row keeps its document type, scheme
// and class number; only the prefix and the number change.
class frmClassEdit : public ListEditor {
    Q_OBJECT
public:
    enum Field { DocType, Scheme, ClassNo, Prefix, MaxSerial };
    static inline const QString Title = QStringLiteral("分类种次号");

    // key: document type, scheme and class number of the row to modify.
    frmClassEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent = nullptr);

    bool load() override;
    QComboBox* docTypeChoice() const { return m_cboDocType; }
    QComboBox* schemeChoice() const { return m_cboScheme; }
    QLineEdit* classNoField() const { return m_txtClassNo; }
    QLineEdit* prefixField() const { return m_txtPrefix; }
    QLineEdit* maxSerialField() const { return m_txtMaxSerial; }
    QPushButton* okButton() const { return m_ok; }

protected:
    bool check() override;
    bool store() override;

private:
    void updateOk();

    QComboBox* m_cboDocType;
    QComboBox* m_cboScheme;
    QLineEdit* m_txtClassNo;
    QLineEdit* m_txtPrefix;
    QLineEdit* m_txtMaxSerial;
    QPushButton* m_ok = nullptr;
};
