#pragma once

#include "DbError.h"

#include <QString>

struct sqlite3;

namespace vellum::db {

// SQLite names only tables and columns when a key is violated; this finds the constraint's name
// in the schema so that errors read as they do on a server.
DbError sqliteConstraintError(sqlite3* db, const QString& statement, const QString& message,
                              int extendedCode);

} // namespace vellum::db
