#include "frmComputerEdit.h"

#include "DbCalls.h"
#include "DbError.h"
#include "LibMsg.h"
#include "OperLog.h"
#include "OperLogCodes.h"
#include "basLibCommon.h"

#include <QLineEdit>

namespace {

const QString NameTaken = QStringLiteral("EXT101");

} // namespace

frmComputerEdit::frmComputerEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent)
    : ListEditor(mode, Title, std::move(key), parent) {
    setObjectName(QStringLiteral("frmComputerEdit"));
    setCaptionOrder(CaptionOrder::TitleFirst);
    setRecord({.table = QStringLiteral("loca_comp_lst"),
               .keyColumns = {QStringLiteral("comp_name")},
               .what = QStringLiteral("计算机")},
              {{.column = QStringLiteral("comp_name"),
                .caption = QStringLiteral("计算机名称："),
                .objectName = QStringLiteral("txtCompName"),
                .required = QStringLiteral("E计算机名称不能为空！")},
               {.column = QStringLiteral("comp_ip"),
                .caption = QStringLiteral("IP 地址："),
                .objectName = QStringLiteral("txtCompIp")},
               {.column = QStringLiteral("location"),
                .caption = QStringLiteral("所属馆藏地："),
                .objectName = QStringLiteral("cboLocation"),
                .required = QStringLiteral("E馆藏地不能为空！"),
                .control = EditorField::Control::Choice,
                .choices = QStringLiteral(
                    " SELECT location,location_name FROM location_lst ORDER BY location_name")}});
    line(u"comp_name")->setReadOnly(mode == Modify);
    connect(line(u"comp_name"), &QLineEdit::textChanged, this, &frmComputerEdit::normaliseName);
    resize(360, sizeHint().height());
}

// The cursor stays where the operator was typing.
void frmComputerEdit::normaliseName() {
    QLineEdit* name = line(u"comp_name");
    const QString text = name->text();
    const QString normal = text.trimmed().toUpper();
    if (normal == text)
        return;
    const int cursor = name->cursorPosition();
    name->setText(normal);
    name->setCursorPosition(std::min(cursor, static_cast<int>(normal.size())));
}

QString frmComputerEdit::savedName() const {
    return mode() == Modify ? key().value(0) : value(u"comp_name").toUpper();
}

// The transaction was begun as a write, so no other client stores a workstation between the
// test of the name and the insert; where the engine cannot hold that, the name's key refuses the
// second insert.
bool frmComputerEdit::store() {
    m_nameTaken = false;
    const QString name = savedName();
    const bool created = mode() != Modify;
    if (created && !checkNameFree(name))
        return false;
    if (!dbCall(
            QStringLiteral("XT_loca_comp_lst ") +
            QStringList{LIB_SQLStr(value(u"location")), LIB_SQLStr(name), LIB_SQLStr(value(u"comp_ip"))}.join(
                QLatin1Char(','))))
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
    if (!dbSelect(QStringLiteral("SELECT comp_name FROM loca_comp_lst WHERE upper(comp_name) = ") +
                      LIB_SQLStr(name),
                  rows))
        return false;
    m_nameTaken = rows.first().has_value();
    return !m_nameTaken;
}

// Every operator whose business types hold 6 (a system operator) may log in at it.
bool frmComputerEdit::grantToSystemOperators(const QString& name) {
    return dbExecute(QStringLiteral("INSERT INTO user_comp_lst(wkr_no,comp_name) SELECT wkr_no, ") +
                     LIB_SQLStr(name) + QStringLiteral(" FROM lib_worker WHERE instr(code1,'6')>0"));
}

// A key refused while creating means another client stored the same name meanwhile.
void frmComputerEdit::reportFailure() {
    const bool takenMeanwhile = mode() != Modify && gLastErr.oraNumber == vellum::db::ora::UniqueViolated;
    if (!m_nameTaken && !takenMeanwhile) {
        ListEditor::reportFailure();
        return;
    }
    gLastErr = LastErrorRecord{};
    LIB_ShowMsg(NameTaken);
    line(u"comp_name")->setFocus();
}
