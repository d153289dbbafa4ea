#include "frmComputerEdit.h"

#include "DbError.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "OperLogCodes.h"
#include "Transaction.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString NameTaken = QStringLiteral("EXT101");
// The widths of loca_comp_lst.comp_name and comp_ip.
constexpr int NameWidth = 64;
constexpr int AddressWidth = 40;

} // namespace

frmComputerEdit::frmComputerEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent)
    : ListEditor(mode, Title, std::move(key), parent), m_txtName(new QLineEdit(this)),
      m_txtIp(new QLineEdit(this)), m_cboLocation(new QComboBox(this)) {
    setObjectName(QStringLiteral("frmComputerEdit"));
    setWindowTitle(Title + (mode == Modify ? QStringLiteral("-修改") : QStringLiteral("-新增")));
    m_txtName->setObjectName(QStringLiteral("txtCompName"));
    m_txtName->setMaxLength(NameWidth);
    m_txtName->setReadOnly(mode == Modify);
    m_txtIp->setObjectName(QStringLiteral("txtCompIp"));
    m_txtIp->setMaxLength(AddressWidth);
    m_cboLocation->setObjectName(QStringLiteral("cboLocation"));
    connect(m_txtName, &QLineEdit::textChanged, this, &frmComputerEdit::normaliseName);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("计算机名称："), m_txtName);
    form->addRow(QStringLiteral("IP 地址："), m_txtIp);
    form->addRow(QStringLiteral("所属馆藏地："), m_cboLocation);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    addButtons(layout);
    resize(360, sizeHint().height());
}

bool frmComputerEdit::load() {
    return loadLocations() && (mode() != Modify || loadRow());
}

bool frmComputerEdit::loadLocations() {
    SelectResult rows;
    gstrSQL = QStringLiteral(" SELECT location,location_name FROM location_lst ORDER BY location_name");
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r)
        m_cboLocation->addItem(rows.text(r, 1), rows.text(r, 0));
    m_cboLocation->setCurrentIndex(-1);
    return true;
}

bool frmComputerEdit::loadRow() {
    SelectResult rows;
    gstrSQL = QStringLiteral("SELECT comp_name, comp_ip, location FROM loca_comp_lst WHERE comp_name = ") +
              LIB_SQLStr(key().value(0));
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    m_txtName->setText(key().value(0));
    m_txtIp->setText(rows.text(2, 1));
    m_cboLocation->setCurrentIndex(m_cboLocation->findData(rows.text(2, 2)));
    return true;
}

// The cursor stays where the operator was typing.
void frmComputerEdit::normaliseName() {
    const QString text = m_txtName->text();
    const QString normal = text.trimmed().toUpper();
    if (normal == text)
        return;
    const int cursor = m_txtName->cursorPosition();
    m_txtName->setText(normal);
    m_txtName->setCursorPosition(std::min(cursor, static_cast<int>(normal.size())));
}

bool frmComputerEdit::check() {
    if (m_txtName->text().trimmed().isEmpty()) {
        LIB_ShowMsg(QStringLiteral("E计算机名称不能为空！"));
        m_txtName->setFocus();
        return false;
    }
    if (m_cboLocation->currentIndex() < 0) {
        LIB_ShowMsg(QStringLiteral("E馆藏地不能为空！"));
        m_cboLocation->setFocus();
        return false;
    }
    return true;
}

// The message of a failed save waits for the rollback: shown inside the transaction, it would
// keep the other clients waiting on the operator. A modify is the editors' own.
void frmComputerEdit::accept() {
    if (mode() == Modify) {
        ListEditor::accept();
        return;
    }
    if (!check())
        return;
    m_nameTaken = false;
    if (LIB_DB_InTransaction([this] { return store(); }, FailureReport::Silent))
        ModalEditor::accept();
    else
        reportFailure();
}

ListEditor::StoredRow frmComputerEdit::storedRow() const {
    return {QStringLiteral("SELECT comp_name FROM loca_comp_lst WHERE comp_name = ") +
                LIB_SQLStr(key().value(0)),
            QStringLiteral("计算机 ") + key().value(0)};
}

QString frmComputerEdit::savedName() const {
    return mode() == Modify ? key().value(0) : m_txtName->text().trimmed().toUpper();
}

// The transaction was begun as a write, so no other client stores a workstation between the
// test of the name and the insert; where the engine cannot hold that, the name's key refuses the
// second insert.
bool frmComputerEdit::store() {
    const QString name = savedName();
    const bool created = mode() != Modify;
    if (created && !checkNameFree(name))
        return false;
    gstrSQL = QStringLiteral("XT_loca_comp_lst ") + LIB_SQLStr(m_cboLocation->currentData()) +
              QLatin1Char(',') + LIB_SQLStr(name) + QLatin1Char(',') + LIB_SQLStr(m_txtIp->text().trimmed());
    if (LIB_DB_CallProc(gstrSQL, 0) != 0)
        return false;
    if (created && !grantToSystemOperators(name))
        return false;
    // A log row that cannot be written never blocks the change it records.
    LIB_WriteOperLog(created ? orglog::WorkstationAdded : orglog::WorkstationChanged, {}, {}, {}, name);
    setSavedKey({name});
    return true;
}

bool frmComputerEdit::checkNameFree(const QString& name) {
    SelectResult rows;
    gstrSQL =
        QStringLiteral("SELECT comp_name FROM loca_comp_lst WHERE upper(comp_name) = ") + LIB_SQLStr(name);
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    m_nameTaken = rows.recordCount() > 0;
    return !m_nameTaken;
}

// Every operator whose business types hold 6 (a system operator) may log in at it.
bool frmComputerEdit::grantToSystemOperators(const QString& name) {
    gstrSQL = QStringLiteral("INSERT INTO user_comp_lst(wkr_no,comp_name) SELECT wkr_no, ") +
              LIB_SQLStr(name) + QStringLiteral(" FROM lib_worker WHERE instr(code1,'6')>0");
    return LIB_DB_Execute(gstrSQL, 0) == 0;
}

// A key refused while creating means another client stored the same name meanwhile.
void frmComputerEdit::reportFailure() {
    const bool takenMeanwhile = mode() != Modify && gLastErr.oraNumber == vellum::db::ora::UniqueViolated;
    if (!m_nameTaken && !takenMeanwhile) {
        LIB_DB_ShowError();
        return;
    }
    gLastErr = LastErrorRecord{};
    LIB_ShowMsg(NameTaken);
    m_txtName->setFocus();
}
