#pragma once

#include "SchemaVersion.h"

#include <QString>

namespace vellum::db {
class Engine;
class ProcedureRegistry;
} // namespace vellum::db

namespace vellum::schema {

// Raised when the schema cannot be installed; the text is meant for the operator.
class InstallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int SchemaVersion = db::SchemaVersion;

struct InstallOptions {
    QString versionText;      // becomes system parameter 99
    QString rootPasswordHash; // ROOT's stored password
    bool withDemoData = false;
    QString demoPasswordHash; // the demo operators' stored password
    QString computerName;     // a demo workstation carries this machine's name
};

enum class InstallOutcome { Created, Upgraded, AlreadyCurrent };

// The oldest schema version that installSchema brings up to this one.
inline constexpr int FirstUpgradableVersion = 3;

// Whether the database already holds this program's schema, of this version or of one it upgrades
// (true), or nothing at all (false). Anything else is refused with InstallError; nothing is written.
bool holdsOurSchema(db::Engine& engine);

// Creates tables, support objects, seed rows (and demo rows) in one transaction; an older schema gets
// the changes of each later version instead, in one transaction. An existing schema of this version is
// left as it is; a database holding anything else is refused unchanged.
InstallOutcome installSchema(db::Engine& engine, const InstallOptions& options);

// Every stored procedure of the schema.
const db::ProcedureRegistry& procedures();

// The text of one embedded schema file (tables.sql, seed.sql, demo.sql, ...).
QString schemaFile(const QString& name);

// The scripts that make the tables of this version, one after the other: tables.sql and each later
// version's changes.
QString tableScripts();

} // namespace vellum::schema
