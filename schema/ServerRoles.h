#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vellum::db {
class Engine;
}

namespace vellum::schema {

// What a group role may do with one table.
enum class TableAccess {
    Read,   // SELECT, of the listed columns only when columns is not empty
    Update, // SELECT, UPDATE: rows of another area that a change here carries along
    Write,  // SELECT, INSERT, UPDATE, DELETE
    Append, // INSERT only: the operation log
};

struct TableGrant {
    QString table;
    TableAccess access;
    QStringList columns;
};

// The grants of one function right ("6001" ... "6009").
struct RightGrants {
    QString right;
    std::vector<TableGrant> grants;
};

// What start-up reads before and right after login; every right's role is a member of it.
const std::vector<TableGrant>& publicGrants();

// What each function right's windows and their procedures read and change.
const std::vector<RightGrants>& rightGrants();

// Roles are shared by every database of a server: their names start with the database's name, shortened
// (with a hash of the whole name, to stay unique) when the name would pass the server's 63-byte limit.
QString serverRolePrefix(const QString& database);
// Reads what start-up and the login window need; every other role of the database is a member.
QString publicRoleName(const QString& database);
QString rightRoleName(const QString& database, const QString& right);
// Owns the tables and the functions that keep operators' roles; never used by the client.
QString ownerRoleName(const QString& database);
// The client's login before an operator logs in (vellum.ini's UID): a member of the public role only.
QString guestRoleName(const QString& database);
// What every operator may do whatever their rights: write the operation log, change their own password.
QString operatorBaseRoleName(const QString& database);
// The functions without a right of their own (the maintenance tools, the log windows): ROOT's alone.
QString maintenanceRoleName(const QString& database);
// The login role of one operator (the number trimmed and upper-cased, as the client keeps it).
QString operatorRoleName(const QString& database, const QString& operatorNumber);

// An identifier quoted for the server, quotes inside doubled.
QString quotedIdentifier(const QString& name);

// What securing a database gave out, for the administrator to hand on once.
struct SecuredServer {
    QString guestRole;
    QString guestPassword; // empty when the guest already existed and keeps its password
    struct FirstPassword {
        QString operatorNumber;
        QString operatorName;
        QString password; // to be changed at the first login
    };
    std::vector<FirstPassword> firstPasswords; // operators who had no role before
};

// Turns the connected PostgreSQL database into one whose server enforces the function rights: the owner,
// public, guest, operator, maintenance and right roles with exactly the declared privileges, the tables
// and functions owned by the owner, and a login role for every operator, in step with its rights.
// Operators who get a role here get a one-time password. Runs in one transaction; running it again
// keeps every password and changes nothing else that is already in force. Throws on failure, with
// nothing changed.
SecuredServer secureServer(db::Engine& engine);

} // namespace vellum::schema
