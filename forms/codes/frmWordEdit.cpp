/*
 * Edit dialog for one `word_lst` row with two required fields. `store` lower-cases both values,
 * then either updates the row by its id or, for a new word, takes the next number and inserts. It
 * then logs the word and saves the id as the key. The row is named only by its id.
 */
#include "frmWordEdit.h"

#include "DbCalls.h"
#include "OperLog.h"
#include "OperLogCodes.h"
#include "basLibCommon.h"

frmWordEdit::frmWordEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent)
    : ListEditor(mode, Title, std::move(key), parent) {
    setObjectName(QStringLiteral("frmWordEdit"));
    setRecord({.table = QStringLiteral("word_lst"), .keyColumns = {QStringLiteral("id")}},
              {{.column = QStringLiteral("zw"),
                .caption = QStringLiteral("词语"),
                .objectName = QStringLiteral("txtWord"),
                .required = QStringLiteral("E词语不能为空！")},
               {.column = QStringLiteral("py"),
                .caption = QStringLiteral("拼音"),
                .objectName = QStringLiteral("txtPinyin"),
                .required = QStringLiteral("E拼音不能为空！")}});
    resize(360, sizeHint().height());
}

bool frmWordEdit::store() {
    // Lower-casing here matches the lower-cased search in the word list, so a stored word is
    // always found by its own text.
    const QString word = value(u"zw").toLower();
    const QString pinyin = value(u"py").toLower();
    const bool modify = mode() == Modify;
    // Empty for a new word, whose id is set below.
    QString id = key().value(0);
    if (modify) {
        if (!dbExecute(QStringLiteral("UPDATE word_lst SET zw= ") + LIB_SQLStr(word) +
                       QStringLiteral(",py= ") + LIB_SQLStr(pinyin) + QStringLiteral(" WHERE id=") +
                       LIB_SQLStr(id)))
            return false;
    } else {
        // The highest number plus one; 1 for an empty list.
        SelectResult rows;
        // `TO_NUMBER` compares ids as numbers: with ids "9" and "10" the highest is 10 and the new
        // id is "11", where a text maximum would give "9".
        if (!dbSelect(QStringLiteral("SELECT MAX(TO_NUMBER(id)) AS highest FROM word_lst"), rows))
            return false;
        id = QString::number(static_cast<qint64>(rows.first()->number(u"highest")) + 1);
        if (!dbExecute(QStringLiteral("INSERT INTO word_lst(id,zw,py) VALUES(") + LIB_SQLStr(id) +
                       QLatin1Char(',') + LIB_SQLStr(word) + QLatin1Char(',') + LIB_SQLStr(pinyin) +
                       QLatin1Char(')')))
            return false;
    }
    // A log row that cannot be written never blocks the change it records.
    LIB_WriteOperLog(modify ? codelog::WordChanged : codelog::WordAdded, {}, {}, {}, word);
    // The new id for an insert or the unchanged one for a modify, so the list can select the saved
    // row.
    setSavedKey({id});
    return true;
}
