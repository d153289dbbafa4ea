#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace vellum::db {
class Engine;
}

// The benchmarks share the program's one session; each points it at its own SQLite file first.
void benchUseDatabase(const QString& path);
// Points the session at a database by its DSN; folder is the program folder.
void benchUseDsn(const QString& dsn, const QString& folder);
// Creates the schema (seed rows only, or with the demo data) in a new SQLite file.
void benchCreateDatabase(const QString& path, bool withDemoData = false);

// A benchmark's own database with the schema, the seed rows (and the demo rows when asked) and what
// fill adds: an SQLite file named
// after it in a temporary folder, or, on the server of an administrative DSN, a database of that name
// (dropped first and kept afterwards). benchUseDsn(dsn, folder()) points the session at it.
class BenchDatabase {
public:
    using Fill = std::function<void(vellum::db::Engine&)>;
    BenchDatabase(const QString& name, const Fill& fill, bool withDemoData = false);
    BenchDatabase(const QString& adminDsn, const QString& name, const Fill& fill, bool withDemoData = false);

    const QString& dsn() const { return m_dsn; }
    QString folder() const { return m_dir.path(); }
    // The SQLite file; empty for a database on a server.
    const QString& sqlitePath() const { return m_sqlitePath; }

private:
    QTemporaryDir m_dir;
    QString m_sqlitePath;
    QString m_dsn;
};
