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
QString publicRoleName(const QString& database);
QString rightRoleName(const QString& database, const QString& right);

// An identifier quoted for the server, quotes inside doubled.
QString quotedIdentifier(const QString& name);

// Creates the group roles of the connected PostgreSQL database and makes their table privileges exactly
// the declared ones, in one transaction; running it again changes nothing. Throws on failure, with
// nothing changed.
void applyServerRoles(db::Engine& engine);

} // namespace vellum::schema
