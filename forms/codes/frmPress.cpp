#include "frmPress.h"

#include "LibMsg.h"
#include "OperLogCodes.h"
#include "SelectResultModel.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "frmPressEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

VELLUM_REGISTER_WINDOW(frmPress)

namespace {

ListDefinition pressList() {
    return {
        .title = frmPressEdit::Title,
        .help = QStringLiteral("用于定义出版社的代码，名称，出版地等。\n"
                               "在编目模块中根据出版社代码（ISBN号/ISSN号）可自动生成出版社的名称及出版地。"),
        .query = QStringLiteral(" SELECT press.press_code , "
                                "        press.press_name , "
                                "        press.press_address , "
                                "        press.press_postcode , "
                                "        press.press_tele , "
                                "        press.press_fax , "
                                "        press.press_ftp , "
                                "        press.url , "
                                "        press.press_email , "
                                "        press.cont_address , "
                                "        press.reg_date , "
                                "        press.country_code , "
                                "        press.area_code,"
                                "        press.remark "
                                "   FROM press "
                                " ORDER BY press.press_code "),
        .captions = frmPressEdit::captions(),
        .keyColumns = {frmPressEdit::Code, frmPressEdit::Name},
        .editor = [](ModalEditor::Mode mode, const QStringList& key,
                     QWidget* parent) { return std::make_unique<frmPressEdit>(mode, key, parent); },
        .deleteStatements =
            [](const QStringList& key) {
                return QStringList{QStringLiteral(" DELETE FROM press WHERE press_code= ") +
                                   LIB_SQLStr(key[0]) + QStringLiteral(" AND press_name=") +
                                   LIB_SQLStr(key[1])};
            },
        .deleteLog = {codelog::PublisherDeleted, {frmPressEdit::Code, frmPressEdit::Name}},
    };
}

} // namespace

frmPress::frmPress(QWidget* parent)
    : ListWindow(pressList(), parent), m_txtSearch(new QLineEdit(this)),
      m_cboSearchField(new QComboBox(this)) {
    m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
    m_cboSearchField->setObjectName(QStringLiteral("cboSearchField"));
    m_cboSearchField->addItems({QStringLiteral("出版社代码"), QStringLiteral("出版社名称")});
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("查询："), bar));
    row->addWidget(m_cboSearchField);
    row->addWidget(m_txtSearch, 1);
    addAboveList(bar);
    connect(m_txtSearch, &QLineEdit::returnPressed, this, &frmPress::search);
    openList();
}

void frmPress::search() {
    const QString text = m_txtSearch->text().trimmed();
    if (text.isEmpty()) {
        LIB_ShowMsg(QStringLiteral("ESC901"));
        m_txtSearch->setFocus();
        return;
    }
    const int column = m_cboSearchField->currentIndex() == ByName ? frmPressEdit::Name : frmPressEdit::Code;
    const bool again = text == m_searchedText && column == m_searchedColumn;
    m_searchedText = text;
    m_searchedColumn = column;
    const int found = findFrom(again ? currentRow() + 1 : 0, column, text);
    if (found >= 0) {
        setCurrentRow(found);
        return;
    }
    if (again) {
        LIB_ShowMsg(QStringLiteral("E向下搜索全部完成！"));
        return;
    }
    LIB_ShowMsg(QStringLiteral("E无该出版社！"));
    m_txtSearch->setFocus();
}

// A cell matches when it begins with the text.
int frmPress::findFrom(int row, int column, const QString& text) const {
    const SelectResult& rows = model().rows();
    for (int r = std::max(row, 0); r < rowCount(); ++r) {
        if (rows.textView(model().resultRow(r), column).startsWith(text))
            return r;
    }
    return -1;
}
