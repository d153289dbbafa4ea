#pragma once

#include "ListWindow.h"
#include "RuleComboLists.h"

#include <memory>

// The group rules: the most items a reader may hold in a whole virtual branch, per reader types
// and circulation types. The code lists are shown with their names.
class frmGroupRule : public ListWindow {
    Q_OBJECT
public:
    // The grid's columns.
    enum Column { BranchName, Readers, ReaderNames, Circs, CircNames, Limit, BranchId };

    explicit frmGroupRule(QWidget* parent = nullptr);

protected:
    bool readContents() override;

private:
    frmGroupRule(std::shared_ptr<ComboLists> lists, QWidget* parent);

    std::shared_ptr<ComboLists> m_lists;
};
