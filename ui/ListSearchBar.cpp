/*
 * Builds the search row above a list and turns what was typed into search text. The row holds a
 * caption, an optional column combo and the text field; Enter in the field emits searchRequested.
 * searchText trims the text and, when nothing is left, shows a message and refocuses the field, so
 * callers stop on the empty answer.
 */
#include "ListSearchBar.h"

#include "LibMsg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

ListSearchBar::ListSearchBar(const QString& caption, const QString& fieldName, QWidget* parent)
    : QWidget(parent), m_row(new QHBoxLayout(this)), m_field(new QLineEdit(this)) {
    m_field->setObjectName(fieldName);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->addWidget(new QLabel(caption, this));
    m_row->addWidget(m_field, 1);
    connect(m_field, &QLineEdit::returnPressed, this, &ListSearchBar::searchRequested);
}

void ListSearchBar::addColumnChoice(const QString& objectName, const QStringList& columns) {
    m_columns = new QComboBox(this);
    m_columns->setObjectName(objectName);
    m_columns->addItems(columns);
    // Inserting at the field's current index puts the choice after the caption and before the
    // text.
    m_row->insertWidget(m_row->indexOf(m_field), m_columns);
}

QString ListSearchBar::searchText(const QString& typed) const {
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        LIB_ShowMsg(QStringLiteral("ESC901"));
        m_field->setFocus();
    }
    return text;
}

QString ListSearchBar::searchText() const {
    return searchText(m_field->text());
}
