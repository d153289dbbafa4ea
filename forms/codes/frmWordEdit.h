#pragma once

#include "ListEditor.h"

// The edit dialog of the word list: a word and its pinyin, both stored in lower case. A new word
// takes the next number inside its own transaction, so two clients adding words at once cannot
// both take it: the key refuses the second.
class frmWordEdit : public ListEditor {
    Q_OBJECT
public:
    enum Column { Id, Word, Pinyin };
    static inline const QString Title = QStringLiteral("拼音词表管理");

    // key: the id of the word to modify.
    frmWordEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent = nullptr);

protected:
    bool store() override;
};
