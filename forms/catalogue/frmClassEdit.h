#pragma once

#include "ListEditor.h"

class QPushButton;

// The edit dialog of a class's highest serial number: document type, classification scheme, class
// number (held in upper case), prefix and the number. A stored row keeps its document type, scheme
// and class number; only the prefix and the number change. OK is on only while the class number
// and the number are filled.
class frmClassEdit : public ListEditor {
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("分类种次号");

    // key: document type, scheme and class number of the row to modify.
    frmClassEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent = nullptr);

protected:
    bool check() override;
    bool store() override;

private:
    void updateOk();

    QPushButton* m_ok = nullptr;
};
