#pragma once

#include "ListWindow.h"
#include "SelectResult.h"
#include "frmNewClsComp.h"

class QStandardItemModel;
class QTableView;

// The sub-classes of one set of new-book notice templates, each with its class lists per
// classification scheme, shown under the list for the current sub-class. Registered once per set:
// "frmNewBook" keeps the cataloguing notices, "frmCircNewBook" the circulation client's own.
class frmNewBook : public ListWindow {
    Q_OBJECT
public:
    explicit frmNewBook(const NewBookTemplateSet& set = CataloguingNewBooks, QWidget* parent = nullptr);

    // The class lists of the current sub-class: scheme and list per row.
    const QStandardItemModel& classLists() const { return *m_lists; }

protected:
    bool readContents() override;
    void afterReload() override;
    void updateKeys() override;

private:
    void showClassLists();
    QString missingTypeText() const;

    NewBookTemplateSet m_set;
    // A database made before the set's statistics type was seeded: nothing is added to it unseen.
    bool m_typeMissing = false;
    QStandardItemModel* m_lists;
    QTableView* m_listView;
    SelectResult m_allLists;
};
