#pragma once

#include "DbError.h"

#include <QString>
#include <functional>

struct sqlite3;

namespace vellum::db {

// SQLite names only tables and columns when a key is violated; this finds the constraint's name
// in the schema so that errors read as they do on a server. rerun runs the failed statement once
// more, with its bound values, and tells whether it went through.
DbError sqliteConstraintError(sqlite3* db, const QString& statement, const QString& message, int extendedCode,
                              const std::function<bool()>& rerun);

} // namespace vellum::db
