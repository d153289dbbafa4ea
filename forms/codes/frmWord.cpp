/*
 * Registers the word list window with New, Modify, Delete and Search commands, and builds it from
 * `wordList()`. The definition has no fixed query, so the rows come from `listQuery`, which stays
 * empty until a search stores a text. The search bar's `search()` and the by-name call
 * `SearchWord` take the same path: set the field, store the lower-cased text, reload.
 */
#include "frmWord.h"

#include "ListSearchBar.h"
#include "OperLogCodes.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "frmWordEdit.h"

#include <QLineEdit>

VELLUM_REGISTER_WINDOW(frmWord, New, Modify, Delete, Search)

namespace {

ListDefinition wordList() {
    return {
        .title = frmWordEdit::Title,
        .help = QStringLiteral("用于在编目模块中自动生成汉语拼音。"),
        .query = {},
        .captions = {QStringLiteral("编号"), QStringLiteral("词语"), QStringLiteral("拼音")},
        .keyColumns = {frmWordEdit::Id},
        .editor = [](ListWindow& window, ModalEditor::Mode mode,
                     const QStringList& key) { return std::make_unique<frmWordEdit>(mode, key, &window); },
        .deleteStatements =
            [](const QStringList& key) {
                // Deletes by id alone, `key[0]` being the `Id` column; the delete log records the
                // `Word` column.
                return QStringList{QStringLiteral(" DELETE FROM word_lst WHERE id= ") + LIB_SQLStr(key[0])};
            },
        .deleteLog = {codelog::WordDeleted, {frmWordEdit::Word}},
    };
}

} // namespace

frmWord::frmWord(QWidget* parent)
    : ListWindow(wordList(), parent),
      m_search(addSearchBar(QStringLiteral("词语："), QStringLiteral("txtWord"))) {}

QLineEdit* frmWord::searchField() const {
    return m_search->field();
}

bool frmWord::SearchWord(const QString& strInputWord) {
    const QString text = m_search->searchText(strInputWord);
    // An empty result changes nothing: `m_searched` keeps the previous search and the list is not
    // reloaded.
    if (text.isEmpty())
        return false;
    // Writing the text back keeps the field in step with what was searched when the call comes by
    // name.
    searchField()->setText(text);
    // Words are stored in lower case; so is the search, which then finds the same on every engine.
    m_searched = text.toLower();
    return reload();
}

QString frmWord::listQuery() const {
    if (m_searched.isEmpty())
        return {};
    // A prefix match on `zw`, shortest first: searching "中" lists "中" before "中国".
    return QStringLiteral("SELECT id,zw,py FROM word_lst WHERE zw like ") + LIB_SQLLikePrefix(m_searched) +
           QStringLiteral(" ORDER BY LENGTH(zw) ");
}

void frmWord::search() {
    SearchWord(searchField()->text());
}
