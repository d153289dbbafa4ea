#pragma once

#include "ChildWindow.h"
#include "RuleComboLists.h"

class GridModel;
class QTableView;

// The group rules: the most items a reader may hold in a whole virtual branch, per reader types
// and circulation types. The code lists are shown with their names.
class frmGroupRule : public ChildWindow {
    Q_OBJECT
public:
    enum Column { BranchName, Readers, ReaderNames, Circs, CircNames, Limit, BranchId };

    explicit frmGroupRule(QWidget* parent = nullptr);

    void subOperate(const QString& key, int argument = 0) override;

    const GridModel& grid() const { return *m_model; }
    int rowCount() const;
    int currentRow() const;
    void setCurrentRow(int row);
    // The row of a rule (branch, reader list, circulation list); -1 when none.
    int findRow(const QStringList& key) const;

private:
    bool reload(const QStringList& cursorKey);
    QStringList keyOf(int row) const;
    void openEditor(int mode);
    void deleteCurrent();
    void updateKeys();

    ComboLists m_lists;
    GridModel* m_model;
    QTableView* m_view;
};
