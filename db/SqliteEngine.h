#pragma once

#include "Engine.h"
#include "SessionSettings.h"

#include <QSqlDatabase>
#include <list>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace vellum::db {

// The embedded engine: the file is opened through Qt's QSQLITE driver and its sqlite3 handle is
// then driven directly, with a cache of prepared statements, so that reading large results costs
// little more than the engine itself.
class SqliteEngine final : public Engine {
public:
    // Opens an existing database file; a missing file is an error, never a new empty database.
    // Nothing is written to a file that does not hold this system's schema.
    explicit SqliteEngine(const QString& path, bool create = false, const SessionSettings& settings = {});
    ~SqliteEngine() override;

    Dialect dialect() const override { return Dialect::SQLite; }
    ResultSet query(const QString& sql, const QVariantList& binds = {}) override;
    qint64 execute(const QString& sql, const QVariantList& binds = {}) override;

    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    void savepoint(const QString& name) override;
    void releaseSavepoint(const QString& name) override;
    void rollbackToSavepoint(const QString& name) override;

    bool tableExists(const QString& table) override;
    QStringList tableNames() override;
    QString serverVersion() override;
    std::map<QString, int> textWidths(const QString& table) override;
    QString passwordVerifier(const QString&, const QString&) override { return {}; }

    sqlite3* handle() const { return m_db; }

private:
    sqlite3_stmt* prepare(const QString& sql);
    void bindAll(sqlite3_stmt* stmt, const QVariantList& binds);
    [[noreturn]] void fail(const QString& sql, int code, sqlite3_stmt* stmt = nullptr,
                           const QVariantList& binds = {});
    // Runs a statement on its own, outside the cache; true when it went through.
    bool runOnce(const QString& sql, const QVariantList& binds);
    void step(sqlite3_stmt* stmt, const QString& sql, const QVariantList& binds);
    void configure();
    bool holdsOurSchema();

    QString m_connectionName;
    QSqlDatabase m_qtDb;
    sqlite3* m_db = nullptr;

    // Small LRU of prepared statements keyed by their text.
    struct CachedStatement {
        sqlite3_stmt* stmt;
        std::list<std::string>::iterator age;
    };
    std::unordered_map<std::string, CachedStatement> m_cache;
    std::list<std::string> m_ages;
};

} // namespace vellum::db
