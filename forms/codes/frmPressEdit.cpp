#include "frmPressEdit.h"

#include "ErrorReport.h"
#include "LibMsg.h"
#include "OperLogCodes.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

struct FieldText {
    const char* caption;
    const char* objectName;
};

const FieldText Fields[frmPressEdit::FieldCount] = {
    {"出版社代码", "txtPressCode"},
    {"出版社名称", "txtPressName"},
    {"出版地", "txtAddress"},
    {"邮政编码", "txtPostcode"},
    {"电话", "txtTele"},
    {"传真", "txtFax"},
    {"FTP", "txtFtp"},
    {"网址", "txtUrl"},
    {"电子邮件", "txtEmail"},
    {"联系地址", "txtContAddress"},
    {"登记日期", "txtRegDate"},
    {"国别", "cboCountry"},
    {"地区代码", "txtAreaCode"},
    {"备注", "txtRemark"},
};

const QString ReadColumns = QStringLiteral(
    "press_code,press_name,press_address,press_postcode,press_tele,press_fax,press_ftp,url,press_email,"
    "cont_address,reg_date,country_code,area_code,remark");

} // namespace

QStringList frmPressEdit::captions() {
    QStringList out;
    for (const FieldText& field : Fields)
        out << QString::fromUtf8(field.caption);
    return out;
}

frmPressEdit::frmPressEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent)
    : ListEditor(mode, QLatin1Char(' ') + Title, std::move(key), parent), m_cboCountry(new QComboBox(this)) {
    setObjectName(QStringLiteral("frmPressEdit"));
    auto* form = new QFormLayout;
    for (int i = 0; i < FieldCount; ++i) {
        QWidget* input = m_cboCountry;
        if (i != Country) {
            m_fields[static_cast<size_t>(i)] = new QLineEdit(this);
            input = m_fields[static_cast<size_t>(i)];
        }
        input->setObjectName(QLatin1String(Fields[i].objectName));
        form->addRow(QString::fromUtf8(Fields[i].caption), input);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    addButtons(layout);
    resize(420, sizeHint().height());
}

bool frmPressEdit::load() {
    return loadCountries() && (mode() != Modify || loadRow());
}

bool frmPressEdit::loadCountries() {
    SelectResult rows;
    gstrSQL = QStringLiteral("SELECT country_code.country_code ,"
                             "       country_code.country_name "
                             "  FROM country_code "
                             " WHERE country_code.code_use_flag= ") +
              LIB_SQLStr(QStringLiteral("1"));
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r)
        m_cboCountry->addItem(rows.text(r, 0) + QLatin1Char(' ') + rows.text(r, 1), rows.text(r, 0));
    m_cboCountry->setCurrentIndex(-1);
    return true;
}

bool frmPressEdit::loadRow() {
    SelectResult rows;
    gstrSQL = QStringLiteral("SELECT ") + ReadColumns + QStringLiteral(" FROM press WHERE press_code= ") +
              LIB_SQLStr(key().value(0)) + QStringLiteral(" AND press_name=") + LIB_SQLStr(key().value(1));
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    for (int i = 0; i < FieldCount; ++i) {
        if (i == Country)
            showCountry(rows.text(2, i));
        else
            m_fields[static_cast<size_t>(i)]->setText(rows.text(2, i));
    }
    return true;
}

// A stored country no longer in use stays chosen, so that a save does not change it unasked.
void frmPressEdit::showCountry(const QString& code) {
    int index = m_cboCountry->findData(code);
    if (index < 0 && !code.isEmpty()) {
        m_cboCountry->addItem(code, code);
        index = m_cboCountry->count() - 1;
    }
    m_cboCountry->setCurrentIndex(index);
}

QString frmPressEdit::value(int which) const {
    if (which == Country)
        return m_cboCountry->currentIndex() < 0 ? QString() : m_cboCountry->currentData().toString();
    return m_fields[static_cast<size_t>(which)]->text().trimmed();
}

bool frmPressEdit::check() {
    const struct {
        int field;
        const char* message;
    } required[] = {
        {Code, "E出版社代码不能为空！"}, {Name, "E出版社名称不能为空！"}, {Country, "E国别代码不能为空"}};
    for (const auto& r : required) {
        if (value(r.field).isEmpty()) {
            LIB_ShowMsg(QString::fromUtf8(r.message));
            (r.field == Country ? static_cast<QWidget*>(m_cboCountry)
                                : m_fields[static_cast<size_t>(r.field)])
                ->setFocus();
            return false;
        }
    }
    if (mode() == Modify)
        return true;
    bool found = false;
    if (!exists(value(Code), value(Name), found)) {
        LIB_DB_ShowError();
        return false;
    }
    if (found)
        LIB_ShowMsg(QStringLiteral("ESC110"));
    return !found;
}

bool frmPressEdit::exists(const QString& code, const QString& name, bool& found) {
    SelectResult rows;
    gstrSQL = QStringLiteral(" SELECT press.press_code, "
                             "        press.press_name "
                             "   FROM press "
                             "  WHERE press.press_code= ") +
              LIB_SQLStr(code) + QStringLiteral("    AND press.press_name=") + LIB_SQLStr(name);
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    found = rows.recordCount() > 0;
    return true;
}

// Modify names the row by its old code and name after the new values.
bool frmPressEdit::store() {
    QStringList arguments;
    for (int i = 0; i < FieldCount; ++i)
        arguments << LIB_SQLStr(value(i));
    const bool modify = mode() == Modify;
    if (modify)
        arguments << LIB_SQLStr(key().value(0)) << LIB_SQLStr(key().value(1));
    gstrSQL = (modify ? QStringLiteral(" update01_press ") : QStringLiteral(" insert_press ")) +
              arguments.join(QLatin1Char(','));
    if (LIB_DB_CallProc(gstrSQL, 0) != 0)
        return false;
    // A log row that cannot be written never blocks the change it records.
    LIB_WriteOperLog(modify ? codelog::PublisherChanged : codelog::PublisherAdded, {}, {}, {}, value(Code),
                     value(Name));
    setSavedKey({value(Code), value(Name)});
    return true;
}
