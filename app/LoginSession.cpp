/*
 * Checks an operator's login and manages the session it produces, in two modes chosen by
 * LIB_ServerEnforcesRights. In one mode the program reads LIB_WORKER and checks the stored hash
 * itself. In the other it opens a separate connection as the operator's role, so that the server
 * refuses a wrong password. validateOperator runs its steps in order (number width, operator and
 * password, workstation, grants) and stops at the first refusal. Results collect in a local
 * OperatorSession that only applySession copies into gEnv and gstrOperNo. Refused logins are
 * logged and counted to work out a growing wait, and password changes follow the same two modes.
 */
#include "LoginSession.h"

#include "DbCalls.h"
#include "DbError.h"
#include "Engine.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "OperLog.h"
#include "OperatorLogins.h"
#include "OraObjects.h"
#include "PasswordHash.h"
#include "Rights.h"
#include "RuntimeEnv.h"
#include "Transaction.h"
#include "basLibCommon.h"

#include <algorithm>
#include <optional>

namespace login {

namespace {

using vellum::db::DbError;

// A step that refuses gives the entry to correct and its message; nothing means the login goes on.
struct Refused {
    Focus focus;
    QString code;
};
using Refusal = std::optional<Refused>;

// The message is shown at once; the caller gets the code to log and the entry to put the focus on.
Refusal refused(const QString& code, Focus focus) {
    LIB_ShowMsg(code);
    return Refused{focus, code};
}

// No such operator, or one whose login is disabled.
Refusal unknownOrDisabled(const std::optional<SelectRecord>& found) {
    if (!found)
        return refused(QStringLiteral("ECM500"), Focus::OperatorNo);
    // Only the flag "0" disables a login; any other value passes.
    if (found->text(u"wkr_flag") == QLatin1String("0"))
        return refused(QStringLiteral("ECM501"), Focus::OperatorNo);
    return std::nullopt;
}

Refusal queryFailed() {
    LIB_DB_ShowError();
    // The empty code is what separates a failed query from a refusal in Validation.refusal.
    return Refused{Focus::None, {}};
}

int parameterOr(int code, int fallback) {
    bool ok = false;
    const int value = LIB_GetSysPara(code).toString().trimmed().toInt(&ok);
    // A non-numeric or negative parameter falls back: "abc" gives the default, while 0 is
    // accepted.
    return ok && value >= 0 ? value : fallback;
}

// Refused logins of one operator number since its last start of the program (log row 60042, which
// carries the operator number as the session keeps it). Both halves find their rows by the log type.
int failuresInARow(const QString& operatorEntry) {
    // The entry is cut to the log column's width before it is normalised, the same cut
    // recordRefusedLogin applies when it writes the row.
    const QString number = operatorNumber(operatorEntry.left(LogOperatorWidth));
    const QString sql =
        QStringLiteral(
            "SELECT count(*) AS failures FROM log_detl WHERE log_type = %1 AND upper(trim(wkr_no)) = %2 AND "
            "log_id > (SELECT COALESCE(max(log_id), 0) FROM log_detl WHERE log_type = %3 AND "
            "wkr_no = %2)")
            .arg(LIB_SQLStr(QLatin1String(sessionlog::LoginRefused)), LIB_SQLStr(number),
                 LIB_SQLStr(QLatin1String(sessionlog::ProgramStarted)));
    SelectResult rows;
    // A failed count is shown and treated as no failures, so no delay follows.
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
    if (Refusal refusal = unknownOrDisabled(found))
        return refusal;
    const QString stored = found->text(u"password");
    // A wrong password puts the focus on the password entry.
    if (!LIB_CheckPassword(passwordEntry, stored))
        return refused(QStringLiteral("ECM502"), Focus::Password);
    // The session is filled only after the password matches; the database login stays the
    // configured one from gEnv.
    session.storedPassword = stored;
    session.loginPassword = passwordEntry;
    session.email = found->text(u"wkr_email");
    session.phone = found->text(u"wkr_tele");
    session.dbUser = gEnv.dbUser;
    session.dbPassword = gEnv.dbPassword;
    return std::nullopt;
}

// A connection of its own as the operator's role, so that the server checks the password.
std::unique_ptr<vellum::db::Engine> connectAsOperator(const QString& role, const QString& password) {
    return vellum::db::openEngine(gEnv.dbName, role, password, gEnv.folders[folder::Program], false,
                                  gEnv.sessionSettings);
}

void recordFailure(const DbError& error, const char* procedure) {
    gLastErr = LastErrorRecord{errkind::Select,    error.oraNumber(),        {},
                               error.serverText(), QLatin1String(procedure), 0};
}

// The operator's own row, as the server shows it to the operator alone.
Refusal readOwnRow(vellum::db::Engine& own, OperatorSession& session) {
    // Columns are read by position: 0 email, 1 phone, 2 must_change.
    const vellum::db::ResultSet row =
        own.query(QStringLiteral("SELECT wkr_email, wkr_tele, must_change FROM vellum_own_operator()"));
    // A missing own row is refused like an unknown operator.
    if (row.rowCount == 0)
        return refused(QStringLiteral("ECM500"), Focus::OperatorNo);
    session.email = row.at(0, 0).toString();
    session.phone = row.at(0, 1).toString();
    // Only the value 1 sets the one-time-password flag.
    session.mustChangePassword = row.at(0, 2).toInt() == 1;
    return std::nullopt;
}

// Where the server enforces the rights, the password hash stays out of reach: the server itself refuses
// a wrong password.
Refusal readOperatorOnServer(const QString& literal, const QString& passwordEntry, OperatorSession& session) {
    SelectResult worker;
    if (!dbSelect(QStringLiteral("SELECT wkr_flag FROM lib_worker WHERE wkr_no=") + literal, worker))
        return queryFailed();
    const std::optional<SelectRecord> found = worker.first();
    if (Refusal refusal = unknownOrDisabled(found))
        return refusal;
    const std::optional<QString> role = LIB_OperatorRole(session.operatorNo);
    if (!role)
        return queryFailed();
    try {
        // The unique_ptr closes this connection when the try block ends, so it lives only while
        // the own row is read.
        const std::unique_ptr<vellum::db::Engine> own = connectAsOperator(*role, passwordEntry);
        if (Refusal refusal = readOwnRow(*own, session))
            return refusal;
    } catch (const DbError& e) {
        // A denied logon means a wrong password; any other server error is recorded in gLastErr
        // under the procedure name and shown as a failed query.
        if (e.oraNumber() == vellum::db::ora::LogonDenied)
            return refused(QStringLiteral("ECM502"), Focus::Password);
        recordFailure(e, "validateOperator");
        return queryFailed();
    }
    // storedPassword stays empty in this mode, and the database login becomes the role with the
    // typed password, so applySession will connect anew.
    session.loginPassword = passwordEntry;
    session.dbUser = *role;
    session.dbPassword = passwordEntry;
    return std::nullopt;
}

// The location of the first of the operator's workstations that is this machine.
std::optional<QString> workstationLocation(const SelectResult& stations, const QString& computerName) {
    for (const SelectRecord& station : stations.records()) {
        // The comparison ignores case, and the first matching workstation wins.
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
    // Sets gEnv.computerName even if validation is refused later.
    gEnv.computerName = LIB_ComputerName();
    const std::optional<QString> location = workstationLocation(stations, gEnv.computerName);
    // RootOperator may log in from any machine and then has no workstation location.
    if (!location && session.operatorNo != QLatin1String(RootOperator))
        return refused(QStringLiteral("ECM503"), Focus::OperatorNo);
    if (location)
        session.workstationLocation = *location;
    return std::nullopt;
}

Refusal readGrants(const QString& literal, OperatorSession& session) {
    // Both queries write straight into the session; the locations are read only if the rights
    // query succeeded.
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
    // For example, " ab12 " becomes "AB12".
    return entry.trimmed().toUpper();
}

int failureDelaySeconds(int failures, int limit, int firstDelaySeconds) {
    if (failures < limit || firstDelaySeconds <= 0)
        return 0;
    int delay = firstDelaySeconds;
    // With limit 5 and a first delay of 1: 4 failures give 0, 5 give 1, 6 give 2 and 8 give 8. 12
    // failures double to 64, which is capped at 60. The loop stops doubling once the cap is
    // reached, so a large failure count cannot overflow.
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
    // Refreshed here because a refused login can be logged before validateOperator has set the
    // computer name.
    gEnv.computerName = LIB_ComputerName();
    const QString typed = operatorEntry.left(LogOperatorWidth);
    if (!LIB_ServerEnforcesRights()) {
        // Written directly only in the mode where the program checks passwords itself; the message
        // code goes in the eighth field.
        LIB_WriteOperLogRow({QLatin1String(sessionlog::LoginRefused), typed, gEnv.computerName, QString(),
                             QString(), QString(), QString(), messageCode, QString(), QString()});
        return;
    }
    // The guest may not write the log; the server writes this one row for it.
    if (!dbExecuteBound(QStringLiteral("SELECT vellum_refused_login(?, ?, ?)"),
                        {typed, gEnv.computerName, messageCode}))
        LIB_DB_ShowError();
}

Validation validateOperator(const QString& operatorEntry, const QString& passwordEntry) {
    // Result 0 marks success.
    Validation checked{0, Focus::None, {}, {}};
    OperatorSession& session = checked.session;
    session.operatorNo = operatorNumber(operatorEntry);
    // The number is quoted once and the same literal is reused by every query step.
    const QString literal = LIB_SQLStr(session.operatorNo);
    // No operator has a longer number; such an entry goes no further than here.
    Refusal refusal = session.operatorNo.size() > OperatorNoWidth
                          ? refused(QStringLiteral("ECM500"), Focus::OperatorNo)
                      : LIB_ServerEnforcesRights() ? readOperatorOnServer(literal, passwordEntry, session)
                                                   : readOperator(literal, passwordEntry, session);
    // Each step runs only if every earlier one passed.
    if (!refusal)
        refusal = readWorkstation(literal, session);
    if (!refusal)
        refusal = readGrants(literal, session);
    if (refusal)
        return {-1, refusal->focus, {}, refusal->code};
    return checked;
}

OperatorSession currentSession() {
    // gEnv does not hold the one-time-password flag, so it is always false here.
    return {gstrOperNo,
            gEnv.storedPassword,
            gEnv.loginPassword,
            gEnv.operatorEmail,
            gEnv.operatorPhone,
            gEnv.workstationLocation,
            gEnv.rightRows,
            gEnv.locationRows,
            gEnv.dbUser,
            gEnv.dbPassword,
            false};
}

bool applySession(const OperatorSession& session) {
    // Compared before gEnv is overwritten; otherwise the change could not be detected.
    const bool otherLogin = session.dbUser != gEnv.dbUser || session.dbPassword != gEnv.dbPassword;
    gstrOperNo = session.operatorNo;
    gEnv.storedPassword = session.storedPassword;
    gEnv.loginPassword = session.loginPassword;
    gEnv.operatorEmail = session.email;
    gEnv.operatorPhone = session.phone;
    gEnv.workstationLocation = session.workstationLocation;
    gEnv.rightRows = session.rightRows;
    gEnv.locationRows = session.locationRows;
    gEnv.dbUser = session.dbUser;
    gEnv.dbPassword = session.dbPassword;
    // Connects anew only when the database login changed; LIB_DB_Connect returning 0 counts as
    // success.
    return !otherLogin || LIB_DB_Connect() == 0;
}

namespace {

// The operator's own change through a connection as the operator: the server stores the hash and gives
// the role the new password's verifier.
bool saveOwnPasswordOnServer(const QString& number, const QString& currentPassword,
                             const QString& newPassword) {
    const std::optional<QString> role = LIB_OperatorRole(number);
    if (!role)
        return false;
    try {
        const std::unique_ptr<vellum::db::Engine> own = connectAsOperator(*role, currentPassword);
        // The verifier is computed before the transaction begins, so it is not part of the
        // rollback.
        const QString verifier = own->passwordVerifier(*role, newPassword);
        own->begin();
        try {
            own->query(QStringLiteral("SELECT vellum_set_own_password(?, ?)"),
                       {LIB_HashPassword(newPassword), verifier});
            own->commit();
        } catch (const DbError&) {
            // Rolls back and rethrows to the outer handler, which records the error and returns
            // false.
            own->rollback();
            throw;
        }
    } catch (const DbError& e) {
        recordFailure(e, "saveOperatorPassword");
        return false;
    }
    return true;
}

} // namespace

short saveOperatorPassword(const QString& operatorEntry, const QString& currentPassword,
                           const QString& newPassword) {
    const QString number = operatorNumber(operatorEntry);
    if (LIB_ServerEnforcesRights()) {
        if (saveOwnPasswordOnServer(number, currentPassword, newPassword))
            return 0;
        // The recorded error is cleared, so the failure leaves no error record behind.
        gLastErr = LastErrorRecord{};
        return -1;
    }
    // Kept out of gstrSQL so that a later error report never writes the hash to the log file.
    const QString update = QStringLiteral(" UPDATE lib_worker SET password=") +
                           LIB_SQLStr(LIB_HashPassword(newPassword)) + QStringLiteral(" WHERE wkr_no=") +
                           LIB_SQLStr(number);
    // The update runs in one transaction with a silent failure report.
    if (LIB_DB_InTransaction([&] { return LIB_DB_Execute(update, 0) == 0; }, FailureReport::Silent))
        return 0;
    gLastErr = LastErrorRecord{};
    return -1;
}

} // namespace login
