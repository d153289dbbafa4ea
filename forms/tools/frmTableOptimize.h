#pragma once

#include "BatchToolWindow.h"
#include "TableGroups.h"

class QListWidget;
class QRadioButton;

// The table statistics: refreshes the optimiser statistics of the whole database, or of the tables of
// the chosen groups of "sys/TableOptimize.txt" (at most MaxTables in one run), one table at a time.
class frmTableOptimize : public BatchToolWindow {
    Q_OBJECT
public:
    static constexpr int MaxTables = 200;

    explicit frmTableOptimize(QWidget* parent = nullptr);

    QRadioButton* wholeDatabase() const { return m_optWhole; }
    QRadioButton* chosenGroups() const { return m_optGroups; }
    QListWidget* groupList() const { return m_lstGroups; }

protected:
    std::optional<BatchJob> prepareJob() override;
    bool canStart() const override;

private:
    void loadGroups();
    std::vector<int> chosenGroupIndexes() const;

    QRadioButton* m_optWhole;
    QRadioButton* m_optGroups;
    QListWidget* m_lstGroups;
    std::vector<TableGroup> m_groups;
};
