#pragma once

#include "ListEditor.h"

// The editor of one reader type. A new type is saved through "insert_reader_type", a change
// through "XT_reader_type"; after a new type the editor stays open for the next one.
class frmReaderTypeEdit : public ListEditor {
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("读者类型管理");

    // proposal: the code a new type starts with.
    frmReaderTypeEdit(ModalEditor::Mode mode, QStringList key, const QString& proposal,
                      QWidget* parent = nullptr);

    bool load() override;
    void accept() override;

signals:
    // A type was stored; the manager shows it.
    void saved(const QString& code);

protected:
    bool store() override;

private:
    void clearForNext(const QString& code);
};
