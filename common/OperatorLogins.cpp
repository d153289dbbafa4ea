/*
 * Keeps an operator's server login role in step with the operator's rows. The role name comes from
 * a server function, and the connected database engine turns the password into the server's stored
 * verifier. Both then feed one bound call to vellum_sync_operator, and a failure at either earlier
 * step returns before that call.
 */
#include "OperatorLogins.h"

#include "DbCalls.h"
#include "DbError.h"
#include "OraObjects.h"
#include "basLibCommon.h"

std::optional<QString> LIB_OperatorRole(const QString& operatorNo) {
    SelectResult rows;
    if (!dbSelect(QStringLiteral("SELECT vellum_operator_role(") + LIB_SQLStr(operatorNo) +
                      QStringLiteral(") AS login_role"),
                  rows))
        return std::nullopt;
    const std::optional<SelectRecord> found = rows.first();
    // A query that returns no row gives an empty name rather than nothing, so only a failed select
    // counts as an error here.
    return found ? found->text(u"login_role") : QString();
}

std::optional<QString> LIB_PasswordVerifier(const QString& role, const QString& password) {
    try {
        // Without a connection the same DbError path runs, so gLastErr is filled the same way as
        // for an engine failure.
        if (gOraDatabase == nullptr)
            throw vellum::db::DbError(vellum::db::ora::NotConnected,
                                      QStringLiteral("not connected to ORACLE"));
        return gOraDatabase->engine().passwordVerifier(role, password);
    } catch (const vellum::db::DbError& e) {
        gLastErr = LastErrorRecord{
            errkind::Execute, e.oraNumber(), {}, e.serverText(), QStringLiteral("LIB_PasswordVerifier"), 0};
        return std::nullopt;
    }
}

bool LIB_SyncOperatorLogin(const QString& operatorNo, const std::optional<QString>& newPassword) {
    if (!LIB_ServerEnforcesRights())
        return true;
    QVariant verifier;
    if (newPassword) {
        const std::optional<QString> role = LIB_OperatorRole(operatorNo);
        const std::optional<QString> stored = role ? LIB_PasswordVerifier(*role, *newPassword) : std::nullopt;
        if (!stored)
            return false;
        verifier = *stored;
    }
    // Without a new password the verifier stays a null QVariant and is bound as NULL; the operator
    // number and verifier both travel as bound values.
    return dbExecuteBound(QStringLiteral("SELECT vellum_sync_operator(?, ?)"), {operatorNo, verifier});
}
