#pragma once

#include <QString>

// The benchmarks share the program's one session; each points it at its own SQLite file first.
void benchUseDatabase(const QString& path);
// Creates the schema (seed rows only) in a new SQLite file.
void benchCreateDatabase(const QString& path);
