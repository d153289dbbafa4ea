/*
 * Edits one max_class_serial row through a ListEditor dialog: document type, scheme, class number,
 * prefix and highest serial number. The constructor fills the two choices from the code cache,
 * locks the key fields when modifying and keeps the OK button in step with the class number and
 * the serial number. check adds the required choices to the base check. store calls the insert or
 * update procedure, then records the stored key so that the caller can find the row again.
 */
#include "frmClassEdit.h"

#include "CodeCache.h"
#include "DbCalls.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A stored serial number is NUMERIC(8): the schema gives no text width for it.
constexpr int MaxSerialDigits = 8;
// The key order matches the row built in store and the key frmClsMan passes in: document type,
// scheme, class number.
const QStringList KeyColumns = {QStringLiteral("doc_type_code"), QStringLiteral("cls_id"),
                                QStringLiteral("cls_no")};

// A pick list of a code-cache entry: "code name", the code as the item's data.
void fillFromCache(QComboBox* combo, int entry) {
    // Each cached record gives its code in column 0 and its name in column 1.
    const SelectResult& rows = gCodeCache[static_cast<size_t>(entry)];
    for (const auto& code : rows.records())
        combo->addItem(code.text(0) + QLatin1Char(' ') + code.text(1), code.text(0));
}

EditorField field(const char* column, const char* caption, const char* name,
                  EditorField::Control control = EditorField::Control::Line) {
    return {.column = QLatin1String(column),
            .caption = QString::fromUtf8(caption),
            .objectName = QLatin1String(name),
            .control = control};
}

// The serial field gets an integer rule, which ListEditor::check applies. The other fields are
// plain text or choices.
std::vector<EditorField> fields() {
    EditorField serial = field("max_serial", "最大种次号", "txtMaxSerial");
    serial.rule = {ValueKind::Integer};
    return {field("doc_type_code", "文献类型", "cboDocType", EditorField::Control::Choice),
            field("cls_id", "分类法", "cboClsId", EditorField::Control::Choice),
            field("cls_no", "分类号", "txtClsNo"), field("class_prefix", "前缀", "txtPrefix"), serial};
}

} // namespace

frmClassEdit::frmClassEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent)
    : ListEditor(mode, Title, std::move(key), parent) {
    setObjectName(QStringLiteral("frmClassEdit"));
    setRecord({.table = QStringLiteral("max_class_serial"), .keyColumns = KeyColumns}, fields());
    // The OK button of the editor's button box, which updateOk enables and disables.
    m_ok = findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    fillFromCache(choice(u"doc_type_code"), cache::DocType);
    fillFromCache(choice(u"cls_id"), cache::Classification);
    QLineEdit* classNo = line(u"cls_no");
    line(u"max_serial")->setMaxLength(MaxSerialDigits);
    // When modifying, the key controls are disabled so the row's identity stays as it was opened.
    const bool keyEditable = this->mode() != Modify;
    for (const QString& column : KeyColumns)
        control(column)->setEnabled(keyEditable);
    // Upper-cases the class number when editing ends. store upper-cases it again whether or not
    // this ran.
    connect(classNo, &QLineEdit::editingFinished, this,
            [classNo] { classNo->setText(classNo->text().toUpper()); });
    // Only the two text fields drive OK; the choices are tested in check instead.
    for (QLineEdit* edit : {classNo, line(u"max_serial")})
        connect(edit, &QLineEdit::textChanged, this, &frmClassEdit::updateOk);
    updateOk();
    resize(360, sizeHint().height());
}

void frmClassEdit::updateOk() {
    m_ok->setEnabled(!value(u"cls_no").isEmpty() && !value(u"max_serial").isEmpty());
}

bool frmClassEdit::check() {
    // Accepts only if the base rules pass, OK is enabled and both choices hold a code.
    return ListEditor::check() && m_ok->isEnabled() && !value(u"doc_type_code").isEmpty() &&
           !value(u"cls_id").isEmpty();
}

bool frmClassEdit::store() {
    const QStringList row = {value(u"doc_type_code"), value(u"cls_id"), value(u"cls_no").toUpper()};
    QStringList arguments;
    for (const QString& part : row)
        arguments << LIB_SQLStr(part);
    // After the three key values come class_prefix and max_serial, passed through quoted.
    arguments << quoted({"class_prefix", "max_serial"});
    // The update names the row by the key it was opened with.
    if (mode() == Modify) {
        // The opening key comes last, so an update receives the new key, the two values, then the
        // old key.
        for (const QString& part : key())
            arguments << LIB_SQLStr(part);
    }
    if (!dbCall((mode() == Modify ? QStringLiteral("UPDATE01_max_class_serial ")
                                  : QStringLiteral("INSERT_max_class_serial ")) +
                arguments.join(QLatin1Char(','))))
        return false;
    // The saved key is the upper-cased row, which frmClsMan compares with keyOf to reselect the
    // row.
    setSavedKey(row);
    return true;
}
