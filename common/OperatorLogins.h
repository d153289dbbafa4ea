#pragma once

#include <QString>
#include <optional>

// Where the server enforces the operators' rights (LIB_ServerEnforcesRights), each operator logs in as
// a server role of their own, which the server keeps in step with the operator's rows.

// The login role of an operator as the server names it; nothing when it cannot be read, the error
// recorded.
std::optional<QString> LIB_OperatorRole(const QString& operatorNo);

// The server's stored form of a password for a login role; nothing when it cannot be made, the error
// recorded.
std::optional<QString> LIB_PasswordVerifier(const QString& role, const QString& password);

// Brings the operator's login role in step with its rows changed in the running transaction: created,
// its memberships the rights granted, able to log in only while the operator is enabled, dropped with
// the operator. A new password replaces the role's, none keeps it; only its verifier travels, as a
// bound value. Nothing to do where the server does not enforce rights. False with the error recorded,
// for the caller to roll the whole change back.
bool LIB_SyncOperatorLogin(const QString& operatorNo, const std::optional<QString>& newPassword);
