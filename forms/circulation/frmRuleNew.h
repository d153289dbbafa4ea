#pragma once

#include "ListEditor.h"
#include "RuleComboLists.h"
#include "RuleMatcher.h"

#include <array>
#include <functional>
#include <optional>

class CodePicker;
class GridModel;
class QTableView;

// A rule combination with its remark, as a row of the list.
struct CombinationRow {
    RuleCombination combination;
    QString remark;
};

// The editor of one rule combination: four tabs of codes with their "all" ticks, the grid of the
// rules in use to pick the rule, and a remark. OK hands the row to the manager, which stores the
// whole list in the editor's transaction and names the number it gave the row.
class frmRuleNew : public ListEditor {
    Q_OBJECT
public:
    enum Tab { Locations, CircTypes, ReaderTypes, Departments, TabCount };
    // The stored row's number; nothing when the store failed.
    using StoreRow = std::function<std::optional<QString>(const CombinationRow&)>;

    frmRuleNew(ModalEditor::Mode mode, const CombinationRow& current, const ComboLists& lists,
               StoreRow storeRow, QWidget* parent = nullptr);

    // Puts the rule grid's cursor on that rule; false when it is not in use.
    bool selectRule(const QString& ruleNo);
    CombinationRow row() const;

protected:
    bool check() override;
    bool store() override;

private:
    QString chosenRule() const;
    void showRuleReadOnly(int gridRow);

    const ComboLists& m_lists;
    StoreRow m_storeRow;
    std::array<CodePicker*, TabCount> m_pickers{};
    GridModel* m_rules;
    QTableView* m_ruleGrid;
};
