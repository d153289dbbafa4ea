#pragma once

#include "GuardedSet.h"
#include "ModalEditor.h"
#include "ValueKind.h"

#include <QStringList>
#include <functional>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QVBoxLayout;

// One field of a list editor, declared once: the column it is stored in, how the librarian sees it
// and what it takes.
struct EditorField {
    enum class Control { Line, Flag, Choice };
    QString column;  // read by this name; a line takes at most the column's width
    QString caption; // the label of a line or choice, the text of a flag
    QString objectName;
    ValueRule rule = {};   // what a line takes
    QString required = {}; // the message when the field is left empty; empty: it may stay empty
    Control control = Control::Line;
    QString choices = {}; // a choice's list: a select of the stored value, then the text shown
};

// The row an editor's fields are stored in.
struct EditorRecord {
    QString table;
    // The columns the editor's key() names, in order; none: the editor shows the row itself and
    // only the widths come from the table.
    QStringList keyColumns;
    // The row as the librarian calls it ("读者类型"): a modify of a row another workstation deleted
    // meanwhile is refused under that name; empty: the store itself decides.
    QString what = {};
    // What the editor's rows share besides the key, where the table holds several kinds of rows
    // ("stat_type_code = 'N01'"); empty: the key alone names the row.
    QString filter = {};
};

// The modal editor of a list window. It receives the mode and the key of the current row (the
// values of the list's key columns; empty for New). OK checks the fields (a failed check shows its
// message and keeps the dialog open), then stores them in one transaction; only when the commit
// went through does the dialog close, with savedKey() naming the row it stored.
//
// An editor declares its record and fields (setRecord): the editor then lays them out, reads the
// row by key in modify and copy mode, limits each line to its column's width, checks the required
// fields and the kinds, and hands the values back by column for the store; a save the database
// refuses names the field by its caption. What an editor does beyond that is its own.
//
// A list whose changes rewrite it whole hands its editor the transaction of its set (setTransaction):
// a refusal because another workstation changed the list closes the editor, whose edits were made
// against the list as it was; an editor that reloads the changed part in place stays open instead.
class ListEditor : public ModalEditor {
    Q_OBJECT
public:
    using SaveTransaction = std::function<GuardedSet::Outcome(const std::function<bool()>& work)>;
    enum class AfterRefusal { Close, StayOpen };
    enum class Layout {
        Form, // lines and choices captioned one below the other, flags in two columns below, OK and Cancel
        Own,  // the editor places the controls itself
    };

    ListEditor(ModalEditor::Mode mode, const QString& title, QStringList key, QWidget* parent = nullptr);

    const QStringList& key() const { return m_key; }
    const QStringList& savedKey() const { return m_savedKey; }
    // A modify found its row deleted elsewhere; the editor closed without storing it.
    bool rowGone() const { return m_rowGone; }

    // Reads what the editor shows (the choices, and the row in modify and copy mode); false when that
    // failed.
    virtual bool load();
    void accept() override;
    void setTransaction(SaveTransaction transaction, AfterRefusal afterRefusal = AfterRefusal::Close) {
        m_transaction = std::move(transaction);
        m_afterRefusal = afterRefusal;
    }

protected:
    // The required fields and the kinds of the declared fields; editors with more to check call it first.
    virtual bool check();
    // The statements of the save, run inside the transaction; false on the first failure.
    virtual bool store() = 0;
    // A save that failed, after the rollback: the last error is shown unless the editor knows better.
    virtual void reportFailure();
    // What a modify stores: the statement that reads the row and the row as the librarian calls it
    // ("借阅规则 0000000001"). When the statement finds nothing at OK, nothing is stored and the
    // librarian is told the row is gone. Empty: the store itself decides. By default the declared
    // record's row, when the record names what it is.
    struct StoredRow {
        QString select;
        QString what;
    };
    virtual StoredRow storedRow() const;
    void setSavedKey(QStringList key) { m_savedKey = std::move(key); }

    void setRecord(EditorRecord record, std::vector<EditorField> fields, Layout layout = Layout::Form);
    QWidget* control(QStringView column) const;
    QLineEdit* line(QStringView column) const;
    QCheckBox* flag(QStringView column) const;
    QComboBox* choice(QStringView column) const;
    // A line's text trimmed, a flag's "1" or "0", a choice's stored value ("" when none is chosen).
    QString value(QStringView column) const;
    // Shows a stored value; a choice keeps a stored value its list no longer offers, so that a save
    // does not change it unasked.
    void showValue(QStringView column, const QString& value);
    // The values of these columns quoted for a statement, in that order.
    QStringList quoted(const QStringList& columns) const;
    // The form's layout in Layout::Form: what an editor adds goes above OK and Cancel.
    void addBelowFields(QWidget* widget);
    // OK and Cancel at the foot of the dialog, for editors that lay themselves out.
    void addButtons(QBoxLayout* layout);

private:
    struct Declared {
        EditorField field;
        QWidget* control;
    };
    const Declared* declared(QStringView column) const;
    QWidget* createControl(const EditorField& field);
    void layOut();
    bool loadChoices();
    bool loadRow();
    void limitWidths();
    GuardedSet::Outcome save();

    QStringList m_key;
    QStringList m_savedKey;
    SaveTransaction m_transaction;
    AfterRefusal m_afterRefusal = AfterRefusal::Close;
    bool m_rowGone = false;
    EditorRecord m_record;
    std::vector<Declared> m_fields;
    QVBoxLayout* m_form = nullptr;
};
