#include "frmWordEdit.h"

#include "LibMsg.h"
#include "OperLogCodes.h"
#include "basLibCommon.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

frmWordEdit::frmWordEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent)
    : ListEditor(mode, Title, std::move(key), parent), m_txtWord(new QLineEdit(this)),
      m_txtPinyin(new QLineEdit(this)) {
    setObjectName(QStringLiteral("frmWordEdit"));
    m_txtWord->setObjectName(QStringLiteral("txtWord"));
    m_txtPinyin->setObjectName(QStringLiteral("txtPinyin"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("词语"), m_txtWord);
    form->addRow(QStringLiteral("拼音"), m_txtPinyin);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    addButtons(layout);
    resize(360, sizeHint().height());
}

bool frmWordEdit::load() {
    if (mode() != Modify)
        return true;
    SelectResult rows;
    gstrSQL = QStringLiteral("SELECT id,zw,py FROM word_lst WHERE id= ") + LIB_SQLStr(key().value(0));
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    m_txtWord->setText(rows.text(2, Word));
    m_txtPinyin->setText(rows.text(2, Pinyin));
    return true;
}

bool frmWordEdit::check() {
    if (!m_txtWord->text().trimmed().isEmpty())
        return true;
    LIB_ShowMsg(QStringLiteral("E词语不能为空！"));
    m_txtWord->setFocus();
    return false;
}

// The highest number plus one; 1 for an empty list.
bool frmWordEdit::nextId(QString& id) {
    SelectResult rows;
    gstrSQL = QStringLiteral("SELECT MAX(TO_NUMBER(id)) FROM word_lst");
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    id = QString::number(static_cast<qint64>(rows.number(2, 0)) + 1);
    return true;
}

bool frmWordEdit::store() {
    const QString word = m_txtWord->text().trimmed().toLower();
    const QString pinyin = m_txtPinyin->text().trimmed().toLower();
    const bool modify = mode() == Modify;
    QString id = key().value(0);
    if (modify) {
        gstrSQL = QStringLiteral("UPDATE word_lst SET zw= ") + LIB_SQLStr(word) + QStringLiteral(",py= ") +
                  LIB_SQLStr(pinyin) + QStringLiteral(" WHERE id=") + LIB_SQLStr(id);
    } else {
        if (!nextId(id))
            return false;
        gstrSQL = QStringLiteral("INSERT INTO word_lst(id,zw,py) VALUES(") + LIB_SQLStr(id) +
                  QLatin1Char(',') + LIB_SQLStr(word) + QLatin1Char(',') + LIB_SQLStr(pinyin) +
                  QLatin1Char(')');
    }
    if (LIB_DB_Execute(gstrSQL, 0) != 0)
        return false;
    // A log row that cannot be written never blocks the change it records.
    LIB_WriteOperLog(modify ? codelog::WordChanged : codelog::WordAdded, {}, {}, {}, word);
    setSavedKey({id});
    return true;
}
