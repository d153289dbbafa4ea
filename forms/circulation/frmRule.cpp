/*
 * Builds the rule-combination window: a ListWindow over rule_comp with derived name columns and a
 * resolver box below the list. Each edit, delete or move rebuilds the whole list in memory and
 * writes it back with writeRows. The shared ComboLists is loaded before the list is read; it feeds
 * the derived columns, the editor and the resolver combos. After each reload, RuleMatcher's
 * deadRows decide which rows are painted red, and the resolver asks RuleMatcher which row a
 * reader, circulation type, location and department query reaches.
 */
#include "frmRule.h"

#include "DbCalls.h"
#include "OperLog.h"
#include "ToolbarKeys.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

VELLUM_REGISTER_WINDOW(frmRule, New, Modify, Delete, Print, Up, Down)

namespace {

const QString Help =
    QStringLiteral("流通借阅规则是按照读者类型，图书流通类型，馆藏地三者进行匹配，"
                   "如果规则组合列表中存在三者全部相同的多条记录时，这遵循自下而上的原则进行匹配。"
                   "读者类型，图书流通类型，馆藏地均允许设定多个值。"
                   "*号表示全部。");
constexpr int NumberWidth = 5;

// The query's columns.
enum Field { Number, RuleNo, Locations, CircTypes, ReaderTypes, Departments, Remark };

// The order of the resolver combos. m_queryChoices, the captions in buildResolver and the lists in
// fillQueryChoices all follow this order.
enum QueryChoice { QueryReader, QueryCirc, QueryLocation, QueryDepartment };

// Turns a 0-based index into a five-digit, 1-based number. Index 0 gives "00001" and index 41
// gives "00042".
QString rowNumber(size_t index) {
    return QStringLiteral("%1").arg(index + 1, NumberWidth, 10, QLatin1Char('0'));
}

// Stores the list inside a running transaction: all rows deleted, then one call per row, numbered
// in list order.
bool writeRows(const std::vector<CombinationRow>& rows) {
    // The DELETE has no WHERE clause, so the table is emptied and numbering starts again from the
    // first row. Any failed step returns false at once.
    if (!dbExecute(QStringLiteral("DELETE FROM rule_comp ")))
        return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const RuleCombination& c = rows[i].combination;
        // Positional arguments in this order: number, rule, locations, circulation types, reader
        // types, departments, remark.
        const QStringList arguments{LIB_SQLStr(rowNumber(i)),  LIB_SQLStr(c.ruleNo),
                                    LIB_SQLStr(c.locations),   LIB_SQLStr(c.circTypes),
                                    LIB_SQLStr(c.readerTypes), LIB_SQLStr(c.departments),
                                    LIB_SQLStr(rows[i].remark)};
        if (!dbCall(QStringLiteral("LT_rule_comp ") + arguments.join(QLatin1Char(','))))
            return false;
    }
    // The log is written only after every row has been stored.
    LIB_WriteOperLog(circlog::RuleCombinationsSaved);
    return true;
}

// A code list's derived column: the names of the codes the query's column holds.
DerivedColumn namesOf(Field field, const char* caption, const std::shared_ptr<const ComboLists>& lists,
                      CodeList ComboLists::*list) {
    // The capture holds the shared_ptr, so the lists stay alive as long as the column does. The
    // names are looked up each time text is called, so they reflect whatever the lists last
    // loaded.
    return {.after = field,
            .caption = QString::fromUtf8(caption),
            .text = [field, lists, list](const DerivedColumn::Cell& cell) {
                return ((*lists).*list).namesOf(cell(field));
            }};
}

std::vector<CombinationRow> combinationRows(const ListWindow& window) {
    std::vector<CombinationRow> out;
    out.reserve(static_cast<size_t>(window.rowCount()));
    for (int row = 0; row < window.rowCount(); ++row) {
        const auto cell = [&window, row](Field field) { return window.cell(row, field); };
        // The fields go in RuleCombination's order, with the remark beside them.
        out.push_back({{cell(RuleNo), cell(Locations), cell(CircTypes), cell(ReaderTypes), cell(Departments)},
                       cell(Remark)});
    }
    return out;
}

// Stores the list with the edited row in it (New: below the row the editor was opened on).
std::optional<QString> storeEdited(const ListWindow& window, ModalEditor::Mode mode, int editedRow,
                                   const CombinationRow& row) {
    std::vector<CombinationRow> list = combinationRows(window);
    size_t placed = static_cast<size_t>(editedRow);
    if (mode == ModalEditor::New) {
        // For New, the row goes one below editedRow, clamped into 0..size. No selection (-1) gives
        // 0, the top of the list. Row 3 of 10 gives 4.
        placed = static_cast<size_t>(std::clamp(editedRow + 1, 0, static_cast<int>(list.size())));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(placed), row);
    } else {
        // For Modify, editedRow is the row findRow found when the editor opened, and it is
        // replaced in place.
        list[placed] = row;
    }
    if (!writeRows(list))
        return std::nullopt;
    // Returns the stored number of the edited row. For example, placed 4 gives "00005".
    return rowNumber(placed);
}

