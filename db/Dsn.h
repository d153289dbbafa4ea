#pragma once

#include <QString>
#include <optional>

namespace vellum::db {

// Where a DSN of vellum.ini points:
//   sqlite:PATH                      (relative paths from the program folder)
//   postgresql://[USER@]HOST[:PORT]/DBNAME
//   postgresql://[USER@]/DBNAME?host=/socket/dir&port=5432
struct Dsn {
    enum class Kind { SQLite, PostgreSQL };
    Kind kind = Kind::SQLite;
    QString path; // SQLite: absolute file path
    QString host; // PostgreSQL: host name or socket folder
    int port = 5432;
    QString database;
    QString user; // from the DSN; vellum.ini's UID wins when given

    static std::optional<Dsn> parse(const QString& text, const QString& programFolder);
};

} // namespace vellum::db
