/*
 * Chooses a cell editor by the GridModel column's kind and commits while the operator is still
 * typing. Views over other models get the base delegate's behaviour.
 */
#include "ValueDelegate.h"

#include "GridModel.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Gives null for any model that is not a GridModel, which sends every method below to the base
// delegate.
const GridModel::Column* columnOf(const QModelIndex& index) {
    const auto* grid = qobject_cast<const GridModel*>(index.model());
    return grid ? &grid->column(index.column()) : nullptr;
}

} // namespace

QWidget* ValueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const GridModel::Column* column = columnOf(index);
    if (!column)
        return QStyledItemDelegate::createEditor(parent, option, index);
    if (column->kind == ValueKind::Choice) {
        auto* box = new QComboBox(parent);
        box->addItems(column->choices);
        // A choice commits as soon as it is picked from the list.
        connect(box, &QComboBox::activated, this, &ValueDelegate::commitEditor);
        return box;
    }
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    line->setValidator(validatorFor(column->rule(), line));
    if (column->maxLength > 0)
        line->setMaxLength(column->maxLength);
    // textEdited fires only on the operator's own typing, so a setText from setEditorData does not
    // commit the value again.
    connect(line, &QLineEdit::textEdited, this, &ValueDelegate::commitEditor);
    return line;
}

void ValueDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (!columnOf(index)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString value = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor))
        box->setCurrentText(value);
    // A cell that changed as the operator typed it already shows its value; setting it again would
    // move the cursor to the end under the typing.
    else if (auto* line = qobject_cast<QLineEdit*>(editor); line && line->text() != value)
        line->setText(value);
}

void ValueDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    // A line editor falls through to the base class, which stores the editor's text through
    // setData.
    if (auto* box = qobject_cast<QComboBox*>(editor); box && columnOf(index))
        model->setData(index, box->currentText());
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

// The sender is the editor that fired, whether a combo box or a line edit.
void ValueDelegate::commitEditor() {
    emit commitData(qobject_cast<QWidget*>(sender()));
}