std::unique_ptr<ListEditor> combinationEditor(ListWindow& window, const ComboLists& lists,
                                              ModalEditor::Mode mode, const QStringList& key) {
    // For New, the current row can be -1. storeEdited clamps it.
    const int editedRow = mode == ModalEditor::New ? window.currentRow() : window.findRow(key);
    const CombinationRow shown =
        mode == ModalEditor::New ? CombinationRow{} : combinationRows(window)[static_cast<size_t>(editedRow)];
    return std::make_unique<frmRuleNew>(
        mode, shown, lists,
        [&window, mode, editedRow](const CombinationRow& row) {
            // editedRow is fixed when the editor opens. The window is captured by reference.
            return storeEdited(window, mode, editedRow, row);
        },
        &window);
}

bool removeCombination(const ListWindow& window, const QStringList& key) {
    std::vector<CombinationRow> list = combinationRows(window);
    // Removes the row found by key, then writes the remaining rows back with new numbers.
    list.erase(list.begin() + window.findRow(key));
    return writeRows(list);
}

// The derived columns and the editor offer the lists the window reads when it opens.
ListDefinition combinationList(const std::shared_ptr<const ComboLists>& lists) {
    return {
        .title = QStringLiteral("规则组合管理"),
        .help = Help,
        .query =
            QStringLiteral("SELECT no,rule_no,loca_code_c,circ_type_code_c,redr_type_code_c,r_dep_id,remark "
                           "FROM rule_comp ORDER BY no"),
        .captions = {QStringLiteral("序号"), QStringLiteral("规则代码"), QStringLiteral("馆藏地"),
                     QStringLiteral("流通类型"), QStringLiteral("读者类型"), QStringLiteral("系别"),
                     QStringLiteral("备注")},
        .keyColumns = {Number},
        .editor = [lists](ListWindow& window, ModalEditor::Mode mode,
                          const QStringList& key) { return combinationEditor(window, *lists, mode, key); },
        .deleteStatements = {},
        .deleteLog = {},
        .derivedColumns = {{.after = RuleNo,
                            .caption = QStringLiteral("规则名称"),
                            .text =
                                [lists](const DerivedColumn::Cell& cell) {
                                    // A rule number unknown to the lists gives a null pointer and
                                    // an empty name.
                                    const RuleTerms* rule = lists->rule(cell(RuleNo));
                                    return rule ? rule->name : QString();
                                }},
                           namesOf(Locations, "馆藏地名称", lists, &ComboLists::locations),
                           namesOf(CircTypes, "流通类型名称", lists, &ComboLists::circTypes),
                           namesOf(ReaderTypes, "读者类型名称", lists, &ComboLists::readerTypes),
                           namesOf(Departments, "系别名称", lists, &ComboLists::departments)},
        .removeRow = removeCombination,
        .rewritesWholeList = true,
    };
}

} // namespace

// Creates its own empty ComboLists. readContents loads it.
frmRule::frmRule(QWidget* parent) : frmRule(std::make_shared<ComboLists>(), parent) {}

frmRule::frmRule(std::shared_ptr<ComboLists> lists, QWidget* parent)
    : ListWindow(combinationList(lists), parent), m_lists(std::move(lists)) {
    view()->setObjectName(QStringLiteral("spdRuleComp"));
    addBelowList(buildResolver());
}

bool frmRule::readContents() {
    // The lists must be loaded before the combos are filled and the list is read, because the
    // derived columns and the editor read them.
    if (!m_lists->load())
        return false;
    fillQueryChoices();
    return ListWindow::readContents();
}

QWidget* frmRule::buildResolver() {
    auto* box = new QGroupBox(QStringLiteral("适用哪条规则？"), this);
    auto* grid = new QGridLayout(box);
    const char* const captions[] = {"读者类型", "流通类型", "馆藏地", "系别"};
    // The four combos sit in a two-by-two grid with each label one column to the left. Place 0
    // goes to row 0, column 1, and place 3 to row 1, column 3. The button spans both rows in
    // column 4.
    for (size_t i = 0; i < m_queryChoices.size(); ++i) {
        auto* combo = new QComboBox(box);
        combo->setObjectName(QStringLiteral("cboQuery%1").arg(i));
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(8);
        m_queryChoices[i] = combo;
        const int place = static_cast<int>(i);
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), box), place / 2, (place % 2) * 2);
        grid->addWidget(combo, place / 2, (place % 2) * 2 + 1);
    }
    auto* ask = new QPushButton(QStringLiteral("查询"), box);
    ask->setObjectName(QStringLiteral("cmdWhichRule"));
    grid->addWidget(ask, 0, 4, 2, 1);
    m_answer = new QLabel(this);
    m_answer->setObjectName(QStringLiteral("lblAnswer"));
    m_answer->setWordWrap(true);
    auto* outer = new QWidget(this);
    auto* column = new QVBoxLayout(outer);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(box);
    column->addWidget(m_answer);
    connect(ask, &QPushButton::clicked, this, &frmRule::answerQuery);
    return outer;
}

