#include "frmCampusEdit.h"

#include "ErrorReport.h"
#include "LibMsg.h"
#include "OperLogCodes.h"
#include "Transaction.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString NotUsed = QStringLiteral("<不使用>");

void positionOn(QComboBox* list, const QString& code) {
    const int index = list->findData(code);
    list->setCurrentIndex(index >= 0 ? index : list->count() - 1);
}

} // namespace

frmCampusEdit::frmCampusEdit(ModalEditor::Mode mode, const QString& campusCode, QWidget* parent)
    : ModalEditor(mode, QStringLiteral("校区管理"), campusCode, parent), m_code(new QLineEdit(this)),
      m_name(new QLineEdit(this)), m_remark(new QLineEdit(this)), m_take(new QComboBox(this)),
      m_entrustedTake(new QComboBox(this)) {
    m_code->setObjectName(QStringLiteral("txtCampusCode"));
    m_name->setObjectName(QStringLiteral("txtCampusName"));
    m_remark->setObjectName(QStringLiteral("txtCampusRemark"));
    m_take->setObjectName(QStringLiteral("cboTakeLocation"));
    m_entrustedTake->setObjectName(QStringLiteral("cboReleTakeLoca"));
    // A new campus gets the proposed free code; a stored code is the row's key.
    m_code->setReadOnly(true);
    m_code->setMaxLength(2);
    m_name->setMaxLength(50);
    m_remark->setMaxLength(200);
    m_code->setText(campusCode);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("校区代码："), m_code);
    form->addRow(QStringLiteral("校区名称："), m_name);
    form->addRow(QStringLiteral("校区说明："), m_remark);
    form->addRow(QStringLiteral("预约取书地："), m_take);
    form->addRow(QStringLiteral("委托取书地："), m_entrustedTake);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(420, sizeHint().height());
    m_loaded = load();
}

bool frmCampusEdit::load() {
    fillLocationLists(currentKey());
    if (mode() != Modify)
        return true;
    SelectResult row;
    gstrSQL = QStringLiteral("SELECT campus_code,campus_name,campus_remark,take_location,rele_take_loca FROM "
                             "campus WHERE campus_code = ") +
              LIB_SQLStr(currentKey());
    if (LIB_DB_Select(gstrSQL, row) != 0) {
        LIB_DB_ShowError();
        return false;
    }
    m_name->setText(row.text(2, 1));
    m_remark->setText(row.text(2, 2));
    positionOn(m_take, row.text(2, 3));
    positionOn(m_entrustedTake, row.text(2, 4));
    return true;
}

void frmCampusEdit::fillLocationLists(const QString& campusCode) {
    SelectResult rows;
    gstrSQL = QStringLiteral("SELECT location_lst.location, location_lst.location_name, "
                             "location_lst.location_property FROM location_lst WHERE "
                             "location_lst.location_property = ") +
              LIB_SQLStr(campusCode) + QStringLiteral(" ORDER BY location_lst.location_name");
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        LIB_DB_ShowError();
    for (QComboBox* list : {m_take, m_entrustedTake}) {
        for (qsizetype r = 2; r < rows.recordCount() + 2; ++r)
            list->addItem(rows.text(r, 1), rows.text(r, 0));
        list->addItem(NotUsed, QString());
        list->setCurrentIndex(list->count() - 1);
    }
}

QString frmCampusEdit::chosenLocation(const QComboBox* list) const {
    return list->currentData().toString();
}

bool frmCampusEdit::save() {
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        LIB_ShowMsg(QStringLiteral("E校区名称不能为空！"));
        m_name->setFocus();
        return false;
    }
    bool duplicate = false;
    const bool saved = LIB_DB_InTransaction(
        [&] { return mode() == Modify ? updateCampus(name) : insertCampus(name, duplicate); },
        FailureReport::Silent);
    if (saved)
        return true;
    if (duplicate)
        LIB_ShowMsg(QStringLiteral("E校区代码已经存在！"));
    else
        LIB_DB_ShowError();
    return false;
}

bool frmCampusEdit::insertCampus(const QString& name, bool& duplicate) {
    const QString code = m_code->text().trimmed();
    SelectResult existing;
    gstrSQL = QStringLiteral("SELECT campus_code FROM campus WHERE campus_code = ") + LIB_SQLStr(code);
    if (LIB_DB_Select(gstrSQL, existing) != 0)
        return false;
    if (existing.recordCount() > 0) {
        duplicate = true;
        return false;
    }
    gstrSQL = QStringLiteral("INSERT INTO campus(campus_code,campus_name,campus_remark,take_location,"
                             "rele_take_loca) VALUES (") +
              LIB_SQLStr(code) + QLatin1Char(',') + LIB_SQLStr(name) + QLatin1Char(',') +
              LIB_SQLStr(m_remark->text().trimmed()) + QLatin1Char(',') + LIB_SQLStr(chosenLocation(m_take)) +
              QLatin1Char(',') + LIB_SQLStr(chosenLocation(m_entrustedTake)) + QLatin1Char(')');
    if (LIB_DB_Execute(gstrSQL, 0) != 0)
        return false;
    LIB_WriteOperLog(orglog::CampusAdded, {}, {}, {}, code, name);
    return true;
}

// The campus name is copied into its locations, in the same transaction.
bool frmCampusEdit::updateCampus(const QString& name) {
    const QString code = currentKey();
    gstrSQL = QStringLiteral("UPDATE campus SET campus_name = ") + LIB_SQLStr(name) +
              QStringLiteral(", campus_remark = ") + LIB_SQLStr(m_remark->text().trimmed()) +
              QStringLiteral(" ,take_location=") + LIB_SQLStr(chosenLocation(m_take)) +
              QStringLiteral(" ,rele_take_loca=") + LIB_SQLStr(chosenLocation(m_entrustedTake)) +
              QStringLiteral(" WHERE campus_code = ") + LIB_SQLStr(code);
    if (LIB_DB_Execute(gstrSQL, 0) != 0)
        return false;
    gstrSQL = QStringLiteral("UPDATE location_lst SET location_dept = ") + LIB_SQLStr(name) +
              QStringLiteral(" WHERE location_property = ") + LIB_SQLStr(code);
    if (LIB_DB_Execute(gstrSQL, 0) != 0)
        return false;
    LIB_WriteOperLog(orglog::CampusChanged, {}, {}, {}, code, name);
    return true;
}
