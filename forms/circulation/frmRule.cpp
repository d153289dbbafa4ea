#include "frmRule.h"

#include "GridColumns.h"
#include "GridModel.h"
#include "LibMsg.h"
#include "MessageService.h"
#include "PrintService.h"
#include "ToolbarKeys.h"
#include "Transaction.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

VELLUM_REGISTER_WINDOW(frmRule)

namespace {

const QString Title = QStringLiteral("规则组合管理");
const QString Help =
    QStringLiteral("流通借阅规则是按照读者类型，图书流通类型，馆藏地三者进行匹配，"
                   "如果规则组合列表中存在三者全部相同的多条记录时，这遵循自下而上的原则进行匹配。"
                   "读者类型，图书流通类型，馆藏地均允许设定多个值。"
                   "*号表示全部。");
constexpr int NumberWidth = 5;

enum QueryChoice { QueryReader, QueryCirc, QueryLocation, QueryDepartment };

} // namespace

frmRule::frmRule(QWidget* parent)
    : ChildWindow(parent),
      m_model(new GridModel({columns::shown("序号"), columns::shown("规则代码"), columns::shown("规则名称"),
                             columns::shown("馆藏地"), columns::shown("馆藏地名称"),
                             columns::shown("流通类型"), columns::shown("流通类型名称"),
                             columns::shown("读者类型"), columns::shown("读者类型名称"),
                             columns::shown("系别"), columns::shown("系别名称"), columns::shown("备注")},
                            this)),
      m_view(new QTableView(this)) {
    setWindowTitle(Title);
    m_view->setObjectName(QStringLiteral("spdRuleComp"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* help = new QLabel(Help, this);
    help->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(buildResolver());
    layout->addWidget(help);
    connect(m_view, &QTableView::doubleClicked, this, [this] { subOperate(toolbar::Modify); });
    if (!m_lists.load() || !readRows()) {
        abandonOpening();
        return;
    }
    showRows();
    fitGridColumns(m_view);
    setCurrentRow(0);
}

QWidget* frmRule::buildResolver() {
    auto* box = new QGroupBox(QStringLiteral("适用哪条规则？"), this);
    auto* grid = new QGridLayout(box);
    const char* const captions[] = {"读者类型", "流通类型", "馆藏地", "系别"};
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

bool frmRule::readRows() {
    SelectResult rows;
    gstrSQL =
        QStringLiteral("SELECT no,rule_no,loca_code_c,circ_type_code_c,redr_type_code_c,r_dep_id,remark FROM "
                       "rule_comp ORDER BY no");
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    m_rows.clear();
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r) {
        m_rows.push_back(
            {{rows.text(r, 1), rows.text(r, 2), rows.text(r, 3), rows.text(r, 4), rows.text(r, 5)},
             rows.text(r, 6)});
    }
    return true;
}

std::vector<RuleCombination> frmRule::combinations() const {
    std::vector<RuleCombination> out;
    for (const CombinationRow& row : m_rows)
        out.push_back(row.combination);
    return out;
}

std::optional<int> frmRule::matchingRow(const RuleQuery& query) const {
    return RuleMatcher(combinations()).match(query);
}

void frmRule::showRows() {
    m_dead = RuleMatcher(combinations()).deadRows();
    m_model->clear();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const RuleCombination& c = m_rows[i].combination;
        const RuleTerms* rule = m_lists.rule(c.ruleNo);
        const int row = m_model->appendStoredRow(
            {QStringLiteral("%1").arg(i + 1, NumberWidth, 10, QLatin1Char('0')), c.ruleNo,
             rule ? rule->name : QString(), c.locations, m_lists.locations.namesOf(c.locations), c.circTypes,
             m_lists.circTypes.namesOf(c.circTypes), c.readerTypes,
             m_lists.readerTypes.namesOf(c.readerTypes), c.departments,
             m_lists.departments.namesOf(c.departments), m_rows[i].remark});
        m_model->setRowRed(row, m_dead[i]);
    }
    const std::array<const CodeList*, 4> lists = {&m_lists.readerTypes, &m_lists.circTypes,
                                                  &m_lists.locations, &m_lists.departments};
    for (size_t i = 0; i < lists.size(); ++i) {
        QComboBox* combo = m_queryChoices[i];
        if (combo->count() > 0)
            continue;
        if (i == QueryDepartment)
            combo->addItem(QString(), QString());
        for (const auto& [code, name] : lists[i]->entries)
            combo->addItem(code + QLatin1Char(' ') + name, code);
    }
}

bool frmRule::isDead(int row) const {
    return row >= 0 && static_cast<size_t>(row) < m_dead.size() && m_dead[static_cast<size_t>(row)];
}

int frmRule::currentRow() const {
    return m_view->currentIndex().row();
}

void frmRule::setCurrentRow(int row) {
    if (row >= 0 && row < rowCount())
        m_view->setCurrentIndex(m_model->index(row, 0));
    else
        m_view->setCurrentIndex({});
    updateKeys();
}

void frmRule::subOperate(const QString& key, int) {
    const bool onRow = currentRow() >= 0;
    if (key == toolbar::New)
        openEditor(ModalEditor::New);
    else if (key == toolbar::Modify && onRow)
        openEditor(ModalEditor::Modify);
    else if (key == toolbar::Delete && onRow)
        deleteCurrent();
    else if (key == toolbar::Up && currentRow() > 0)
        move(-1);
    else if (key == toolbar::Down && onRow && currentRow() < rowCount() - 1)
        move(1);
    else if (key == toolbar::Print)
        print();
}

int frmRule::newRule(std::vector<CombinationRow>& rows, const CombinationRow& row) const {
    const int at = std::clamp(currentRow() + 1, 0, static_cast<int>(rows.size()));
    rows.insert(rows.begin() + at, row);
    return at;
}

bool frmRule::writeRows(const std::vector<CombinationRow>& rows) {
    gstrSQL = QStringLiteral("DELETE FROM rule_comp ");
    if (LIB_DB_Execute(gstrSQL, 0) != 0)
        return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const RuleCombination& c = rows[i].combination;
        gstrSQL = QStringLiteral("LT_rule_comp ") +
                  QStringList{LIB_SQLStr(QStringLiteral("%1").arg(i + 1, NumberWidth, 10, QLatin1Char('0'))),
                              LIB_SQLStr(c.ruleNo),
                              LIB_SQLStr(c.locations),
                              LIB_SQLStr(c.circTypes),
                              LIB_SQLStr(c.readerTypes),
                              LIB_SQLStr(c.departments),
                              LIB_SQLStr(rows[i].remark)}
                      .join(QLatin1Char(','));
        if (LIB_DB_CallProc(gstrSQL, 0) != 0)
            return false;
    }
    LIB_WriteOperLog(QStringLiteral("60033"));
    return true;
}

