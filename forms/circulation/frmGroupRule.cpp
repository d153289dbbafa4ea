/*
 * Lists the group rules, each a virtual branch's loan limit for a set of reader types and
 * circulation types, built from one list definition. The reader and circulation columns hold code
 * lists, and two derived columns after them show the matching names. Those names come from a
 * ComboLists object that the delegating constructor creates and shares between the definition's
 * lambdas and m_lists. readContents loads that object before any rows are read, so the names can
 * be resolved.
 */
#include "frmGroupRule.h"

#include "OperLogCodes.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "frmGroupRuleNew.h"

#include <QTableView>

VELLUM_REGISTER_WINDOW(frmGroupRule, New, Modify, Delete, Print)

namespace {

// The query's columns.
enum Field { GroupName, ReaderList, CircList, MaxLendQty, GroupId };

// The derived columns name the codes from lists the window reads when it opens.
ListDefinition groupRuleList(const std::shared_ptr<const ComboLists>& lists) {
    // The key columns give every key its order: branch id, reader list, circulation list. The
    // editor's key, the delete statement's key[0..2] and the delete log all rely on that order.
    return {
        .title = frmGroupRuleNew::Title,
        .help = QStringLiteral("虚拟分馆规则是按照虚拟分馆，读者类型两者进行匹配。\n"
                               "读者类型允许设定多个值。*号表示全部。"),
        .query = QStringLiteral(" SELECT loca_group.group_name,group_rule_comp.redr_type_code_r,"
                                " group_rule_comp.circ_type_code_r,group_rule_comp.max_lend_qty,"
                                " group_rule_comp.r_group_id "
                                " FROM group_rule_comp,loca_group "
                                " WHERE group_rule_comp.r_group_id=loca_group.group_id "
                                " ORDER BY group_rule_comp.r_group_id "),
        .captions = {QStringLiteral("虚拟分馆"), QStringLiteral("读者类型"), QStringLiteral("流通类型"),
                     QStringLiteral("最大借阅册数"), QStringLiteral("虚拟分馆代码")},
        .keyColumns = {GroupId, ReaderList, CircList},
        .editor =
            [](ListWindow& window, ModalEditor::Mode mode, const QStringList& key) {
                // The editor gets the key of the chosen row and its mode, with the window as
                // parent.
                return std::make_unique<frmGroupRuleNew>(mode, key, &window);
            },
        .deleteStatements =
            [](const QStringList& key) {
                // A rule is identified only by all three key parts together. This statement
                // removes just the row whose branch, reader list and circulation list all match,
                // even when other rules share one or two of these values.
                return QStringList{QStringLiteral(" DELETE FROM group_rule_comp "
                                                  " WHERE r_group_id=") +
                                   LIB_SQLStr(key[0]) + QStringLiteral(" AND redr_type_code_r=") +
                                   LIB_SQLStr(key[1]) + QStringLiteral(" AND circ_type_code_r=") +
                                   LIB_SQLStr(key[2])};
            },
        .deleteLog = {circlog::GroupRuleDeleted, {GroupId, ReaderList, CircList}},
        .derivedColumns = {{.after = ReaderList,
                            .caption = QStringLiteral("读者类型名称"),
                            .text =
                                [lists](const DerivedColumn::Cell& cell) {
                                    // The lambda holds its own shared pointer to the lists, so the
                                    // names it reads are the ones readContents loaded into
                                    // m_lists.
                                    return lists->readerTypes.namesOf(cell(ReaderList));
                                }},
                           {.after = CircList,
                            .caption = QStringLiteral("流通类型名称"),
                            .text =
                                [lists](const DerivedColumn::Cell& cell) {
                                    return lists->circTypes.namesOf(cell(CircList));
                                }}},
    };
}

} // namespace

// One ComboLists is made here and passed on, so the definition's lambdas and m_lists point to the
// same object.
frmGroupRule::frmGroupRule(QWidget* parent) : frmGroupRule(std::make_shared<ComboLists>(), parent) {}

frmGroupRule::frmGroupRule(std::shared_ptr<ComboLists> lists, QWidget* parent)
    : ListWindow(groupRuleList(lists), parent), m_lists(std::move(lists)) {
    view()->setObjectName(QStringLiteral("spdGroupRule"));
}

bool frmGroupRule::readContents() {
    // The code lists are read first, so the derived name columns can be filled. If they fail to
    // load, the rows are not read at all.
    return m_lists->load() && ListWindow::readContents();
}
