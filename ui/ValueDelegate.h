#pragma once

#include <QStyledItemDelegate>

// The editor of a grid cell by its column's kind: a list of the choices for a choice column, a
// line that takes only what the kind allows for the others. Cells of other models edit as usual.
// A grid cell takes the text as it is typed, not only on Enter or Tab: the toolbar commands act on
// the cells while the editor is still open (their buttons do not take the focus).
class ValueDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    // Hands the editor's value to the view, which stores it in its cell; the editor stays open.
    void commitEditor();
};
