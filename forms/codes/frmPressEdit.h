#pragma once

#include "ListEditor.h"

// The edit dialog of the publisher list: one field per column, the country chosen from the
// countries in use. A new publisher whose code and name both exist already is refused ("ESC110").
class frmPressEdit : public ListEditor {
    Q_OBJECT
public:
    // The list's first columns, its key.
    enum Column { Code, Name };
    static inline const QString Title = QStringLiteral("出版社管理");

    // The captions of the list's columns, in the order of the list's query.
    static QStringList captions();

    // key: the code and the name of the row to modify.
    frmPressEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent = nullptr);

protected:
    bool check() override;
    bool store() override;
};
