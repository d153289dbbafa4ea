#pragma once

#include "ListWindow.h"

class ListSearchBar;
class QLineEdit;

// The pinyin word list, from which the cataloguing client generates the pinyin of titles and
// names. It shows the words found by the last search, never the whole list.
class frmWord : public ListWindow {
    Q_OBJECT
public:
    explicit frmWord(QWidget* parent = nullptr);

    // Fills the list with the words that begin with the text (in lower case, as words are stored),
    // shortest first; an empty text shows
    // "ESC901" and changes nothing. The main window's word search box calls it by name.
    Q_INVOKABLE bool SearchWord(const QString& strInputWord);

    QLineEdit* searchField() const;

protected:
    QString listQuery() const override;
    void search() override;

private:
    ListSearchBar* m_search;
    QString m_searched;
};
