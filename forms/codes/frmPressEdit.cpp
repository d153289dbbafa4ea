/*
 * Builds the publisher edit dialog from one field table, which fixes the column order, captions,
 * control names and required messages. `captions()`, `columns()` and `setRecord` all read
 * `fields()`, so a field added there changes the list headings, the form and the procedure
 * arguments together. `check` adds a duplicate test for new rows on top of the base checks.
 * `store` passes every field value, in field order, to an insert or update procedure, then logs
 * the change and records the key under which the row is now found.
 */
#include "frmPressEdit.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "OperLog.h"
#include "OperLogCodes.h"
#include "basLibCommon.h"

namespace {

// Captions and required messages are read as UTF-8 and column and object names as Latin-1, so
// column and object names must stay ASCII.
EditorField text(const char* column, const char* caption, const char* name, const char* required = "") {
    return {.column = QLatin1String(column),
            .caption = QString::fromUtf8(caption),
            .objectName = QLatin1String(name),
            .required = QString::fromUtf8(required)};
}

// In the order of the list's columns and of the procedures' arguments.
std::vector<EditorField> fields() {
    // A choice field whose query returns the code as the value and "code name" as the text,
    // limited to countries whose `code_use_flag` is 1.
    EditorField country = text("country_code", "国别", "cboCountry", "E国别代码不能为空");
    country.control = EditorField::Control::Choice;
    country.choices = QStringLiteral("SELECT country_code.country_code ,"
                                     "       country_code.country_code || ' ' || country_code.country_name "
                                     "  FROM country_code "
                                     " WHERE country_code.code_use_flag= ") +
                      LIB_SQLStr(QStringLiteral("1"));
    // A registration date is a real calendar date, as the other dates of the system are written.
    EditorField registered = text("reg_date", "登记日期", "txtRegDate");
    // Only the rule's kind is set, so the field keeps the other defaults of the text field built
    // above.
    registered.rule = {.kind = ValueKind::Date};
    // Fourteen fields in all: code and name come first, matching the `Code` and `Name` columns and
    // the key. The registration date and the country are the 11th and 12th fields, so moving
    // either shifts every later procedure argument.
    return {text("press_code", "出版社代码", "txtPressCode", "E出版社代码不能为空！"),
            text("press_name", "出版社名称", "txtPressName", "E出版社名称不能为空！"),
            text("press_address", "出版地", "txtAddress"),
            text("press_postcode", "邮政编码", "txtPostcode"),
            text("press_tele", "电话", "txtTele"),
            text("press_fax", "传真", "txtFax"),
            text("press_ftp", "FTP", "txtFtp"),
            text("url", "网址", "txtUrl"),
            text("press_email", "电子邮件", "txtEmail"),
            text("cont_address", "联系地址", "txtContAddress"),
            registered,
            country,
            text("area_code", "地区代码", "txtAreaCode"),
            text("remark", "备注", "txtRemark")};
}

// Rebuilt from `fields()` on each call, and used only to build the argument list in `store`.
QStringList columns() {
    QStringList out;
    for (const EditorField& field : fields())
        out << field.column;
    return out;
}

} // namespace

// Same source and order as `columns()`, so heading N always labels the value of column N.
QStringList frmPressEdit::captions() {
    QStringList out;
    for (const EditorField& field : fields())
        out << field.caption;
    return out;
}

// The key columns are both code and name, so a row is named by the pair, as the key passed in is.
frmPressEdit::frmPressEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent)
    : ListEditor(mode, QLatin1Char(' ') + Title, std::move(key), parent) {
    setObjectName(QStringLiteral("frmPressEdit"));
    setRecord({.table = QStringLiteral("press"),
               .keyColumns = {QStringLiteral("press_code"), QStringLiteral("press_name")}},
              fields());
    // The width is fixed at 420; the height follows the layout's size hint, so it grows with the
    // number of fields.
    resize(420, sizeHint().height());
}

// Runs the base checks first and stops at their first failure. Only a new row gets the duplicate
// test.
bool frmPressEdit::check() {
    if (!ListEditor::check())
        return false;
    if (mode() == Modify)
        return true;
    SelectResult rows;
    if (!dbSelect(QStringLiteral(" SELECT press.press_code, "
                                 "        press.press_name "
                                 "   FROM press "
                                 "  WHERE press.press_code= ") +
                      LIB_SQLStr(value(u"press_code")) + QStringLiteral("    AND press.press_name=") +
                      LIB_SQLStr(value(u"press_name")),
                  rows)) {
        // A failed query shows the database error and refuses the save rather than letting a
        // possible duplicate through.
        LIB_DB_ShowError();
        return false;
    }
    // Any matching row counts as taken. Only the pair matters: code "7-01" with a new name passes,
    // even if "7-01" exists under another name.
    const bool taken = rows.first().has_value();
    if (taken)
        LIB_ShowMsg(QStringLiteral("ESC110"));
    return !taken;
}

// Modify names the row by its old code and name after the new values.
bool frmPressEdit::store() {
    // One argument per field, in field order. A modify appends the old code and name from `key()`
    // as the 15th and 16th arguments; a missing key entry gives an empty string.
    QStringList arguments = quoted(columns());
    const bool modify = mode() == Modify;
    if (modify)
        arguments << LIB_SQLStr(key().value(0)) << LIB_SQLStr(key().value(1));
    // A failed procedure returns before logging and before the saved key changes, so nothing
    // records a change that did not happen.
    if (!dbCall((modify ? QStringLiteral(" update01_press ") : QStringLiteral(" insert_press ")) +
                arguments.join(QLatin1Char(','))))
        return false;
    // A log row that cannot be written never blocks the change it records.
    LIB_WriteOperLog(modify ? codelog::PublisherChanged : codelog::PublisherAdded, {}, {}, {},
                     value(u"press_code"), value(u"press_name"));
    // The saved key holds the new code and name, so a modify that renamed the publisher is found
    // again under its new pair.
    setSavedKey({value(u"press_code"), value(u"press_name")});
    return true;
}
