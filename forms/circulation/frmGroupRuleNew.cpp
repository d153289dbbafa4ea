#include "frmGroupRuleNew.h"

#include "CodePicker.h"
#include "ErrorReport.h"
#include "FieldKit.h"
#include "LibMsg.h"
#include "OperLogCodes.h"
#include "ValueKind.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

enum Key { Branch, Readers, Circs };

} // namespace

frmGroupRuleNew::frmGroupRuleNew(ModalEditor::Mode mode, QStringList key, QWidget* parent)
    : ListEditor(mode, Title, std::move(key), parent), m_cboBranch(new QComboBox(this)),
      m_txtLimit(new QLineEdit(this)) {
    setObjectName(QStringLiteral("frmGroupRuleNew"));
    m_cboBranch->setObjectName(QStringLiteral("cboBranch"));
    m_txtLimit->setObjectName(QStringLiteral("txtMaxLendQty"));
    m_txtLimit->setValidator(validatorFor({ValueKind::Integer}, m_txtLimit));
}

bool frmGroupRuleNew::load() {
    CodeList branches;
    if (!m_lists.load() ||
        !readCodeList(QStringLiteral(" SELECT group_id,group_name FROM loca_group "), branches))
        return false;
    for (const auto& [code, name] : branches.entries)
        m_cboBranch->addItem(code + QLatin1Char(' ') + name, code);
    auto* tabs = new QTabWidget(this);
    m_readerTypes = new CodePicker(m_lists.readerTypes, QStringLiteral("未使用读者类型："),
                                   QStringLiteral("已使用读者类型："), QStringLiteral("所有读者类型"), tabs);
    m_circTypes = new CodePicker(m_lists.circTypes, QStringLiteral("未使用流通类型："),
                                 QStringLiteral("已使用流通类型："), QStringLiteral("所有流通类型"), tabs);
    tabs->addTab(m_readerTypes, QStringLiteral("读者类型"));
    tabs->addTab(m_circTypes, QStringLiteral("流通类型"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("虚拟分馆："), m_cboBranch);
    form->addRow(QStringLiteral("最大借阅册数："), m_txtLimit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(tabs, 1);
    addButtons(layout);
    resize(560, 460);
    if (mode() != Modify)
        return true;
    SelectResult rows;
    gstrSQL = QStringLiteral(" SELECT max_lend_qty FROM group_rule_comp WHERE r_group_id=") +
              LIB_SQLStr(key()[Branch]) + QStringLiteral(" AND redr_type_code_r=") +
              LIB_SQLStr(key()[Readers]) + QStringLiteral(" AND circ_type_code_r=") +
              LIB_SQLStr(key()[Circs]);
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    m_cboBranch->setCurrentIndex(m_cboBranch->findData(key()[Branch]));
    m_readerTypes->showValue(key()[Readers]);
    m_circTypes->showValue(key()[Circs]);
    m_txtLimit->setText(rows.text(2, 0));
    m_cboBranch->setEnabled(false);
    m_readerTypes->setLocked(true);
    m_circTypes->setLocked(true);
    return true;
}

bool frmGroupRuleNew::check() {
    if (m_readerTypes->isEmpty()) {
        LIB_ShowMsg(QStringLiteral("W读者类型不能为空。"));
        return false;
    }
    if (m_circTypes->isEmpty()) {
        LIB_ShowMsg(QStringLiteral("W流通类型不能为空。"));
        return false;
    }
    if (m_cboBranch->currentIndex() < 0) {
        LIB_ShowMsg(QStringLiteral("W虚拟分馆不能为空。"));
        return false;
    }
    if (mode() == Modify)
        return true;
    bool found = false;
    if (!exists(found)) {
        LIB_DB_ShowError();
        return false;
    }
    if (found)
        LIB_ShowMsg(QStringLiteral("W该规则已经存在。"));
    return !found;
}

bool frmGroupRuleNew::store() {
    const QString branch = mode() == Modify ? key()[Branch] : m_cboBranch->currentData().toString();
    const QString readers = mode() == Modify ? key()[Readers] : m_readerTypes->value();
    const QString circs = mode() == Modify ? key()[Circs] : m_circTypes->value();
    const QString limit = numberText(decimalValue(m_txtLimit->text()));
    if (mode() == Modify)
        gstrSQL = QStringLiteral(" UPDATE group_rule_comp SET "
                                 " max_lend_qty=") +
                  limit + QStringLiteral(" WHERE r_group_id=") + LIB_SQLStr(branch) +
                  QStringLiteral(" AND redr_type_code_r=") + LIB_SQLStr(readers) +
                  QStringLiteral(" AND circ_type_code_r=") + LIB_SQLStr(circs);
    else
        gstrSQL = QStringLiteral(" INSERT INTO group_rule_comp(r_group_id,redr_type_code_r,circ_type_code_r,"
                                 "max_lend_qty) VALUES( ") +
                  LIB_SQLStr(branch) + QLatin1Char(',') + LIB_SQLStr(readers) + QLatin1Char(',') +
                  LIB_SQLStr(circs) + QLatin1Char(',') + limit + QLatin1Char(')');
    if (LIB_DB_Execute(gstrSQL, 0) != 0)
        return false;
    LIB_WriteOperLog(mode() == Modify ? circlog::GroupRuleChanged : circlog::GroupRuleAdded, {}, {}, {},
                     branch, readers, circs);
    setSavedKey({branch, readers, circs});
    return true;
}

// The same branch with the same two lists (compared as texts) is one rule already.
bool frmGroupRuleNew::exists(bool& found) {
    SelectResult rows;
    gstrSQL = QStringLiteral(" SELECT count(*) FROM group_rule_comp "
                             " WHERE r_group_id=") +
              LIB_SQLStr(m_cboBranch->currentData().toString()) + QStringLiteral(" AND redr_type_code_r=") +
              LIB_SQLStr(m_readerTypes->value()) + QStringLiteral(" AND circ_type_code_r=") +
              LIB_SQLStr(m_circTypes->value());
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    found = rows.number(2, 0) > 0;
    return true;
}
