/*
 * Lists the press table, keyed by code and name together. The window deletes by both values and
 * logs each deletion under codelog::PublisherDeleted. A search bar chooses the code or the name
 * column. search() moves to the first row whose cell starts with the typed text, and repeating the
 * same search continues below the current row until nothing more matches.
 */
#include "frmPress.h"

#include "LibMsg.h"
#include "ListSearchBar.h"
#include "OperLogCodes.h"
#include "SelectResultModel.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "frmPressEdit.h"

#include <QComboBox>
#include <QLineEdit>

// Search is registered as a toolbar key alongside New, Modify and Delete.
VELLUM_REGISTER_WINDOW(frmPress, New, Modify, Delete, Search)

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
        .editor = [](ListWindow& window, ModalEditor::Mode mode,
                     const QStringList& key) { return std::make_unique<frmPressEdit>(mode, key, &window); },
        .deleteStatements =
            [](const QStringList& key) {
                // key[0] is the code and key[1] the name, in the order of keyColumns.
                return QStringList{QStringLiteral(" DELETE FROM press WHERE press_code= ") +
                                   LIB_SQLStr(key[0]) + QStringLiteral(" AND press_name=") +
                                   LIB_SQLStr(key[1])};
            },
        .deleteLog = {codelog::PublisherDeleted, {frmPressEdit::Code, frmPressEdit::Name}},
    };
}

} // namespace

frmPress::frmPress(QWidget* parent)
    : ListWindow(pressList(), parent),
      m_search(addSearchBar(QStringLiteral("查询："), QStringLiteral("txtSearch"))) {
    // The choice order (code, then name) is what the ByName test in search() compares against.
    m_search->addColumnChoice(QStringLiteral("cboSearchField"),
                              {QStringLiteral("出版社代码"), QStringLiteral("出版社名称")});
}

QLineEdit* frmPress::searchField() const {
    return m_search->field();
}

QComboBox* frmPress::searchColumn() const {
    return m_search->columnChoice();
}

void frmPress::search() {
    const QString text = m_search->searchText();
    // An empty search text does nothing.
    if (text.isEmpty())
        return;
    const int column = searchColumn()->currentIndex() == ByName ? frmPressEdit::Name : frmPressEdit::Code;
    // A repeat of the last text and column continues below the current row. With matches at rows 3
    // and 7, the first search finds 3, the second 7, and the third reports that the search is
    // done.
    const bool again = text == m_searchedText && column == m_searchedColumn;
    m_searchedText = text;
    m_searchedColumn = column;
    // With no current row, currentRow() + 1 is 0, so the scan starts at the top.
    const int found = findFrom(again ? currentRow() + 1 : 0, column, text);
    if (found >= 0) {
        setCurrentRow(found);
        return;
    }
    if (again) {
        LIB_ShowMsg(QStringLiteral("I向下搜索全部完成！"));
        return;
    }
    // Only a fresh search that finds nothing reports an error, and focus returns to the text
    // field.
    LIB_ShowMsg(QStringLiteral("E无该出版社！"));
    searchField()->setFocus();
}

// A cell matches when it begins with the text.
int frmPress::findFrom(int row, int column, const QString& text) const {
    // Rows are walked in view order, and each view row is mapped to its result row through
    // resultRow(). The match is case-sensitive, and -1 means no match.
    const SelectResult& rows = model().rows();
    // A negative start row is clamped to 0.
    for (int r = std::max(row, 0); r < rowCount(); ++r) {
        if (rows.textView(model().resultRow(r), column).startsWith(text))
            return r;
    }
    return -1;
}
