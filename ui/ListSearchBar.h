#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLineEdit;

// The search line above a list: a caption, the choice of what is searched where the list offers
// one, and the text. Enter in the text asks for the search, as the toolbar's Search key does.
class ListSearchBar : public QWidget {
    Q_OBJECT
public:
    // fieldName: the text field's object name.
    ListSearchBar(const QString& caption, const QString& fieldName, QWidget* parent);

    // Offers a choice of what the text is searched in, before the text.
    void addColumnChoice(const QString& objectName, const QStringList& columns);

    QLineEdit* field() const { return m_field; }
    QComboBox* columnChoice() const { return m_columns; }
    // The text trimmed; when nothing is left, "ESC901" is shown, the field gets the focus and the
    // answer is empty.
    QString searchText(const QString& typed) const;
    QString searchText() const;

signals:
    void searchRequested();

private:
    QHBoxLayout* m_row;
    QLineEdit* m_field;
    QComboBox* m_columns = nullptr;
};
