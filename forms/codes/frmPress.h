#pragma once

#include "ListWindow.h"

class ListSearchBar;
class QComboBox;
class QLineEdit;

// The publisher list: the cataloguing client fills in a publisher's name and place from the
// publisher code of an ISBN or ISSN.
class frmPress : public ListWindow {
    Q_OBJECT
public:
    // The columns the search field can search.
    enum SearchColumn { ByCode, ByName };

    explicit frmPress(QWidget* parent = nullptr);

    QLineEdit* searchField() const;
    QComboBox* searchColumn() const;

protected:
    // The first search for a text starts at the top; searching again for it goes on after the
    // current row.
    void search() override;

private:
    int findFrom(int row, int column, const QString& text) const;

    ListSearchBar* m_search;
    QString m_searchedText;
    int m_searchedColumn = -1;
};
