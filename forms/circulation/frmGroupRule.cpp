#include "frmGroupRule.h"

#include "GridColumns.h"
#include "GridModel.h"
#include "LibMsg.h"
#include "MessageService.h"
#include "PrintService.h"
#include "ToolbarKeys.h"
#include "Transaction.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "frmGroupRuleNew.h"

#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

VELLUM_REGISTER_WINDOW(frmGroupRule)

frmGroupRule::frmGroupRule(QWidget* parent)
    : ChildWindow(parent),
      m_model(new GridModel({columns::shown("虚拟分馆"), columns::shown("读者类型"),
                             columns::shown("读者类型名称"), columns::shown("流通类型"),
                             columns::shown("流通类型名称"), columns::shown("最大借阅册数"),
                             columns::shown("虚拟分馆代码")},
                            this)),
      m_view(new QTableView(this)) {
    setWindowTitle(frmGroupRuleNew::Title);
    m_view->setObjectName(QStringLiteral("spdGroupRule"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* help = new QLabel(QStringLiteral("虚拟分馆规则是按照虚拟分馆，读者类型两者进行匹配。\n"
                                           "读者类型允许设定多个值。*号表示全部。"),
                            this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(help);
    connect(m_view, &QTableView::doubleClicked, this, [this] { subOperate(toolbar::Modify); });
    if (!m_lists.load() || !reload({})) {
        abandonOpening();
        return;
    }
    fitGridColumns(m_view);
}

bool frmGroupRule::reload(const QStringList& cursorKey) {
    SelectResult rows;
    gstrSQL = QStringLiteral(" SELECT loca_group.group_name,group_rule_comp.redr_type_code_r,") +
              QStringLiteral(" group_rule_comp.circ_type_code_r,group_rule_comp.max_lend_qty,") +
              QStringLiteral(" group_rule_comp.r_group_id ") +
              QStringLiteral(" FROM group_rule_comp,loca_group ") +
              QStringLiteral(" WHERE group_rule_comp.r_group_id=loca_group.group_id ") +
              QStringLiteral(" ORDER BY group_rule_comp.r_group_id ");
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    const int previous = currentRow();
    m_model->clear();
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r) {
        m_model->appendStoredRow(
            {rows.text(r, 0), rows.text(r, 1), m_lists.readerTypes.namesOf(rows.text(r, 1)), rows.text(r, 2),
             m_lists.circTypes.namesOf(rows.text(r, 2)), rows.text(r, 3), rows.text(r, 4)});
    }
    const int found = findRow(cursorKey);
    setCurrentRow(found >= 0 ? found : std::clamp(previous, 0, rowCount() - 1));
    return true;
}

int frmGroupRule::rowCount() const {
    return m_model->rowCount();
}

int frmGroupRule::currentRow() const {
    return m_view->currentIndex().row();
}

void frmGroupRule::setCurrentRow(int row) {
    m_view->setCurrentIndex(row >= 0 && row < rowCount() ? m_model->index(row, 0) : QModelIndex());
    updateKeys();
}

QStringList frmGroupRule::keyOf(int row) const {
    return {m_model->cell(row, BranchId), m_model->cell(row, Readers), m_model->cell(row, Circs)};
}

int frmGroupRule::findRow(const QStringList& key) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (keyOf(row) == key)
            return row;
    }
    return -1;
}

void frmGroupRule::subOperate(const QString& key, int) {
    const bool onRow = currentRow() >= 0;
    if (key == toolbar::New)
        openEditor(ModalEditor::New);
    else if (key == toolbar::Modify && onRow)
        openEditor(ModalEditor::Modify);
    else if (key == toolbar::Delete && onRow)
        deleteCurrent();
    else if (key == toolbar::Print && rowCount() > 0)
        PrintService::preview(PrintJob::fromModel(windowTitle(), *m_model), this);
}

void frmGroupRule::openEditor(int mode) {
    frmGroupRuleNew editor(mode, mode == ModalEditor::New ? QStringList() : keyOf(currentRow()), this);
    if (!editor.load()) {
        LIB_DB_ShowError();
        return;
    }
    if (editor.exec() == QDialog::Accepted && !reload(editor.savedKey()))
        LIB_DB_ShowError();
}

void frmGroupRule::deleteCurrent() {
    if (LIB_ShowMsg(QStringLiteral("QCM003")) == MsgCancel)
        return;
    const QStringList key = keyOf(currentRow());
    const bool deleted = LIB_DB_InTransaction([&key] {
        gstrSQL = QStringLiteral(" DELETE FROM group_rule_comp ") + QStringLiteral(" WHERE r_group_id=") +
                  LIB_SQLStr(key[0]) + QStringLiteral(" AND redr_type_code_r=") + LIB_SQLStr(key[1]) +
                  QStringLiteral(" AND circ_type_code_r=") + LIB_SQLStr(key[2]);
        if (LIB_DB_Execute(gstrSQL, 0) != 0)
            return false;
        LIB_WriteOperLog(QStringLiteral("60036"), {}, {}, {}, key[0], key[1], key[2]);
        return true;
    });
    if (deleted && !reload({}))
        LIB_DB_ShowError();
}

void frmGroupRule::updateKeys() {
    const bool onRow = currentRow() >= 0;
    setKeyEnabled(toolbar::New, true);
    setKeyEnabled(toolbar::Modify, onRow);
    setKeyEnabled(toolbar::Delete, onRow);
    setKeyEnabled(toolbar::Print, rowCount() > 0);
}
