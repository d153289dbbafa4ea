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
};

struct Validation {
    short result = -1;
    Focus focus = Focus::None;
    OperatorSession session;
};

// The operator number as every query uses it: trimmed and upper-cased.
QString operatorNumber(const QString& entry);

// Checks the operator, the password and this workstation and reads the rights and locations. A refusal
// shows its message; the session itself stays as it is until applySession.
Validation validateOperator(const QString& operatorEntry, const QString& passwordEntry);

OperatorSession currentSession();
void applySession(const OperatorSession& session);

// Stores the hash of the new password in one transaction; a failure is rolled back without a word.
// Returns 0 or -1.
short saveOperatorPassword(const QString& operatorEntry, const QString& newPassword);

} // namespace login
