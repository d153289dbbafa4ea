#pragma once

#include "ChildWindow.h"
#include "RuleComboLists.h"
#include "frmRuleNew.h"

#include <vector>

class GridModel;
class QComboBox;
class QLabel;
class QTableView;

// The rule combinations: which rule holds for which locations, circulation types, reader types and
// departments. Every change stores the whole list again, numbered from 00001 in list order. Rows
// that no loan can reach (a row further down covers all their cases) are shown in red, and the
// operator can ask which row a loan would get.
class frmRule : public ChildWindow {
    Q_OBJECT
public:
    explicit frmRule(QWidget* parent = nullptr);

    void subOperate(const QString& key, int argument = 0) override;

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int currentRow() const;
    void setCurrentRow(int row);
    const std::vector<CombinationRow>& rows() const { return m_rows; }
    const GridModel& grid() const { return *m_model; }
    bool isDead(int row) const;
    // Inserts a row directly below the current one (at the top when there is none); returns its place.
    int newRule(std::vector<CombinationRow>& rows, const CombinationRow& row) const;
    // Stores the list inside a running transaction: all rows deleted, then one call per row.
    static bool writeRows(const std::vector<CombinationRow>& rows);
    // Stores the list in a transaction of its own and reads it back; the cursor goes to that row.
    bool saveRule(const std::vector<CombinationRow>& rows, int cursorRow);
    // The row a loan gets; nothing when no row matches.
    std::optional<int> matchingRow(const RuleQuery& query) const;
    // The answer to "which rule applies?" in words.
    QString whichRule(const RuleQuery& query) const;
    QComboBox* queryChoice(int which) const { return m_queryChoices[static_cast<size_t>(which)]; }
    QLabel* answer() const { return m_answer; }

private:
    std::vector<RuleCombination> combinations() const;
    bool readRows();
    void showRows();
    void openEditor(int mode);
    void deleteCurrent();
    void move(int offset);
    void print();
    void updateKeys();
    QWidget* buildResolver();
    void answerQuery();

    ComboLists m_lists;
    std::vector<CombinationRow> m_rows;
    std::vector<bool> m_dead;
    GridModel* m_model;
    QTableView* m_view;
    std::array<QComboBox*, 4> m_queryChoices{};
    QLabel* m_answer = nullptr;
};
