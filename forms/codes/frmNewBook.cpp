/*
 * Lists the sub-classes that stat_type_detl holds under one template set's statistics type, and
 * shows below the list a read-only table of the class lists that stat_cls_comp keeps for the
 * current sub-class. On each reload, readContents first checks that the statistics type exists.
 * afterReload then sets the help text and reads every class list of the type into m_allLists in a
 * single select. showClassLists filters that cached result whenever the current row changes, with
 * no further query. Adding and modifying go through frmNewClsComp; deleting removes a sub-class's
 * class lists and then the sub-class itself.
 */
#include "frmNewBook.h"

#include "CodeCache.h"
#include "DbCalls.h"
#include "ErrorReport.h"
#include "GridColumns.h"
#include "LibMsg.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "frmNewClsComp.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTableView>

// The same class is registered twice; the two registrations differ only in the template set given
// to the constructor.
VELLUM_REGISTER_WINDOW_AS(frmNewBook, frmNewBook(CataloguingNewBooks), New, Modify, Delete)
VELLUM_REGISTER_WINDOW_AS(frmCircNewBook, frmNewBook(CirculationNewBooks), New, Modify, Delete)

namespace {

// The statistics type is quoted once and reused by the query and the deletes. Only sub-classes
// whose code_use_flag is '1' are listed.
ListDefinition newBookList(const NewBookTemplateSet& set) {
    const QString type = LIB_SQLStr(set.statType);
    return {
        .title = set.title,
        .help = set.help,
        .query = QStringLiteral("SELECT sub_stat_code,sub_stat_name "
                                "     FROM stat_type_detl "
                                "     WHERE  stat_type_code=") +
                 type +
                 QStringLiteral("     AND    code_use_flag='1'"
                                "     ORDER BY sub_stat_code"),
        .captions = {QStringLiteral("子类代码"), QStringLiteral("子类名称")},
        .keyColumns = {0},
        .editor =
            [set](ListWindow& window, ModalEditor::Mode mode, const QStringList& key) {
                return std::make_unique<frmNewClsComp>(set, mode, key, &window);
            },
        .deleteStatements =
            [type](const QStringList& key) {
                // key[0] is the sub_stat_code, because the key columns are {0}. The sub-class's
                // class lists are deleted before its stat_type_detl row.
                return QStringList{QStringLiteral(" delete from stat_cls_comp where stat_type_code = ") +
                                       type + QStringLiteral(" and  sub_stat_code = ") + LIB_SQLStr(key[0]),
                                   QStringLiteral(" delete from STAT_TYPE_DETL where stat_type_code = ") +
                                       type + QStringLiteral(" and  sub_stat_code = ") + LIB_SQLStr(key[0])};
            },
        .deleteLog = {},
    };
}

} // namespace

frmNewBook::frmNewBook(const NewBookTemplateSet& set, QWidget* parent)
    : ListWindow(newBookList(set), parent), m_set(set), m_lists(new QStandardItemModel(this)),
      m_listView(new QTableView(this)) {
    m_lists->setHorizontalHeaderLabels({QStringLiteral("分类法"), QStringLiteral("分类代码")});
    m_listView->setObjectName(QStringLiteral("spdClsComp"));
    m_listView->setModel(m_lists);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->horizontalHeader()->setStretchLastSection(true);
    addBelowList(m_listView);
    // The slot ignores the signal's row arguments, since showClassLists reads currentRow() itself.
    connect(view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmNewBook::showClassLists);
}

// The set's statistics type is a seed row; a database without it is told, not changed.
bool frmNewBook::readContents() {
    SelectResult type;
    if (!dbSelect(QStringLiteral("SELECT stat_type_code FROM stat_type_code WHERE stat_type_code = ") +
                      LIB_SQLStr(m_set.statType),
                  type))
        return false;
    // A missing type only raises the message; the list is still read below, so existing
    // sub-classes stay visible.
    m_typeMissing = !type.first();
    if (m_typeMissing)
        LIB_ShowMsg(QLatin1Char('E') + missingTypeText());
    return ListWindow::readContents();
}

QString frmNewBook::missingTypeText() const {
    return QStringLiteral("数据库中没有统计类型“%1 %2”，不能新增子类。请系统管理员先添加该统计类型。")
        .arg(m_set.statType, m_set.typeName);
}

void frmNewBook::updateKeys() {
    ListWindow::updateKeys();
    // This runs after the base has set the keys, so New stays disabled whatever the base enabled.
    if (m_typeMissing)
        setKeyEnabled(toolbar::New, false);
}

// The help pane counts the sub-classes; the class lists are read with them.
void frmNewBook::afterReload() {
    if (m_typeMissing) {
        setHelp(missingTypeText());
    } else {
        setHelp(m_set.help + (rowCount() > 0 ? QStringLiteral("当前模板共有子类 %1 个！").arg(rowCount())
                                             : QStringLiteral("目前没有分类模板！")));
    }
    // The lists are reset before each read. A failed read is reported, and the pane is still
    // refreshed below.
    m_allLists = {};
    if (!dbSelect(QStringLiteral("SELECT sub_stat_code,cls_id,comp_cls"
                                 "     FROM stat_cls_comp "
                                 "     WHERE  stat_type_code =") +
                      LIB_SQLStr(m_set.statType),
                  m_allLists))
        LIB_DB_ShowError();
    // This is called here because a reload need not change the current row, so currentRowChanged
    // may not fire.
    showClassLists();
}

void frmNewBook::showClassLists() {
    // The pane is cleared first, so with no current row it stays empty.
    m_lists->removeRows(0, m_lists->rowCount());
    const int row = currentRow();
    if (row < 0)
        return;
    // Column 0 of the list is sub_stat_code, which is matched against each cached record.
    const QString code = cell(row, 0);
    for (const SelectRecord& list : m_allLists.records()) {
        if (list.text(u"sub_stat_code") == code) {
            const QString scheme = list.text(u"cls_id");
            // A scheme that LIB_GetClsName cannot name is shown by its code.
            const QString name = LIB_GetClsName(scheme);
            m_lists->appendRow(QList<QStandardItem*>{new QStandardItem(name.isEmpty() ? scheme : name),
                                                     new QStandardItem(list.text(u"comp_cls"))});
        }
    }
    // Each sub-class shows lists of its own: the pane fits them, not the ones shown before.
    fitGridColumns(m_listView);
}