bool frmRule::saveRule(const std::vector<CombinationRow>& rows, int cursorRow) {
    const bool saved = LIB_DB_InTransaction([&rows] { return writeRows(rows); });
    if (!readRows()) {
        LIB_DB_ShowError();
        return false;
    }
    showRows();
    setCurrentRow(saved ? cursorRow : std::min(currentRow(), rowCount() - 1));
    return saved;
}

void frmRule::openEditor(int mode) {
    const int current = currentRow();
    const CombinationRow shown =
        mode == ModalEditor::New ? CombinationRow{} : m_rows[static_cast<size_t>(current)];
    int placed = current;
    frmRuleNew editor(
        mode, shown, m_lists,
        [this, mode, current, &placed](const CombinationRow& row) {
            std::vector<CombinationRow> rows = m_rows;
            if (mode == ModalEditor::New)
                placed = newRule(rows, row);
            else
                rows[static_cast<size_t>(current)] = row;
            return writeRows(rows);
        },
        this);
    if (editor.exec() != QDialog::Accepted)
        return;
    if (!readRows()) {
        LIB_DB_ShowError();
        return;
    }
    showRows();
    setCurrentRow(placed);
}

void frmRule::deleteCurrent() {
    if (LIB_ShowMsg(QStringLiteral("QCM003")) == MsgCancel)
        return;
    std::vector<CombinationRow> rows = m_rows;
    const int row = currentRow();
    rows.erase(rows.begin() + row);
    saveRule(rows, std::min(row, static_cast<int>(rows.size()) - 1));
}

void frmRule::move(int offset) {
    std::vector<CombinationRow> rows = m_rows;
    const int row = currentRow();
    std::swap(rows[static_cast<size_t>(row)], rows[static_cast<size_t>(row + offset)]);
    saveRule(rows, row + offset);
}

void frmRule::print() {
    if (rowCount() > 0)
        PrintService::preview(PrintJob::fromModel(Title, *m_model), this);
}

void frmRule::updateKeys() {
    const int row = currentRow();
    setKeyEnabled(toolbar::New, true);
    setKeyEnabled(toolbar::Modify, row >= 0);
    setKeyEnabled(toolbar::Delete, row >= 0);
    setKeyEnabled(toolbar::Up, row > 0);
    setKeyEnabled(toolbar::Down, row >= 0 && row < rowCount() - 1);
    setKeyEnabled(toolbar::Print, rowCount() > 0);
}

QString frmRule::whichRule(const RuleQuery& query) const {
    const std::optional<int> found = matchingRow(query);
    if (!found)
        return QStringLiteral("没有适用的规则组合：流通借阅时将找不到借阅规则。");
    const RuleCombination& c = m_rows[static_cast<size_t>(*found)].combination;
    const RuleTerms* rule = m_lists.rule(c.ruleNo);
    return QStringLiteral("适用第%1行（序号%2）：规则%3 %4。%5")
        .arg(*found + 1)
        .arg(*found + 1, NumberWidth, 10, QLatin1Char('0'))
        .arg(c.ruleNo, rule ? rule->name : QStringLiteral("（未使用的规则）"),
             rule ? rule->inWords() : QString());
}

void frmRule::answerQuery() {
    const auto code = [this](int which) {
        return m_queryChoices[static_cast<size_t>(which)]->currentData().toString();
    };
    const RuleQuery query{code(QueryReader), code(QueryCirc), code(QueryLocation), code(QueryDepartment)};
    m_answer->setText(whichRule(query));
    const std::optional<int> found = matchingRow(query);
    if (found)
        setCurrentRow(*found);
}
