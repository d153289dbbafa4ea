/*
 * Edits one group rule: a virtual branch chosen from the branch table, a reader-type list, a
 * circulation-type list and the most items on loan. The constructor declares the branch choice and
 * the limit field as a record of group_rule_comp. load reads the code lists, then lets the base
 * class fill the fields, then builds the dialog, which holds two code pickers. check refuses empty
 * pickers and, for a new or copied rule, a duplicate of an existing one. store inserts a new row,
 * or for a modify updates only the limit, and logs the change.
 */
#include "frmGroupRuleNew.h"

#include "CodePicker.h"
#include "DbCalls.h"
#include "ErrorReport.h"
#include "FieldKit.h"
#include "LibMsg.h"
#include "OperLog.h"
#include "OperLogCodes.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Indexes into the key passed in by the list window, in its key column order.
enum Key { Branch, Readers, Circs };

} // namespace

frmGroupRuleNew::frmGroupRuleNew(ModalEditor::Mode mode, QStringList key, QWidget* parent)
    : ListEditor(mode, Title, std::move(key), parent) {
    setObjectName(QStringLiteral("frmGroupRuleNew"));
    // A copy starts as a new rule does; only a modify shows the stored one.
    const QStringList keyColumns =
        this->mode() == Modify ? QStringList{QStringLiteral("r_group_id"), QStringLiteral("redr_type_code_r"),
                                             QStringLiteral("circ_type_code_r")}
                               : QStringList{};
    // Layout::Own leaves the placing of these controls to layOut, which runs only after load has
    // the code lists the pickers need.
    setRecord({.table = QStringLiteral("group_rule_comp"), .keyColumns = keyColumns},
              {{.column = QStringLiteral("r_group_id"),
                .caption = QStringLiteral("虚拟分馆："),
                .objectName = QStringLiteral("cboBranch"),
                .required = QStringLiteral("W虚拟分馆不能为空。"),
                .control = EditorField::Control::Choice,
                .choices = QStringLiteral(
                    "SELECT group_id, group_id || ' ' || group_name AS shown FROM loca_group")},
               {.column = QStringLiteral("max_lend_qty"),
                .caption = QStringLiteral("最大借阅册数："),
                .objectName = QStringLiteral("txtMaxLendQty"),
                .rule = {ValueKind::Integer}}},
              Layout::Own);
}

// The pickers need the code lists, so the dialog is laid out once they are read.
bool frmGroupRuleNew::load() {
    // The base load fills the branch and limit from the stored row when key columns were given, so
    // a new or copied rule starts empty.
    if (!m_lists.load() || !ListEditor::load())
        return false;
    layOut();
    if (mode() != Modify) {
        // A new or copied rule starts on the first branch of the choice query.
        choice(u"r_group_id")->setCurrentIndex(0);
        return true;
    }
    // In a modify the branch and both lists form the stored key, so they are shown from the key
    // and locked. Only the limit can then change, which store relies on.
    m_readerTypes->showValue(key()[Readers]);
    m_circTypes->showValue(key()[Circs]);
    control(u"r_group_id")->setEnabled(false);
    m_readerTypes->setLocked(true);
    m_circTypes->setLocked(true);
    return true;
}

