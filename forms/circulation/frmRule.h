#pragma once

#include "ListWindow.h"
#include "RuleComboLists.h"
#include "frmRuleNew.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;

// The rule combinations: which rule holds for which locations, circulation types, reader types and
// departments. Every change stores the whole list again, numbered from 00001 in list order. Rows
// that no loan can reach (a row further down covers all their cases) are shown in red, and the
// operator can ask which row a loan would get.
class frmRule : public ListWindow {
    Q_OBJECT
public:
    explicit frmRule(QWidget* parent = nullptr);

    void subOperate(const QString& key, int argument = 0) override;

    // The combinations in list order.
    std::vector<CombinationRow> rows() const;
    bool isDead(int row) const { return isRowRed(row); }
    // The row a loan gets; nothing when no row matches.
    std::optional<int> matchingRow(const RuleQuery& query) const;
    // The answer to "which rule applies?" in words.
    QString whichRule(const RuleQuery& query) const;
    QLabel* answer() const { return m_answer; }

protected:
    bool readContents() override;
    void afterReload() override;
    void updateKeys() override;

private:
    frmRule(std::shared_ptr<ComboLists> lists, QWidget* parent);
    std::vector<RuleCombination> combinations() const;
    void move(int offset);
    QWidget* buildResolver();
    void fillQueryChoices();
    void answerQuery();

    std::shared_ptr<ComboLists> m_lists;
    std::array<QComboBox*, 4> m_queryChoices{};
    QLabel* m_answer = nullptr;
};
