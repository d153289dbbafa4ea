#include "frmClassEdit.h"

#include "CodeCache.h"
#include "ValueKind.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A pick list of a code-cache entry: "code name", the code as the item's data.
void fillFromCache(QComboBox* combo, int entry) {
    const SelectResult& rows = gCodeCache[static_cast<size_t>(entry)];
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r)
        combo->addItem(rows.text(r, 0) + QLatin1Char(' ') + rows.text(r, 1), rows.text(r, 0));
}

} // namespace

frmClassEdit::frmClassEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent)
    : ListEditor(mode, Title, std::move(key), parent), m_cboDocType(new QComboBox(this)),
      m_cboScheme(new QComboBox(this)), m_txtClassNo(new QLineEdit(this)), m_txtPrefix(new QLineEdit(this)),
      m_txtMaxSerial(new QLineEdit(this)) {
    setObjectName(QStringLiteral("frmClassEdit"));
    m_cboDocType->setObjectName(QStringLiteral("cboDocType"));
    m_cboScheme->setObjectName(QStringLiteral("cboClsId"));
    m_txtClassNo->setObjectName(QStringLiteral("txtClsNo"));
    m_txtPrefix->setObjectName(QStringLiteral("txtPrefix"));
    m_txtMaxSerial->setObjectName(QStringLiteral("txtMaxSerial"));
    fillFromCache(m_cboDocType, cache::DocType);
    fillFromCache(m_cboScheme, cache::Classification);
    m_txtClassNo->setMaxLength(50);
    m_txtPrefix->setMaxLength(20);
    m_txtMaxSerial->setMaxLength(8);
    m_txtMaxSerial->setValidator(validatorFor({.kind = ValueKind::Integer}, m_txtMaxSerial));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("文献类型"), m_cboDocType);
    form->addRow(QStringLiteral("分类法"), m_cboScheme);
    form->addRow(QStringLiteral("分类号"), m_txtClassNo);
    form->addRow(QStringLiteral("前缀"), m_txtPrefix);
    form->addRow(QStringLiteral("最大种次号"), m_txtMaxSerial);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    addButtons(layout);
    m_ok = findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    const bool keyEditable = this->mode() != Modify;
    m_cboDocType->setEnabled(keyEditable);
    m_cboScheme->setEnabled(keyEditable);
    m_txtClassNo->setEnabled(keyEditable);
    connect(m_txtClassNo, &QLineEdit::editingFinished, this,
            [this] { m_txtClassNo->setText(m_txtClassNo->text().toUpper()); });
    for (QLineEdit* field : {m_txtClassNo, m_txtMaxSerial})
        connect(field, &QLineEdit::textChanged, this, &frmClassEdit::updateOk);
    updateOk();
    resize(360, sizeHint().height());
}

bool frmClassEdit::load() {
    if (mode() != Modify)
        return true;
    SelectResult rows;
    gstrSQL =
        QStringLiteral("SELECT doc_type_code,cls_id,cls_no,class_prefix,max_serial FROM max_class_serial "
                       " WHERE doc_type_code=") +
        LIB_SQLStr(key().value(DocType)) + QStringLiteral(" AND cls_id=") + LIB_SQLStr(key().value(Scheme)) +
        QStringLiteral(" AND cls_no=") + LIB_SQLStr(key().value(ClassNo));
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    m_cboDocType->setCurrentIndex(m_cboDocType->findData(rows.text(2, DocType)));
    m_cboScheme->setCurrentIndex(m_cboScheme->findData(rows.text(2, Scheme)));
    m_txtClassNo->setText(rows.text(2, ClassNo));
    m_txtPrefix->setText(rows.text(2, Prefix));
    m_txtMaxSerial->setText(rows.text(2, MaxSerial));
    return true;
}

void frmClassEdit::updateOk() {
    m_ok->setEnabled(!m_txtClassNo->text().trimmed().isEmpty() &&
                     !m_txtMaxSerial->text().trimmed().isEmpty());
}

bool frmClassEdit::check() {
    return m_ok->isEnabled() && m_cboDocType->currentIndex() >= 0 && m_cboScheme->currentIndex() >= 0;
}

bool frmClassEdit::store() {
    const QStringList row = {m_cboDocType->currentData().toString(), m_cboScheme->currentData().toString(),
                             m_txtClassNo->text().trimmed().toUpper(), m_txtPrefix->text().trimmed(),
                             m_txtMaxSerial->text().trimmed()};
    QStringList arguments;
    for (const QString& value : row)
        arguments << LIB_SQLStr(value);
    // The update names the row by the key it was opened with.
    if (mode() == Modify) {
        for (const QString& value : key())
            arguments << LIB_SQLStr(value);
    }
    gstrSQL = (mode() == Modify ? QStringLiteral("UPDATE01_max_class_serial ")
                                : QStringLiteral("INSERT_max_class_serial ")) +
              arguments.join(QLatin1Char(','));
    if (LIB_DB_CallProc(gstrSQL, 0) != 0)
        return false;
    setSavedKey(row.mid(DocType, ClassNo + 1));
    return true;
}
