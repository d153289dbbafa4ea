#pragma once

#include "SelectResult.h"

#include <QString>

// The operator checks of the login window, kept apart from the widgets.
namespace login {

// Where the operator must correct the input after a refusal.
enum class Focus { None, OperatorNo, Password };

// What a login puts into the run-time environment.
struct OperatorSession {
    QString operatorNo;
    QString storedPassword;
    QString loginPassword;
    QString email;
    QString phone;
    QString workstationLocation;
    SelectResult rightRows;
    SelectResult locationRows;
    // The database login the session runs as: vellum.ini's, or the operator's own role where the server
    // enforces the rights.
    QString dbUser;
    QString dbPassword;
    // The server gave a one-time password, which must be changed before the first login.
    bool mustChangePassword = false;
};

struct Validation {
    short result = -1;
    Focus focus = Focus::None;
    OperatorSession session;
    QString refusal; // the message code of a refusal; empty when a query failed
};

// The width of an operator number (LIB_WORKER.wkr_no); a longer entry names no operator.
inline constexpr qsizetype OperatorNoWidth = 4;
// The width of the log's operator column.
inline constexpr qsizetype LogOperatorWidth = 10;
// System parameters: refused logins in a row before the delay starts, and its first length in seconds.
inline constexpr int FailureLimitParameter = 55;
inline constexpr int FailureDelayParameter = 56;
inline constexpr int DefaultFailureLimit = 5;
inline constexpr int DefaultFailureDelaySeconds = 1;
inline constexpr int LongestFailureDelaySeconds = 60;

// The operator number as every query uses it: trimmed and upper-cased.
QString operatorNumber(const QString& entry);

// Seconds to wait before the next attempt after failures refused logins in a row: nothing up to the
// limit, then the first delay, doubling with each further failure up to LongestFailureDelaySeconds.
int failureDelaySeconds(int failures, int limit, int firstDelaySeconds);
// The delay the next login of an operator number has to wait, from the log and the system parameters.
int nextLoginDelaySeconds(const QString& operatorEntry);
// Logs a refused login: the operator number as typed (cut to the log's column), this computer and the
// message that refused it.
void recordRefusedLogin(const QString& operatorEntry, const QString& messageCode);

// Checks the operator, the password and this workstation and reads the rights and locations. Where the
// server enforces the rights, the server checks the password: a connection of its own is opened as the
// operator's role and closed again. A refusal shows its message; the session itself stays as it is until
// applySession.
Validation validateOperator(const QString& operatorEntry, const QString& passwordEntry);

OperatorSession currentSession();
// Makes the session the operator's; a session that logs in as another database user connects anew.
// False, with the error recorded, when that connection fails.
bool applySession(const OperatorSession& session);

// Stores the hash of the new password in one transaction; where the server enforces the rights it runs
// as the operator (logged in with the current password) and gives the operator's role the new password
// as well. A failure is rolled back without a word. Returns 0 or -1.
short saveOperatorPassword(const QString& operatorEntry, const QString& currentPassword,
                           const QString& newPassword);

} // namespace login
