#pragma once

#include <QString>
#include <functional>

namespace vellum::db {
class Engine;
}

// The benchmarks share the program's one session; each points it at its own SQLite file first.
void benchUseDatabase(const QString& path);
// Points the session at a database by its DSN; folder is the program folder.
void benchUseDsn(const QString& dsn, const QString& folder);
// Creates the schema (seed rows only) in a new SQLite file.
void benchCreateDatabase(const QString& path);

// Points the session at a benchmark's own database, made and filled by install the first time: an
// SQLite file "name.db" in a temporary folder, or the database name on the server whose administrative
// database VELLUM_BENCH_PG_DSN names (dropped and made anew, then kept). Returns the program folder,
// or an empty text when server is asked for and VELLUM_BENCH_PG_DSN is not set.
QString benchUseOwnDatabase(bool server, const QString& name,
                            const std::function<void(vellum::db::Engine&)>& install);
