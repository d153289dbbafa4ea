/*
 * Turns client calls into engine work. A session splits "user/password", opens an engine through
 * openEngine and owns the one OraDatabase. The database translates statements into the engine's
 * SQL, sends anonymous blocks to the registered procedures, and wraps each public call in guarded,
 * so LastServerErrText holds the server text of the latest failure. Output parameters named in a
 * block are read from Parameters before each procedure call and written back to it afterwards.
 */
#include "OraObjects.h"

#include "AnonymousBlock.h"
#include "Dsn.h"
#include "PgEngine.h"
#include "SelectLabels.h"
#include "SqliteEngine.h"

namespace vellum::db {

// Values come from the first row only, or are null when there are no rows, and a bad index throws
// std::out_of_range. The returned field keeps a reference to this dynaset's FieldInfo, so it must
// not outlive the dynaset, Close or takeRows.
OraField OraDynaset::Fields(int i) const {
    const FieldInfo& info = m_rows.fields.at(static_cast<size_t>(i));
    return OraField(info, m_rows.rowCount > 0 ? m_rows.at(0, i) : QVariant());
}

void OraParameters::Add(const QString& name, const QVariant& initial, bool output, int serverType) {
    // Names are stored upper-case, so "Id" and "ID" are one parameter, and adding an existing name
    // replaces its value and flags.
    m_items.insert(name.toUpper(), OraParameter{initial, serverType, output});
}

OraParameter* OraParameters::item(const QString& name) {
    const auto it = m_items.find(name.toUpper());
    // The pointer goes into the hash, so a later Add or Remove may leave it dangling.
    return it == m_items.end() ? nullptr : &*it;
}

OraDatabase::OraDatabase(std::unique_ptr<Engine> engine, const ProcedureRegistry& procedures)
    : m_engine(std::move(engine)), m_procedures(procedures), m_translator(m_engine->dialect()) {}

template <typename Work> auto OraDatabase::guarded(Work&& work) {
    // Cleared first, so a call that succeeds leaves the text empty.
    m_lastServerErrText.clear();
    try {
        return work();
    } catch (const DbError& e) {
        m_lastServerErrText = e.serverText();
        throw;
    }
}

std::unique_ptr<OraDynaset> OraDatabase::CreateDynaset(const QString& sql, int) {
    return guarded([&] {
        // The options argument is ignored, and the labels are worked out from the untranslated
        // text the caller gave.
        ResultSet rows = m_engine->query(m_translator.translate(sql));
        labelExpressions(rows, sql);
        return std::make_unique<OraDynaset>(std::move(rows));
    });
}

qint64 OraDatabase::ExecuteSQL(const QString& sql) {
    return guarded([&]() -> qint64 {
        // Blocks are recognised on the caller's text and never pass through the translator.
        if (isAnonymousBlock(sql))
            return runBlock(sql);
        return m_engine->execute(m_translator.translate(sql));
    });
}

qint64 OraDatabase::ExecuteBound(const QString& sql, const QVariantList& binds) {
    return guarded([&] { return m_engine->execute(sql, binds); });
}

// A block is atomic as on a server: inside the caller's transaction it runs under a savepoint,
// outside one it commits on its own.
qint64 OraDatabase::runBlock(const QString& sql) {
    QString why;
    const auto calls = parseAnonymousBlock(sql, &why);
    if (!calls)
        throw DbError(ora::PlsqlError, QStringLiteral("PLS-00103: %1").arg(why));
    const bool ownTransaction = !m_engine->inTransaction();
    const QString savepoint = QStringLiteral("vellum_block");
    if (ownTransaction)
        m_engine->begin();
    else
        m_engine->savepoint(savepoint);
    try {
        runCalls(*calls);
    } catch (const DbError&) {
        if (ownTransaction) {
            m_engine->rollback();
        } else {
            m_engine->rollbackToSavepoint(savepoint);
            // The release after the rollback keeps the engine's savepoint count in step with the
            // one savepoint opened above.
            m_engine->releaseSavepoint(savepoint);
        }
        throw;
    }
    if (ownTransaction)
        m_engine->commit();
    else
        m_engine->releaseSavepoint(savepoint);
    // A block always reports 0 rows affected.
    return 0;
}

void OraDatabase::runCalls(const std::vector<ProcCall>& calls) {
    for (const ProcCall& call : calls) {
        std::vector<QVariant> arguments;
        arguments.reserve(call.arguments.size());
        for (const ProcArgument& a : call.arguments) {
            // An argument that names a bind must find it in Parameters; its current value then
            // replaces the literal one.
            const OraParameter* bound = a.outputBind.isEmpty() ? nullptr : m_parameters.item(a.outputBind);
            if (!a.outputBind.isEmpty() && bound == nullptr)
                throw DbError(ora::NotAllVariablesBound,
                              QStringLiteral("not all variables bound (:%1)").arg(a.outputBind));
            arguments.push_back(bound != nullptr ? bound->value : a.value);
        }
        ProcContext context(*m_engine, std::move(arguments));
        m_procedures.call(call.name, context);
        for (size_t i = 0; i < call.arguments.size(); ++i) {
            // Outputs are taken by argument position, and only binds flagged as output get them,
            // so an input-only bind keeps its value.
            if (OraParameter* bound = m_parameters.item(call.arguments[i].outputBind); bound && bound->output)
                bound->value = context.outputs()[i];
        }
    }
}

OraDatabase* OraSession::OpenDatabase(const QString& dsn, const QString& connect, int,
                                      const QString& programFolder, const SessionSettings& settings) {
    // The split is at the first slash, so "app/pa/ss" gives user "app" and password "pa/ss"; with
    // no slash the password is empty.
    const qsizetype slash = connect.indexOf(QLatin1Char('/'));
    const QString user = slash < 0 ? connect : connect.left(slash);
    const QString password = slash < 0 ? QString() : connect.mid(slash + 1);
    // A second call replaces the database and its engine, so any pointer returned earlier no
    // longer points to a live object.
    m_database = std::make_unique<OraDatabase>(
        openEngine(dsn, user, password, programFolder, false, settings), m_procedures);
    return m_database.get();
}

void OraSession::BeginTrans() {
    // These need OpenDatabase to have succeeded first, since m_database is null until then.
    m_database->engine().begin();
}
void OraSession::CommitTrans() {
    m_database->engine().commit();
}
void OraSession::Rollback() {
    m_database->engine().rollback();
}

std::unique_ptr<Engine> openEngine(const QString& dsnText, const QString& user, const QString& password,
                                   const QString& programFolder, bool create,
                                   const SessionSettings& settings) {
    // Only a SQLite DSN can use create; any other kind that parses becomes a PostgreSQL engine
    // with the given login.
    const auto dsn = Dsn::parse(dsnText, programFolder);
    if (!dsn)
        throw DbError(ora::UnknownService,
                      QStringLiteral("TNS:could not resolve the connect identifier specified (DSN \"%1\")")
                          .arg(dsnText));
    if (dsn->kind == Dsn::Kind::SQLite)
        return std::make_unique<SqliteEngine>(dsn->path, create, settings);
    return std::make_unique<PgEngine>(*dsn, user, password, settings);
}

} // namespace vellum::db
