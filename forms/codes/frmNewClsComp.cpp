/*
 * Provides the modal editor of one new-book sub-class. The editor stores the sub-class's name
 * through the record set up in the constructor, and keeps a grid of rows, each a scheme combo box
 * and a class-list cell, for stat_cls_comp. load reads the name through ListEditor and then,
 * unless the mode is New, the stored lists. check rejects the save at the first incomplete row.
 * store calls storeSubClass, which in New finds or allocates the code, then calls storeList for
 * each row, and finally passes the code to setSavedKey.
 */
#include "frmNewClsComp.h"

#include "CodeCache.h"
#include "DbCalls.h"
#include "FieldKit.h"
#include "GridColumns.h"
#include "LibMsg.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// These are the column indexes of m_grid: the scheme's combo box and the class-list text item.
enum GridColumn { SchemeColumn, ListColumn };
const QString NameCaption = QStringLiteral("分类名称");

// The box shows "code name" and keeps the code as item data, which scheme() reads back. With no
// stored value it selects the first scheme; an empty cache leaves no selection, so scheme()
// returns empty.
QComboBox* schemeList(QWidget* parent, const QString& chosen) {
    auto* combo = new QComboBox(parent);
    const SelectResult& schemes = gCodeCache[cache::Classification];
    for (const auto& scheme : schemes.records())
        combo->addItem(scheme.text(0) + QLatin1Char(' ') + scheme.text(1), scheme.text(0));
    if (chosen.isEmpty())
        combo->setCurrentIndex(0);
    else
        chooseStored(combo, chosen);
    return combo;
}

} // namespace