void frmGroupRuleNew::layOut() {
    auto* tabs = new QTabWidget(this);
    // Each picker is built over its code list and offers an unused and a used side, plus an
    // all-codes option.
    m_readerTypes = new CodePicker(m_lists.readerTypes, QStringLiteral("未使用读者类型："),
                                   QStringLiteral("已使用读者类型："), QStringLiteral("所有读者类型"), tabs);
    m_readerTypes->setObjectName(QStringLiteral("pckReaderTypes"));
    m_circTypes = new CodePicker(m_lists.circTypes, QStringLiteral("未使用流通类型："),
                                 QStringLiteral("已使用流通类型："), QStringLiteral("所有流通类型"), tabs);
    m_circTypes->setObjectName(QStringLiteral("pckCircTypes"));
    tabs->addTab(m_readerTypes, QStringLiteral("读者类型"));
    tabs->addTab(m_circTypes, QStringLiteral("流通类型"));
    auto* form = new QFormLayout;
    // The form reuses the controls that setRecord created for these columns, so value() and
    // required checks still read them.
    form->addRow(QStringLiteral("虚拟分馆："), control(u"r_group_id"));
    form->addRow(QStringLiteral("最大借阅册数："), control(u"max_lend_qty"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(tabs, 1);
    addButtons(layout);
    resize(560, 460);
}

// The order of checks is: both pickers non-empty, then the base checks (a branch is required, the
// limit must be an integer), then the duplicate lookup. A modify skips the lookup because its key
// cannot change.
bool frmGroupRuleNew::check() {
    if (m_readerTypes->isEmpty()) {
        LIB_ShowMsg(QStringLiteral("W读者类型不能为空。"));
        return false;
    }
    if (m_circTypes->isEmpty()) {
        LIB_ShowMsg(QStringLiteral("W流通类型不能为空。"));
        return false;
    }
    if (!ListEditor::check())
        return false;
    if (mode() == Modify)
        return true;
    bool found = false;
    // exists returning false means the query failed, which is reported as a database error. That
    // is kept apart from found, which means a matching rule exists.
    if (!exists(found)) {
        LIB_DB_ShowError();
        return false;
    }
    if (found)
        LIB_ShowMsg(QStringLiteral("W该规则已经存在。"));
    return !found;
}

bool frmGroupRuleNew::store() {
    const bool modify = mode() == Modify;
    // In a modify the key values come from key() and not from the controls. The UPDATE therefore
    // matches the row that was opened.
    const QString branch = modify ? key()[Branch] : value(u"r_group_id");
    const QString readers = modify ? key()[Readers] : m_readerTypes->value();
    const QString circs = modify ? key()[Circs] : m_circTypes->value();
    // The limit is normalised to a number text and placed in the SQL without quotes, unlike the
    // three key texts.
    const QString limit = numberText(decimalValue(value(u"max_lend_qty")));
    const bool stored =
        modify
            ? dbExecute(QStringLiteral("UPDATE group_rule_comp SET max_lend_qty=") + limit +
                        QStringLiteral(" WHERE r_group_id=") + LIB_SQLStr(branch) +
                        QStringLiteral(" AND redr_type_code_r=") + LIB_SQLStr(readers) +
                        QStringLiteral(" AND circ_type_code_r=") + LIB_SQLStr(circs))
            : dbExecute(QStringLiteral("INSERT INTO group_rule_comp(r_group_id,redr_type_code_r,"
                                       "circ_type_code_r,max_lend_qty) VALUES(") +
                        QStringList{LIB_SQLStr(branch), LIB_SQLStr(readers), LIB_SQLStr(circs), limit}.join(
                            QLatin1Char(',')) +
                        QLatin1Char(')'));
    if (!stored)
        return false;
    // The log entry and the saved key use the same branch and lists that went into the statement.
    LIB_WriteOperLog(modify ? circlog::GroupRuleChanged : circlog::GroupRuleAdded, {}, {}, {}, branch,
                     readers, circs);
    setSavedKey({branch, readers, circs});
    return true;
}

// The same branch with the same two lists (compared as texts) is one rule already.
bool frmGroupRuleNew::exists(bool& found) {
    // The lists are compared as whole texts by SQL equality. Two texts holding the same codes
    // written differently therefore count as different rules.
    SelectResult rows;
    if (!dbSelect(QStringLiteral("SELECT count(*) AS rules FROM group_rule_comp WHERE r_group_id=") +
                      LIB_SQLStr(value(u"r_group_id")) + QStringLiteral(" AND redr_type_code_r=") +
                      LIB_SQLStr(m_readerTypes->value()) + QStringLiteral(" AND circ_type_code_r=") +
                      LIB_SQLStr(m_circTypes->value()),
                  rows))
        return false;
    // Any count above zero means the rule already exists.
    found = rows.first()->number(u"rules") > 0;
    return true;
}
