#include "ValueDelegate.h"

#include "GridModel.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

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
        return box;
    }
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    line->setValidator(validatorFor(column->rule(), line));
    return line;
}

void ValueDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor); box && columnOf(index))
        box->setCurrentText(index.data(Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void ValueDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor); box && columnOf(index))
        model->setData(index, box->currentText());
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}
