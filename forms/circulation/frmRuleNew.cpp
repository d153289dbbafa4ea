/*
 * Edits one rule combination, made of four tabs of code pickers filled from the current row, a
 * grid of the rules from lists.rules for picking the rule, and a remark, the only field declared
 * to ListEditor. check requires the first three pickers to be non-empty and a rule to be selected.
 * store hands the assembled row to the StoreRow callback and keeps the number it returns as the
 * saved key. Double-clicking a rule opens it read-only in the rule editor.
 */
#include "frmRuleNew.h"

#include "CodePicker.h"
#include "GridColumns.h"
#include "GridModel.h"
#include "LibMsg.h"
#include "frmRuleEditNew.h"

#include <QFormLayout>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

struct TabText {
    const char* title;
    const char* allCaption;
    const char* emptyMessage; // nullptr: may stay empty
    const char* objectName;
};

// The entries follow the Tab enum; only departments may stay empty.
const TabText Tabs[frmRuleNew::TabCount] = {
    {"馆藏地", "所有馆藏地", "馆藏地不能为空。", "pckLocations"},
    {"流通类型", "所有流通类型", "流通类型不能为空。", "pckCircTypes"},
    {"读者类型", "所有读者类型", "读者类型不能为空。", "pckReaderTypes"},
    {"系别", "所有系别", nullptr, "pckDepartments"},
};

const QString Remark = QStringLiteral("remark");

// Positions of the code and the name in m_rules.
enum RuleColumn { RuleNoColumn, RuleNameColumn };

} // namespace

// The current row's rule code becomes the editor's key.
frmRuleNew::frmRuleNew(ModalEditor::Mode mode, const CombinationRow& current, const ComboLists& lists,
                       StoreRow storeRow, QWidget* parent)
    : ListEditor(mode, QStringLiteral("规则组合"), {current.combination.ruleNo}, parent), m_lists(lists),
      m_storeRow(std::move(storeRow)),
      m_rules(
          new GridModel({columns::shown("规则代码"), columns::shown("规则名称"), columns::shown("借期单位"),
                         columns::shown("正常借期"), columns::shown("限借册数"),
                         columns::shown("本地最大册数"), columns::shown("续借起算")},
                        this)),
      m_ruleGrid(new QTableView(this)) {
    setObjectName(QStringLiteral("frmRuleNew"));
    // The manager hands over the row it shows: the table gives only the remark's width.
    setRecord(
        {.table = QStringLiteral("rule_comp"), .keyColumns = {}},
        {{.column = Remark, .caption = QStringLiteral("备注"), .objectName = QStringLiteral("txtRemark")}},
        Layout::Own);
    showValue(Remark, current.remark);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("sstCodes"));
    const std::array<const CodeList*, TabCount> codeLists = {&lists.locations, &lists.circTypes,
                                                             &lists.readerTypes, &lists.departments};
    const std::array<QString, TabCount> stored = {
        current.combination.locations, current.combination.circTypes, current.combination.readerTypes,
        current.combination.departments};
    for (int t = 0; t < TabCount; ++t) {
        auto* picker = new CodePicker(*codeLists[static_cast<size_t>(t)], QStringLiteral("未使用"),
                                      QStringLiteral("已使用"), QString::fromUtf8(Tabs[t].allCaption), tabs);
        picker->setObjectName(QLatin1String(Tabs[t].objectName));
        // A new combination starts with empty pickers; otherwise each picker shows the stored
        // codes of its column.
        if (this->mode() != New)
            picker->showValue(stored[static_cast<size_t>(t)]);
        m_pickers[static_cast<size_t>(t)] = picker;
        tabs->addTab(picker, QString::fromUtf8(Tabs[t].title));
    }
    // Each rule becomes one row, with its cells in the order of the grid's seven columns.
    for (const RuleTerms& rule : lists.rules) {
        m_rules->appendStoredRow({rule.ruleNo, rule.name, rule.unitInWords(), rule.normTerm, rule.lendQty,
                                  rule.maxLendQty, rule.renewBaseInWords()});
    }
    m_ruleGrid->setObjectName(QStringLiteral("spdRules"));
    m_ruleGrid->setModel(m_rules);
    m_ruleGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ruleGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    fitGridColumns(m_ruleGrid);
    connect(m_ruleGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { showRuleReadOnly(index.row()); });
    // The current rule is selected if it is listed, otherwise the first row; with no rules nothing
    // is selected and check will refuse.
    if (!selectRule(current.combination.ruleNo) && m_rules->rowCount() > 0)
        m_ruleGrid->setCurrentIndex(m_rules->index(0, 0));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addWidget(m_ruleGrid, 1);
    auto* remark = new QFormLayout;
    remark->addRow(QStringLiteral("备注"), control(Remark));
    layout->addLayout(remark);
    addButtons(layout);
    resize(720, 560);
}

bool frmRuleNew::selectRule(const QString& ruleNo) {
    for (int r = 0; r < m_rules->rowCount(); ++r) {
        if (m_rules->cell(r, RuleNoColumn) == ruleNo) {
            m_ruleGrid->setCurrentIndex(m_rules->index(r, 0));
            return true;
        }
    }
    return false;
}

QString frmRuleNew::chosenRule() const {
    const int row = m_ruleGrid->currentIndex().row();
    // With no current row the rule is empty, which check rejects.
    return row < 0 ? QString() : m_rules->cell(row, RuleNoColumn);
}

void frmRuleNew::showRuleReadOnly(int gridRow) {
    // The viewer is loaded before it is shown, so a failed load shows nothing. The unique_ptr
    // deletes it when this returns.
    const auto viewer = frmRuleEditNew::viewer(m_rules->cell(gridRow, RuleNoColumn), this);
    if (viewer->load())
        viewer->exec();
}

CombinationRow frmRuleNew::row() const {
    return {{chosenRule(), m_pickers[Locations]->value(), m_pickers[CircTypes]->value(),
             m_pickers[ReaderTypes]->value(), m_pickers[Departments]->value()},
            value(Remark)};
}

bool frmRuleNew::check() {
    if (!ListEditor::check())
        return false;
    for (int t = 0; t < TabCount; ++t) {
        // Only tabs with a message must be non-empty, which leaves out the departments.
        if (Tabs[t].emptyMessage && m_pickers[static_cast<size_t>(t)]->isEmpty()) {
            LIB_ShowMsg(QStringLiteral("W") + QString::fromUtf8(Tabs[t].emptyMessage));
            return false;
        }
    }
    if (chosenRule().isEmpty()) {
        LIB_ShowMsg(QStringLiteral("W借阅规则不能为空。"));
        return false;
    }
    return true;
}

bool frmRuleNew::store() {
    // An empty optional means the store failed; the key is then left unchanged and store returns
    // false.
    const std::optional<QString> number = m_storeRow(row());
    if (number)
        setSavedKey({*number});
    return number.has_value();
}
