#include "LoginSession.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "OperLog.h"
#include "PasswordHash.h"
#include "Rights.h"
#include "RuntimeEnv.h"
#include "Transaction.h"
#include "basLibCommon.h"

#include <algorithm>
#include <optional>

namespace login {

namespace {

// A step that refuses gives the entry to correct and its message; nothing means the login goes on.
struct Refused {
    Focus focus;
    QString code;
};
using Refusal = std::optional<Refused>;

Refusal refused(const QString& code, Focus focus) {
    LIB_ShowMsg(code);
    return Refused{focus, code};
}

Refusal queryFailed() {
    LIB_DB_ShowError();
    return Refused{Focus::None, {}};
}

int parameterOr(int code, int fallback) {
    bool ok = false;
    const int value = LIB_GetSysPara(code).toString().trimmed().toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

// Refused logins of one operator number since its last start of the program (log row 60042, which
// carries the operator number as the session keeps it). Both halves find their rows by the log type.
int failuresInARow(const QString& operatorEntry) {
    const QString number = operatorNumber(operatorEntry.left(LogOperatorWidth));
    const QString sql =
        QStringLiteral(
            "SELECT count(*) AS failures FROM log_detl WHERE log_type = %1 AND upper(trim(wkr_no)) = %2 AND "
            "log_id > (SELECT COALESCE(max(log_id), 0) FROM log_detl WHERE log_type = %3 AND "
            "wkr_no = %2)")
            .arg(LIB_SQLStr(QLatin1String(sessionlog::LoginRefused)), LIB_SQLStr(number),
                 LIB_SQLStr(QLatin1String(sessionlog::ProgramStarted)));
    SelectResult rows;
    if (!dbSelect(sql, rows)) {
        LIB_DB_ShowError();
        return 0;
    }
    const std::optional<SelectRecord> counted = rows.first();
    return counted ? static_cast<int>(counted->number(u"failures")) : 0;
}

Refusal readOperator(const QString& literal, const QString& passwordEntry, OperatorSession& session) {
    SelectResult worker;
    if (!dbSelect(QStringLiteral("SELECT password, wkr_flag, code2,wkr_email, wkr_tele FROM LIB_WORKER "
                                 "WHERE wkr_no=") +
                      literal,
                  worker))
        return queryFailed();
    const std::optional<SelectRecord> found = worker.first();
    if (!found)
        return refused(QStringLiteral("ECM500"), Focus::OperatorNo);
    if (found->text(u"wkr_flag") == QLatin1String("0"))
        return refused(QStringLiteral("ECM501"), Focus::OperatorNo);
    const QString stored = found->text(u"password");
    if (!LIB_CheckPassword(passwordEntry, stored))
        return refused(QStringLiteral("ECM502"), Focus::Password);
    session.storedPassword = stored;
    session.loginPassword = passwordEntry;
    session.email = found->text(u"wkr_email");
    session.phone = found->text(u"wkr_tele");
    return std::nullopt;
}

// The location of the first of the operator's workstations that is this machine.
std::optional<QString> workstationLocation(const SelectResult& stations, const QString& computerName) {
    for (const SelectRecord& station : stations.records()) {
        if (station.text(u"comp_name").compare(computerName, Qt::CaseInsensitive) == 0)
            return station.text(u"location");
    }
    return std::nullopt;
}

Refusal readWorkstation(const QString& literal, OperatorSession& session) {
    SelectResult stations;
    if (!dbSelect(QStringLiteral(" SELECT loca_comp_lst.comp_name, loca_comp_lst.location FROM "
                                 "USER_COMP_LST,LOCA_COMP_LST  WHERE user_comp_lst.wkr_no=") +
                      literal + QStringLiteral(" AND user_comp_lst.comp_name=loca_comp_lst.comp_name"),
                  stations))
        return queryFailed();
    gEnv.computerName = LIB_ComputerName();
    const std::optional<QString> location = workstationLocation(stations, gEnv.computerName);
    if (!location && session.operatorNo != QLatin1String(RootOperator))
        return refused(QStringLiteral("ECM503"), Focus::OperatorNo);
    if (location)
        session.workstationLocation = *location;
    return std::nullopt;
}

Refusal readGrants(const QString& literal, OperatorSession& session) {
    if (!dbSelect(QStringLiteral(
                      "SELECT user_auth_lst.modu_code FROM user_auth_lst WHERE user_auth_lst.wkr_no = ") +
                      literal,
                  session.rightRows) ||
        !dbSelect(QStringLiteral("SELECT location FROM user_location WHERE wkr_no = ") + literal,
                  session.locationRows))
        return queryFailed();
    return std::nullopt;
}

} // namespace

QString operatorNumber(const QString& entry) {
    return entry.trimmed().toUpper();
}

int failureDelaySeconds(int failures, int limit, int firstDelaySeconds) {
    if (failures < limit || firstDelaySeconds <= 0)
        return 0;
    int delay = firstDelaySeconds;
    for (int extra = failures - limit; extra > 0 && delay < LongestFailureDelaySeconds; --extra)
        delay *= 2;
    return std::min(delay, LongestFailureDelaySeconds);
}

int nextLoginDelaySeconds(const QString& operatorEntry) {
    return failureDelaySeconds(failuresInARow(operatorEntry),
                               parameterOr(FailureLimitParameter, DefaultFailureLimit),
                               parameterOr(FailureDelayParameter, DefaultFailureDelaySeconds));
}

void recordRefusedLogin(const QString& operatorEntry, const QString& messageCode) {
    gEnv.computerName = LIB_ComputerName();
    LIB_WriteOperLogRow({QLatin1String(sessionlog::LoginRefused), operatorEntry.left(LogOperatorWidth),
                         gEnv.computerName, QString(), QString(), QString(), QString(), messageCode,
                         QString(), QString()});
}

Validation validateOperator(const QString& operatorEntry, const QString& passwordEntry) {
    Validation checked{0, Focus::None, {}, {}};
    OperatorSession& session = checked.session;
    session.operatorNo = operatorNumber(operatorEntry);
    const QString literal = LIB_SQLStr(session.operatorNo);
    // No operator has a longer number; such an entry goes no further than here.
    Refusal refusal = session.operatorNo.size() > OperatorNoWidth
                          ? refused(QStringLiteral("ECM500"), Focus::OperatorNo)
                          : readOperator(literal, passwordEntry, session);
    if (!refusal)
        refusal = readWorkstation(literal, session);
    if (!refusal)
        refusal = readGrants(literal, session);
    if (refusal)
        return {-1, refusal->focus, {}, refusal->code};
    return checked;
}

OperatorSession currentSession() {
    return {gstrOperNo,         gEnv.storedPassword,      gEnv.loginPassword, gEnv.operatorEmail,
            gEnv.operatorPhone, gEnv.workstationLocation, gEnv.rightRows,     gEnv.locationRows};
}

void applySession(const OperatorSession& session) {
    gstrOperNo = session.operatorNo;
    gEnv.storedPassword = session.storedPassword;
    gEnv.loginPassword = session.loginPassword;
    gEnv.operatorEmail = session.email;
    gEnv.operatorPhone = session.phone;
    gEnv.workstationLocation = session.workstationLocation;
    gEnv.rightRows = session.rightRows;
    gEnv.locationRows = session.locationRows;
}

short saveOperatorPassword(const QString& operatorEntry, const QString& newPassword) {
    // Kept out of gstrSQL so that a later error report never writes the hash to the log file.
    const QString update = QStringLiteral(" UPDATE lib_worker SET password=") +
                           LIB_SQLStr(LIB_HashPassword(newPassword)) + QStringLiteral(" WHERE wkr_no=") +
                           LIB_SQLStr(operatorNumber(operatorEntry));
    if (LIB_DB_InTransaction([&] { return LIB_DB_Execute(update, 0) == 0; }, FailureReport::Silent))
        return 0;
    gLastErr = LastErrorRecord{};
    return -1;
}

} // namespace login
