#pragma once

#include "ResultSet.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <map>

namespace vellum::db {

enum class Dialect { SQLite, PostgreSQL };

// One connection to one database in the engine's own SQL. Every failure throws DbError in Oracle's
// wording. Binds are positional "?" placeholders.
class Engine {
public:
    virtual ~Engine() = default;
    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    virtual Dialect dialect() const = 0;
    virtual ResultSet query(const QString& sql, const QVariantList& binds = {}) = 0;
    virtual qint64 execute(const QString& sql, const QVariantList& binds = {}) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    virtual void savepoint(const QString& name) = 0;
    virtual void releaseSavepoint(const QString& name) = 0;
    virtual void rollbackToSavepoint(const QString& name) = 0;

    virtual bool tableExists(const QString& table) = 0;
    // The tables and views of the schema the connection works in.
    virtual QStringList tableNames() = 0;
    virtual QString serverVersion() = 0;
    // The widths in characters of a table's text columns that declare one, by lower-case column name.
    virtual std::map<QString, int> textWidths(const QString& table) = 0;
    // The server's own stored form of a login role's password (PostgreSQL: a SCRAM-SHA-256 verifier,
    // made on this side), so that a plain password never travels in a statement. Empty where the
    // engine has no logins.
    virtual QString passwordVerifier(const QString& role, const QString& password) = 0;
};

} // namespace vellum::db
