/*
 * Implements a modal dialog that edits one database row, with fields declared as EditorField
 * entries. setRecord creates one control per field (a line edit with a validator, a check box or a
 * combo box) and, for the Form layout, arranges them. load then fills combo boxes from their
 * queries, narrows line lengths to the table's column widths and, unless the mode is New, reads
 * the row by its key. accept runs check, then save, which runs store inside a transaction, guarded
 * when editing an existing row, and closes the dialog or keeps it open according to the outcome.
 * Controls are found by column name without regard to case, and value and showValue convert
 * between controls and stored text.
 */
#include "ListEditor.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "FieldCaptions.h"
#include "FieldKit.h"
#include "LibMsg.h"
#include "Transaction.h"
#include "basLibCommon.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString Ticked = QStringLiteral("1");
const QString Unticked = QStringLiteral("0");
// Check boxes are laid out two to a row.
constexpr int FlagColumns = 2;

// The where clause naming the record's row of that key.
QString whereKey(const EditorRecord& record, const QStringList& key) {
    // Key columns are paired with key values by position, each value quoted by LIB_SQLStr, and the
    // filter is added with AND. With keyColumns {a,b}, key {x,y} and filter f=1, the result is "
    // WHERE a = 'x' AND b = 'y' AND f=1", with x and y as LIB_SQLStr quotes them.
    QStringList terms;
    for (qsizetype i = 0; i < record.keyColumns.size(); ++i)
        terms << record.keyColumns[i] + QStringLiteral(" = ") + LIB_SQLStr(key.value(i));
    if (!record.filter.isEmpty())
        terms << record.filter;
    return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

} // namespace

ListEditor::ListEditor(ModalEditor::Mode mode, const QString& title, QStringList key, QWidget* parent)
    : ModalEditor(mode, title, key.value(0), parent), m_key(std::move(key)) {}

void ListEditor::setRecord(EditorRecord record, std::vector<EditorField> fields, Layout layout) {
    m_record = std::move(record);
    for (EditorField& field : fields) {
        QWidget* made = createControl(field);
        m_fields.push_back({std::move(field), made});
    }
    // With any other layout the controls are left unplaced and the caller arranges them and the
    // buttons.
    if (layout == Layout::Form)
        layOut();
}

QWidget* ListEditor::createControl(const EditorField& field) {
    QWidget* made = nullptr;
    switch (field.control) {
    case EditorField::Control::Line: {
        auto* edit = new QLineEdit(this);
        edit->setValidator(validatorFor(field.rule, edit));
        made = edit;
        break;
    }
    case EditorField::Control::Flag:
        made = new QCheckBox(field.caption, this);
        break;
    case EditorField::Control::Choice: {
        auto* combo = new QComboBox(this);
        combo->setCurrentIndex(-1);
        made = combo;
        break;
    }
    }
    made->setObjectName(field.objectName);
    return made;
}

void ListEditor::layOut() {
    auto* rows = new QFormLayout;
    auto* flags = new QGridLayout;
    int flagCount = 0;
    for (const Declared& d : m_fields) {
        if (d.field.control == EditorField::Control::Flag) {
            // Flags fill the grid row by row: flag 0 goes to (0,0), flag 1 to (0,1) and flag 2 to
            // (1,0).
            flags->addWidget(d.control, flagCount / FlagColumns, flagCount % FlagColumns);
            ++flagCount;
        } else {
            rows->addRow(d.field.caption, d.control);
        }
    }
    // From top to bottom: the captioned fields, the grid of flags, then the buttons.
    m_form = new QVBoxLayout(this);
    m_form->addLayout(rows);
    m_form->addLayout(flags);
    addButtons(m_form);
}

void ListEditor::addBelowFields(QWidget* widget) {
    // Inserting before the last item, the button box, places the widget between the fields and the
    // buttons.
    m_form->insertWidget(m_form->count() - 1, widget);
}

const ListEditor::Declared* ListEditor::declared(QStringView column) const {
    for (const Declared& d : m_fields) {
        // The first field declared with a matching name wins, and case is ignored.
        if (d.field.column.compare(column, Qt::CaseInsensitive) == 0)
            return &d;
    }
    return nullptr;
}

QWidget* ListEditor::control(QStringView column) const {
    const Declared* d = declared(column);
    return d ? d->control : nullptr;
}

QLineEdit* ListEditor::line(QStringView column) const {
    // qobject_cast gives null when the control is of another kind, which lets value and showValue
    // try each kind in turn.
    return qobject_cast<QLineEdit*>(control(column));
}

QCheckBox* ListEditor::flag(QStringView column) const {
    return qobject_cast<QCheckBox*>(control(column));
}

QComboBox* ListEditor::choice(QStringView column) const {
    return qobject_cast<QComboBox*>(control(column));
}

QString ListEditor::value(QStringView column) const {
    if (const QLineEdit* edit = line(column))
        return edit->text().trimmed();
    if (const QCheckBox* box = flag(column))
        return box->isChecked() ? Ticked : Unticked;
    if (const QComboBox* combo = choice(column))
        return choiceValue(combo);
    return {};
}

void ListEditor::showValue(QStringView column, const QString& value) {
    if (QLineEdit* edit = line(column)) {
        edit->setText(value);
    } else if (QCheckBox* box = flag(column)) {
        box->setChecked(value.trimmed() == Ticked);
    } else if (QComboBox* combo = choice(column)) {
        chooseStored(combo, value);
    }
}

QStringList ListEditor::quoted(const QStringList& columns) const {
    QStringList out;
    for (const QString& column : columns)
        out << LIB_SQLStr(value(column));
    return out;
}

