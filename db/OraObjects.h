#pragma once

#include "AnonymousBlock.h"
#include "Engine.h"
#include "ProcedureRegistry.h"
#include "SessionSettings.h"
#include "SqlTranslator.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <utility>

namespace vellum::db {

// The session objects the client's routines are written against: a session that opens a database
// and owns its transaction, a database that runs statements and anonymous blocks, dynasets over
// query results, and bound parameters. Methods throw DbError; LastServerErrText keeps its text.

class OraField {
public:
    OraField(const FieldInfo& info, QVariant value) : m_info(info), m_value(std::move(value)) {}
    const QString& Name() const { return m_info.name; }
    int Type() const { return m_info.type; }
    int Size() const { return m_info.size; }
    const QVariant& value() const { return m_value; }

private:
    const FieldInfo& m_info;
    QVariant m_value;
};

class OraDynaset {
public:
    explicit OraDynaset(ResultSet rows) : m_rows(std::move(rows)) {}

    qsizetype RecordCount() const { return m_rows.rowCount; }
    int FieldCount() const { return static_cast<int>(m_rows.fields.size()); }
    OraField Fields(int i) const; // of the first row
    void Close() { m_rows = {}; }

    const ResultSet& rows() const { return m_rows; }
    // Hands the rows over; the dynaset is closed afterwards.
    ResultSet takeRows() { return std::exchange(m_rows, ResultSet{}); }

private:
    ResultSet m_rows;
};

struct OraParameter {
    QVariant value;
    int serverType = 1;
    bool output = false;
};

class OraParameters {
public:
    void Add(const QString& name, const QVariant& initial, bool output, int serverType = 1);
    void Remove(const QString& name) { m_items.remove(name.toUpper()); }
    OraParameter* item(const QString& name);
    bool contains(const QString& name) const { return m_items.contains(name.toUpper()); }

private:
    QHash<QString, OraParameter> m_items;
};

class OraDatabase {
public:
    OraDatabase(std::unique_ptr<Engine> engine, const ProcedureRegistry& procedures);

    std::unique_ptr<OraDynaset> CreateDynaset(const QString& sql, int options = 0);
    // A statement, or an anonymous block of procedure calls; returns the rows affected.
    qint64 ExecuteSQL(const QString& sql);
    qint64 DbExecuteSQL(const QString& sql) { return ExecuteSQL(sql); }
    // One statement in the engine's own SQL with "?" placeholders: not translated, and prepared once
    // per text by an engine that keeps its prepared statements.
    qint64 ExecuteBound(const QString& sql, const QVariantList& binds);
    const QString& LastServerErrText() const { return m_lastServerErrText; }
    OraParameters& Parameters() { return m_parameters; }

    Engine& engine() { return *m_engine; }
    Dialect dialect() const { return m_engine->dialect(); }
    QString translate(const QString& sql) { return m_translator.translate(sql); }

private:
    template <typename Work> auto guarded(Work&& work);
    qint64 runBlock(const QString& sql);
    void runCalls(const std::vector<ProcCall>& calls);

    std::unique_ptr<Engine> m_engine;
    const ProcedureRegistry& m_procedures;
    SqlTranslator m_translator;
    OraParameters m_parameters;
    QString m_lastServerErrText;
};

class OraSession {
public:
    explicit OraSession(const ProcedureRegistry& procedures) : m_procedures(procedures) {}

    // dsn: see Dsn; connect: "user/password"; the program folder anchors relative SQLite paths.
    OraDatabase* OpenDatabase(const QString& dsn, const QString& connect, int options,
                              const QString& programFolder, const SessionSettings& settings = {});
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    OraDatabase* database() const { return m_database.get(); }

private:
    const ProcedureRegistry& m_procedures;
    std::unique_ptr<OraDatabase> m_database;
};

// Opens an engine for a DSN of vellum.ini; create allows a new SQLite file (installer only).
std::unique_ptr<Engine> openEngine(const QString& dsn, const QString& user, const QString& password,
                                   const QString& programFolder, bool create = false,
                                   const SessionSettings& settings = {});

} // namespace vellum::db
