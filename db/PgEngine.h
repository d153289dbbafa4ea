#pragma once

#include "DbError.h"
#include "Engine.h"
#include "SessionSettings.h"
#include "StatementWatchdog.h"

#include <QSqlDatabase>
#include <memory>

namespace vellum::db {

struct Dsn;

// The server engine for several workstations, through Qt's QPSQL driver.
class PgEngine final : public Engine {
public:
    PgEngine(const Dsn& dsn, const QString& user, const QString& password,
             const SessionSettings& settings = {});
    ~PgEngine() override;

    Dialect dialect() const override { return Dialect::PostgreSQL; }
    ResultSet query(const QString& sql, const QVariantList& binds = {}) override;
    qint64 execute(const QString& sql, const QVariantList& binds = {}) override;

    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_inTransaction; }
    void savepoint(const QString& name) override;
    void releaseSavepoint(const QString& name) override;
    void rollbackToSavepoint(const QString& name) override;

    bool tableExists(const QString& table) override;
    QStringList tableNames() override;
    QString serverVersion() override;
    std::map<QString, int> textWidths(const QString& table) override;
    QString passwordVerifier(const QString& role, const QString& password) override;

private:
    class Query;
    void run(Query& q, const QString& sql, const QVariantList& binds);
    void runGuarded(Query& q, const QString& sql, const QVariantList& binds);
    void runUnderSavepoint(Query& q, const QString& sql, const QVariantList& binds);
    // The server names the limit of a value too long, not its column: the column is found from the
    // statement and the table's widths; the error as it was when that is not certain.
    DbError namingTooLongColumn(const DbError& error, const QString& sql);
    ResultSet readRows(Query& q);
    void pinSessionSettings(const SessionSettings& settings);
    [[noreturn]] void fail(const Query& q);
    // Throws the lost connection once the watchdog has cut it.
    void failIfCut(const QString& nativeText);

    QString m_connectionName;
    QSqlDatabase m_db;
    bool m_inTransaction = false;
    bool m_lost = false;
    int m_savepointDepth = 0;
    std::unique_ptr<StatementWatchdog> m_watchdog;
};

} // namespace vellum::db