void frmRule::fillQueryChoices() {
    const std::array<const CodeList*, 4> lists = {&m_lists->readerTypes, &m_lists->circTypes,
                                                  &m_lists->locations, &m_lists->departments};
    for (size_t i = 0; i < lists.size(); ++i) {
        QComboBox* combo = m_queryChoices[i];
        // Only the department combo gets an empty first entry with empty data, so a query can
        // leave the department unset.
        if (i == QueryDepartment)
            combo->addItem(QString(), QString());
        for (const auto& [code, name] : lists[i]->entries)
            combo->addItem(code + QLatin1Char(' ') + name, code);
    }
}

std::vector<CombinationRow> frmRule::rows() const {
    return combinationRows(*this);
}

std::vector<RuleCombination> frmRule::combinations() const {
    std::vector<RuleCombination> out;
    for (const CombinationRow& row : rows())
        out.push_back(row.combination);
    return out;
}

std::optional<int> frmRule::matchingRow(const RuleQuery& query) const {
    return RuleMatcher(combinations()).match(query);
}

void frmRule::afterReload() {
    // deadRows holds one flag per row, in list order.
    const std::vector<bool> dead = RuleMatcher(combinations()).deadRows();
    for (size_t row = 0; row < dead.size(); ++row)
        setRowRed(static_cast<int>(row), dead[row]);
}

void frmRule::updateKeys() {
    ListWindow::updateKeys();
    const int row = currentRow();
    // Up needs a row above the current one, and Down needs one below. With no selection (-1), both
    // are off.
    setKeyEnabled(toolbar::Up, row > 0);
    setKeyEnabled(toolbar::Down, row >= 0 && row < rowCount() - 1);
}

void frmRule::subOperate(const QString& key, int argument) {
    const int row = currentRow();
    // The same bounds as updateKeys are checked again before move indexes the list.
    if (key == toolbar::Up && row > 0)
        move(-1);
    else if (key == toolbar::Down && row >= 0 && row < rowCount() - 1)
        move(1);
    else
        ListWindow::subOperate(key, argument);
}

void frmRule::move(int offset) {
    std::vector<CombinationRow> list = rows();
    const int row = currentRow();
    std::swap(list[static_cast<size_t>(row)], list[static_cast<size_t>(row + offset)]);
    // On ChangedElsewhere, nothing more is done. Any other outcome reloads, but only Saved moves
    // the selection to the row's new place.
    const GuardedSet::Outcome outcome = runChange([&list] { return writeRows(list); });
    if (outcome == GuardedSet::Outcome::ChangedElsewhere)
        return;
    if (reload() && outcome == GuardedSet::Outcome::Saved)
        setCurrentRow(row + offset);
}

QString frmRule::whichRule(const RuleQuery& query) const {
    const std::optional<int> found = matchingRow(query);
    if (!found)
        return QStringLiteral("没有适用的规则组合：流通借阅时将找不到借阅规则。");
    const QString ruleNo = cell(*found, RuleNo);
    const RuleTerms* rule = m_lists->rule(ruleNo);
    // The first argument is the 1-based row (*found+1), followed by the stored number, the rule
    // number and the rule's name. An unknown rule gets a placeholder name and no terms.
    return QStringLiteral("适用第%1行（序号%2）：规则%3 %4。%5")
        .arg(*found + 1)
        .arg(cell(*found, Number), ruleNo, rule ? rule->name : QStringLiteral("（未使用的规则）"),
             rule ? rule->inWords() : QString());
}

void frmRule::answerQuery() {
    const auto code = [this](int which) {
        // The item data is the code. The empty department entry yields an empty string.
        return m_queryChoices[static_cast<size_t>(which)]->currentData().toString();
    };
    const RuleQuery query{code(QueryReader), code(QueryCirc), code(QueryLocation), code(QueryDepartment)};
    m_answer->setText(whichRule(query));
    // The match runs a second time here to select the row whiteRule described.
    const std::optional<int> found = matchingRow(query);
    if (found)
        setCurrentRow(*found);
}
