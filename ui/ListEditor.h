#pragma once

#include "GuardedSet.h"
#include "ModalEditor.h"

#include <QStringList>
#include <functional>

class QBoxLayout;

// The modal editor of a list window. It receives the mode and the key of the current row (the
// values of the list's key columns; empty for New). OK checks the fields (a failed check shows its
// message and keeps the dialog open), then stores them in one transaction; only when the commit
// went through does the dialog close, with savedKey() naming the row it stored.
//
// A list whose changes rewrite it whole hands its editor the transaction of its set (setTransaction):
// a refusal because another workstation changed the list closes the editor, whose edits were made
// against the list as it was.
class ListEditor : public ModalEditor {
    Q_OBJECT
public:
    using SaveTransaction = std::function<GuardedSet::Outcome(const std::function<bool()>& work)>;

    ListEditor(ModalEditor::Mode mode, const QString& title, QStringList key, QWidget* parent = nullptr);

    const QStringList& key() const { return m_key; }
    const QStringList& savedKey() const { return m_savedKey; }
    // A modify found its row deleted elsewhere; the editor closed without storing it.
    bool rowGone() const { return m_rowGone; }

    // Reads what the editor shows (the row in modify and copy mode); false when that failed.
    virtual bool load();
    void accept() override;
    void setTransaction(SaveTransaction transaction) { m_transaction = std::move(transaction); }

protected:
    virtual bool check() = 0;
    // The statements of the save, run inside the transaction; false on the first failure.
    virtual bool store() = 0;
    // What a modify stores: the statement that reads the row and the row as the librarian calls it
    // ("借阅规则 0000000001"). When the statement finds nothing at OK, nothing is stored and the
    // librarian is told the row is gone. Empty: the store itself decides.
    struct StoredRow {
        QString select;
        QString what;
    };
    virtual StoredRow storedRow() const { return {}; }
    void setSavedKey(QStringList key) { m_savedKey = std::move(key); }
    // OK and Cancel at the foot of the dialog.
    void addButtons(QBoxLayout* layout);

private:
    QStringList m_key;
    QStringList m_savedKey;
    SaveTransaction m_transaction;
    bool m_rowGone = false;
};
