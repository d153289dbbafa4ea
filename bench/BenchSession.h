#pragma once

#include <QString>

// The benchmarks share the program's one session; each points it at its own SQLite file first.
void benchUseDatabase(const QString& path);
// Points the session at a database by its DSN; folder is the program folder.
void benchUseDsn(const QString& dsn, const QString& folder);
// Creates the schema (seed rows only, or with the demo data) in a new SQLite file.
void benchCreateDatabase(const QString& path, bool withDemoData = false);
