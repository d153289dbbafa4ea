#pragma once

#include "ListEditor.h"
#include "RuleComboLists.h"

class CodePicker;

// The editor of one group rule: a virtual branch, the reader types and circulation types, and the
// most items on loan in the branch. A stored rule changes only its limit.
class frmGroupRuleNew : public ListEditor {
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("虚拟分馆规则管理");

    // key: the branch, the reader list and the circulation list of the rule to modify.
    frmGroupRuleNew(ModalEditor::Mode mode, QStringList key, QWidget* parent = nullptr);

    bool load() override;

protected:
    bool check() override;
    bool store() override;

private:
    void layOut();
    bool exists(bool& found);

    ComboLists m_lists;
    CodePicker* m_readerTypes = nullptr;
    CodePicker* m_circTypes = nullptr;
};
