#pragma once

#include "ListWindow.h"
#include "SelectResult.h"

class QStandardItemModel;
class QTableView;

// The sub-classes of the new-book notices (statistics type "N01"), each with its class lists per
// classification scheme, shown under the list for the current sub-class.
class frmNewBook : public ListWindow {
    Q_OBJECT
public:
    explicit frmNewBook(QWidget* parent = nullptr);

    // The class lists of the current sub-class: scheme and list per row.
    const QStandardItemModel& classLists() const { return *m_lists; }

protected:
    void afterReload() override;

private:
    void showClassLists();

    QStandardItemModel* m_lists;
    QTableView* m_listView;
    SelectResult m_allLists;
};