frmNewClsComp::frmNewClsComp(const NewBookTemplateSet& set, ModalEditor::Mode mode, QStringList key,
                             QWidget* parent)
    : ListEditor(mode, set.title, std::move(key), parent), m_statType(set.statType),
      m_grid(new QTableWidget(0, 2, this)) {
    setObjectName(QStringLiteral("frmNewClsComp"));
    setCaptionOrder(CaptionOrder::TitleFirst);
    // The record is a stat_type_detl row, keyed by sub_stat_code and limited to this set's
    // statistics type. Only sub_stat_name is edited, and it is placed in the form row built below.
    setRecord({.table = QStringLiteral("stat_type_detl"),
               .keyColumns = {QStringLiteral("sub_stat_code")},
               .filter = QStringLiteral("stat_type_code = ") + LIB_SQLStr(m_statType)},
              {{.column = QStringLiteral("sub_stat_name"),
                .caption = NameCaption,
                .objectName = QStringLiteral("txtName"),
                .required = QStringLiteral("E分类名称不能为空!")}},
              Layout::Own);
    m_grid->setObjectName(QStringLiteral("spdClsComp"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("分类法"), QStringLiteral("分类代码")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto* form = new QFormLayout;
    form->addRow(NameCaption, control(u"sub_stat_name"));
    auto* add = new QPushButton(QStringLiteral("增加"), this);
    add->setObjectName(QStringLiteral("cmdAdd"));
    auto* remove = new QPushButton(QStringLiteral("删除"), this);
    remove->setObjectName(QStringLiteral("cmdDelete"));
    // Return finishes the typed list, it does not add or remove rows.
    add->setAutoDefault(false);
    remove->setAutoDefault(false);
    // The new row is always the last one, so its list cell is opened for typing at once.
    connect(add, &QPushButton::clicked, this, [this] {
        addClassList();
        m_grid->setFocus();
        m_grid->editItem(m_grid->item(m_grid->rowCount() - 1, ListColumn));
    });
    connect(remove, &QPushButton::clicked, this, &frmNewClsComp::removeCurrentRow);
    auto* rowButtons = new QHBoxLayout;
    rowButtons->addStretch();
    rowButtons->addWidget(add);
    rowButtons->addWidget(remove);
    auto* help = new QLabel(QStringLiteral("设定子类对应的分类法和分类代码。\n"
                                           "多个分类代码请用','分隔；分类代码区间使用'-'分隔。"),
                            this);
    help->setObjectName(QStringLiteral("lblHelp"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_grid);
    layout->addLayout(rowButtons);
    layout->addWidget(help);
    // The dialog buttons are added after the help label, so they end the layout.
    addButtons(layout);
    resize(480, 360);
}

// A copy starts from the lists of the sub-class it copies, as from its name.
bool frmNewClsComp::load() {
    if (!ListEditor::load())
        return false;
    // In New mode there is no key yet, so there are no stored lists to read.
    if (mode() == New)
        return true;
    SelectResult lists;
    // Rows come back sorted by scheme and then by list, and the grid keeps that order.
    if (!dbSelect(QStringLiteral("SELECT cls_id,comp_cls FROM stat_cls_comp WHERE stat_type_code = ") +
                      LIB_SQLStr(m_statType) + QStringLiteral(" AND sub_stat_code = ") +
                      LIB_SQLStr(key().value(0)) + QStringLiteral(" ORDER BY cls_id,comp_cls"),
                  lists))
        return false;
    for (const SelectRecord& list : lists.records())
        addClassList(list.text(u"cls_id"), list.text(u"comp_cls"));
    return true;
}

void frmNewClsComp::addClassList(const QString& scheme, const QString& list) {
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    // Each row gets its own combo box, parented to the grid and preselected with the stored scheme
    // code.
    m_grid->setCellWidget(row, SchemeColumn, schemeList(m_grid, scheme));
    m_grid->setItem(row, ListColumn, new QTableWidgetItem(list));
    // The added row becomes current, so the Delete button acts on it.
    m_grid->setCurrentCell(row, ListColumn);
    // Sized with the first row in: every row's scheme list is as wide as the first's.
    if (row == 0)
        fitGridColumns(m_grid);
}

void frmNewClsComp::removeCurrentRow() {
    // With no current row the click does nothing.
    if (m_grid->currentRow() >= 0)
        m_grid->removeRow(m_grid->currentRow());
}

QString frmNewClsComp::scheme(int row) const {
    const auto* combo = qobject_cast<QComboBox*>(m_grid->cellWidget(row, SchemeColumn));
    // A cell without a combo box gives an empty scheme, which check() rejects.
    return combo != nullptr ? combo->currentData().toString() : QString();
}

QString frmNewClsComp::list(int row) const {
    const QTableWidgetItem* item = m_grid->item(row, ListColumn);
    // The text is normalised, so " tp,tn " is read as "TP,TN". Both the duplicate test and the
    // insert in storeList use this normalised form.
    return item != nullptr ? item->text().trimmed().toUpper() : QString();
}

bool frmNewClsComp::check() {
    if (!ListEditor::check())
        return false;
    // An empty grid passes this check. The first incomplete row stops the save and becomes the
    // current cell.
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        if (list(row).isEmpty() || scheme(row).isEmpty()) {
            LIB_ShowMsg(QStringLiteral("E分类代码不能为空!"));
            m_grid->setCurrentCell(row, ListColumn);
            return false;
        }
    }
    return true;
}

// The sub-class and every list of the grid, in the one transaction of the save.
bool frmNewClsComp::store() {
    // Empty in New mode; storeSubClass fills it with the found or allocated code.
    QString code = key().value(0);
    if (!storeSubClass(code))
        return false;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        if (!storeList(code, row))
            return false;
    }
    // The saved key is the code, even when it was found or made during this save.
    setSavedKey({code});
    return true;
}

// New: the sub-class of that name, or a new one. Modify: the new name, and the lists stored anew.
bool frmNewClsComp::storeSubClass(QString& code) {
    const QString name = value(u"sub_stat_name");
    const QString type = LIB_SQLStr(m_statType);
    // Modify keeps the code, renames the sub-class and deletes all its lists. The loop in store()
    // then inserts the grid's rows, so a row removed from the grid is gone after the save.
    if (mode() == Modify) {
        return dbExecute(QStringLiteral(" update stat_type_detl "
                                        " set sub_stat_name = ") +
                         LIB_SQLStr(name) + QStringLiteral(" where stat_type_code = ") + type +
                         QStringLiteral(" and   sub_stat_code = ") + LIB_SQLStr(code)) &&
               dbExecute(QStringLiteral(" delete from stat_cls_comp "
                                        " where stat_type_code = ") +
                         type + QStringLiteral(" and   sub_stat_code = ") + LIB_SQLStr(code));
    }
    // The name is looked up first. If a sub-class of that name exists, its code is used, no row is
    // inserted, and the grid's lists are added to it.
    if (!findCode(name, code))
        return false;
    if (!code.isEmpty())
        return true;
    // Otherwise a new code is allocated from the highest existing one.
    if (!nextCode(code))
        return false;
    // code_use_flag is '1', the value the list window's query filters on.
    return dbExecute(
        QStringLiteral(
            " insert into stat_type_detl (STAT_TYPE_CODE,SUB_STAT_CODE,SUB_STAT_NAME,CODE_USE_FLAG) "
            "values( ") +
        type + QLatin1Char(',') + LIB_SQLStr(code) + QLatin1Char(',') + LIB_SQLStr(name) +
        QStringLiteral(",'1' ) "));
}

// The code of the sub-class with that name; empty when there is none.
bool frmNewClsComp::findCode(const QString& name, QString& code) {
    SelectResult rows;
    if (!dbSelect(QStringLiteral(" select sub_stat_code from stat_type_detl "
                                 " where stat_type_code = ") +
                      LIB_SQLStr(m_statType) + QStringLiteral(" and   sub_stat_name = ") + LIB_SQLStr(name),
                  rows))
        return false;
    // With no sub-class of that name, code becomes empty, and storeSubClass takes that as the
    // signal to allocate a new code.
    const auto found = rows.first();
    code = found ? found->text(u"sub_stat_code") : QString();
    return true;
}

// The highest code plus one, as two digits; "01" for the first.
bool frmNewClsComp::nextCode(QString& code) {
    SelectResult rows;
    if (!dbSelect(QStringLiteral(" select max( sub_stat_code ) AS highest from stat_type_detl "
                                 "  where stat_type_code = ") +
                      LIB_SQLStr(m_statType),
                  rows))
        return false;
    // An aggregate without GROUP BY yields one row, so first() exists. "07" gives 7, then 8, then
    // "08". The width is a minimum, so 99 becomes "100".
    code = QStringLiteral("%1").arg(rows.first()->text(u"highest").toInt() + 1, 2, 10, QLatin1Char('0'));
    return true;
}

// A list the sub-class holds already for that scheme is not stored again.
bool frmNewClsComp::storeList(const QString& code, int row) {
    const QString type = LIB_SQLStr(m_statType);
    // All four columns are matched, so a list is skipped only if the same scheme and text are
    // already stored. Two identical grid rows are therefore stored once.
    const QString where = QStringLiteral(" where stat_type_code = ") + type +
                          QStringLiteral(" and   sub_stat_code = ") + LIB_SQLStr(code) +
                          QStringLiteral(" and   cls_id = ") + LIB_SQLStr(scheme(row)) +
                          QStringLiteral(" and   COMP_CLS = ") + LIB_SQLStr(list(row));
    SelectResult found;
    if (!dbSelect(QStringLiteral(" select COMP_CLS from stat_cls_comp ") + where, found))
        return false;
    if (found.first())
        return true;
    // The same normalised scheme and list that the select matched are inserted.
    return dbExecute(
        QStringLiteral(
            " insert into stat_cls_comp ( stat_type_code, sub_stat_code,CLS_ID, COMP_CLS ) values ( ") +
        QStringList{type, LIB_SQLStr(code), LIB_SQLStr(scheme(row)), LIB_SQLStr(list(row))}.join(
            QLatin1Char(',')) +
        QLatin1Char(')'));
}