bool ListEditor::load() {
    // Choices are loaded before the row, so showValue can select the stored value in a combo box
    // that is already filled; any failed query stops loading.
    if (!loadChoices())
        return false;
    limitWidths();
    // In New mode the controls keep their empty state and no row is read.
    return mode() == New || loadRow();
}

bool ListEditor::loadChoices() {
    for (const Declared& d : m_fields) {
        if (d.field.choices.isEmpty())
            continue;
        SelectResult rows;
        if (!dbSelect(d.field.choices, rows))
            return false;
        // A field with a choice query has to be declared with the Choice control, because its
        // control is cast to a combo box without a check. Column 0 of the query becomes the stored
        // value and column 1 the text shown.
        auto* combo = static_cast<QComboBox*>(d.control);
        for (const auto& item : rows.records())
            combo->addItem(item.text(1), item.text(0));
        combo->setCurrentIndex(-1);
    }
    return true;
}

// A line never takes more than its column stores; a narrower limit the editor set stays.
void ListEditor::limitWidths() {
    if (m_record.table.isEmpty())
        return;
    const std::map<QString, int> widths = LIB_DB_TextWidths(m_record.table);
    for (const Declared& d : m_fields) {
        auto* edit = qobject_cast<QLineEdit*>(d.control);
        // The width map's keys are lower-case column names, so the field's column is lowered to
        // match.
        const auto width = widths.find(d.field.column.toLower());
        if (edit && width != widths.end() && width->second < edit->maxLength())
            edit->setMaxLength(width->second);
    }
}

bool ListEditor::loadRow() {
    // With nothing to read, loading counts as successful and the controls stay empty.
    if (m_record.table.isEmpty() || m_record.keyColumns.isEmpty() || m_fields.empty())
        return true;
    QStringList columns;
    for (const Declared& d : m_fields)
        columns << d.field.column;
    SelectResult rows;
    if (!dbSelect(QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                      m_record.table + whereKey(m_record, m_key),
                  rows))
        return false;
    const auto row = rows.first();
    // A key that finds no row also counts as success, and the controls stay empty.
    if (!row)
        return true;
    for (const Declared& d : m_fields)
        showValue(d.field.column, row->text(d.field.column));
    return true;
}

bool ListEditor::check() {
    for (const Declared& d : m_fields) {
        const QString text = value(d.field.column);
        // required holds the message to show, and an empty one means the field is optional. An
        // empty optional value still goes through valueFits.
        const bool missing = !d.field.required.isEmpty() && text.isEmpty();
        if (!missing && valueFits(d.field.rule, text))
            continue;
        LIB_ShowMsg(missing ? d.field.required
                            : QStringLiteral("E“%1”的值“%2”不合要求！").arg(d.field.caption, text));
        // Checking stops at the first failing field, which gets the focus.
        d.control->setFocus();
        return false;
    }
    return true;
}

ListEditor::StoredRow ListEditor::storedRow() const {
    // Without what, there is no guard and save uses a plain transaction.
    if (m_record.what.isEmpty())
        return {};
    // The guard's select reads only the key columns of the row; its label is what followed by the
    // key values separated by spaces.
    return {QStringLiteral("SELECT ") + m_record.keyColumns.join(QLatin1Char(',')) +
                QStringLiteral(" FROM ") + m_record.table + whereKey(m_record, m_key),
            m_record.what + QLatin1Char(' ') + m_key.join(QLatin1Char(' '))};
}

void ListEditor::reportFailure() {
    LIB_DB_ShowError();
}

void ListEditor::accept() {
    if (!check())
        return;
    // Saved closes the dialog as accepted and Gone closes it as rejected, with m_rowGone set.
    // ChangedElsewhere closes it only under AfterRefusal::Close, and Failed keeps it open so the
    // operator can try again.
    switch (save()) {
    case GuardedSet::Outcome::Saved:
        ModalEditor::accept();
        break;
    case GuardedSet::Outcome::Gone:
        m_rowGone = true;
        reject();
        break;
    case GuardedSet::Outcome::ChangedElsewhere:
        if (m_afterRefusal == AfterRefusal::Close)
            reject();
        break;
    case GuardedSet::Outcome::Failed:
        break;
    }
}

// The failure is reported after the rollback, so that no other workstation waits on the librarian.
GuardedSet::Outcome ListEditor::save() {
    std::vector<FieldCaptions::Caption> named;
    for (const Declared& d : m_fields)
        named.emplace_back(d.field.column, d.field.caption);
    const FieldCaptions captions(std::move(named));
    const auto work = [this] { return store(); };
    // A transaction set from outside runs the work itself; its outcome is returned as it is,
    // without the guard or the report below.
    if (m_transaction)
        return m_transaction(work);
    const StoredRow row = mode() == Modify ? storedRow() : StoredRow{};
    GuardedSet::Outcome outcome = GuardedSet::Outcome::Failed;
    // The plain transaction can only give Saved or Failed; Gone and ChangedElsewhere come only
    // from the guarded path, which is used in Modify mode when storedRow gives a select.
    if (row.select.isEmpty()) {
        if (LIB_DB_InTransaction(work, FailureReport::Silent))
            outcome = GuardedSet::Outcome::Saved;
    } else {
        GuardedSet stored(row.what, {});
        stored.setRowRead(row.select, row.what);
        outcome = stored.save(work, FailureReport::Silent);
    }
    // Only a failure is reported here; the other outcomes are handled by accept.
    if (outcome == GuardedSet::Outcome::Failed)
        reportFailure();
    return outcome;
}

void ListEditor::addButtons(QBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("btnOkCancel"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // OK goes through accept, and so through check and save, instead of closing the dialog
    // directly.
    connect(buttons, &QDialogButtonBox::accepted, this, &ListEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ListEditor::reject);
    layout->addWidget(buttons);
}
