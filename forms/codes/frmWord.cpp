#include "frmWord.h"

#include "LibMsg.h"
#include "OperLogCodes.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "frmWordEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

VELLUM_REGISTER_WINDOW(frmWord)

namespace {

ListDefinition wordList() {
    return {
        .title = frmWordEdit::Title,
        .help = QStringLiteral("用于在编目模块中自动生成汉语拼音。"),
        .query = {},
        .captions = {QStringLiteral("编号"), QStringLiteral("词语"), QStringLiteral("拼音")},
        .keyColumns = {frmWordEdit::Id},
        .editor = [](ModalEditor::Mode mode, const QStringList& key,
                     QWidget* parent) { return std::make_unique<frmWordEdit>(mode, key, parent); },
        .deleteStatements =
            [](const QStringList& key) {
                return QStringList{QStringLiteral(" DELETE FROM word_lst WHERE id= ") + LIB_SQLStr(key[0])};
            },
        .deleteLog = {codelog::WordDeleted, {frmWordEdit::Word}},
    };
}

} // namespace

frmWord::frmWord(QWidget* parent) : ListWindow(wordList(), parent), m_txtWord(new QLineEdit(this)) {
    m_txtWord->setObjectName(QStringLiteral("txtWord"));
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("词语："), bar));
    row->addWidget(m_txtWord, 1);
    addAboveList(bar);
    connect(m_txtWord, &QLineEdit::returnPressed, this, &frmWord::search);
    openList();
}

bool frmWord::SearchWord(const QString& strInputWord) {
    const QString text = strInputWord.trimmed();
    if (text.isEmpty()) {
        LIB_ShowMsg(QStringLiteral("ESC901"));
        m_txtWord->setFocus();
        return false;
    }
    m_txtWord->setText(text);
    // Words are stored in lower case; so is the search, which then finds the same on every engine.
    m_searched = text.toLower();
    return reload();
}

QString frmWord::listQuery() const {
    if (m_searched.isEmpty())
        return {};
    return QStringLiteral("SELECT id,zw,py FROM word_lst WHERE zw like ") +
           LIB_SQLStr(m_searched + QLatin1Char('%')) + QStringLiteral(" ORDER BY LENGTH(zw) ");
}

void frmWord::search() {
    SearchWord(m_txtWord->text());
}
