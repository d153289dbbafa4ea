/*
 * Runs statements on PostgreSQL through Qt's QPSQL driver and gives every failure Oracle's number
 * and wording. Each statement passes through run under a StatementWatchdog watch. Inside a
 * transaction, runGuarded and runUnderSavepoint put it under its own savepoint, so a failure does
 * not abort the caller's transaction. Errors go through fail, which reports a watchdog cut first
 * and otherwise maps the SQLSTATE in translate. m_lost, once set, turns later errors into "not
 * connected". m_inTransaction and m_savepointDepth, kept by begin, commit, rollback and the
 * savepoint methods, decide whether a statement savepoint is needed.
 */
#include "PgEngine.h"

#include "DbError.h"
#include "Dsn.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <libpq-fe.h>

namespace vellum::db {

namespace {

// The server's own statement timeout answers first; the watchdog waits this much longer before it
// takes the silence for a server that cannot answer.
constexpr std::chrono::seconds WatchdogGrace{2};

// Each engine registers its own Qt connection name, and the atomic counter keeps names unique
// across threads: "vellum-pg-0", "vellum-pg-1", and so on.
QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("vellum-pg-%1").arg(counter.fetchAndAddRelaxed(1));
}

int typeOf(const QSqlField& field) {
    // Maps the driver's value type to the layer's field type codes; anything unlisted, numeric
    // text included, reports as Text.
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
        return fieldtype::Integer;
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return fieldtype::Long;
    case QMetaType::Double:
    case QMetaType::Float:
        return fieldtype::Double;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return fieldtype::Date;
    case QMetaType::QByteArray:
        return fieldtype::Binary;
    default:
        return fieldtype::Text;
    }
}

QString quotedName(const QString& text) {
    // Returns the first double-quoted text, so for 'violates unique constraint "items_pkey"' it
    // gives items_pkey, or an empty string if nothing is quoted.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    const auto m = quoted.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The server's detail of a taken key: "Key (a, b)=(1, 2) already exists."
QStringList keyColumns(const QString& text) {
    // For the detail above this gives ["a", "b"], with quotes and spaces stripped; with no match
    // the list is empty.
    static const QRegularExpression detail(QStringLiteral(R"re(Key \(([^)]*)\)=)re"));
    QStringList columns;
    for (const QString& column : detail.match(text).captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        columns << column.trimmed().remove(QLatin1Char('"'));
    return columns;
}

// The table an INSERT or UPDATE writes; empty for other statements.
QString targetTable(const QString& sql) {
    // For 'UPDATE "Items" SET ...' this gives "items"; the capture stops at the first non-word
    // character.
    static const QRegularExpression target(QStringLiteral(R"re(^\s*(?:insert\s+into|update)\s+"?(\w+))re"),
                                           QRegularExpression::CaseInsensitiveOption);
    return target.match(sql).captured(1).toLower();
}

// The items of a parenthesised list from its opening parenthesis, commas inside quotes or nested
// parentheses left alone.
QStringList listItems(const QString& sql, qsizetype open) {
    QStringList items;
    QString item;
    bool quoted = false;
    int depth = 0;
    // Quote characters and nested parentheses are kept in the item text. A ')' at depth 0 ends the
    // list and is dropped, because the post-decrement compares the depth before it falls. For "(a,
    // 'x,y', f(1,2))" the result is ["a", "'x,y'", "f(1,2)"].
    for (qsizetype i = open + 1; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')') && depth-- == 0)
            break;
        if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            items << item.trimmed();
            item.clear();
        } else {
            item += c;
        }
    }
    items << item.trimmed();
    return items;
}

bool longerThan(const QString& value, int maximum) {
    // Only quoted literals count. The outer quotes are removed and doubled quotes undone before
    // measuring, so "'it''s'" measures 4.
    return value.startsWith(QLatin1Char('\'')) &&
           value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")).size() > maximum;
}

// The columns an INSERT ... VALUES or an UPDATE ... SET gives a quoted value longer than the maximum.
QStringList columnsGiven(const QString& sql, int maximum) {
    static const QRegularExpression insert(
        QStringLiteral(R"re(^\s*insert\s+into\s+"?\w+"?\s*(\()[^)]*\)\s*values\s*(\())re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assignment(QStringLiteral(R"re(\b(\w+)\s*=\s*('(?:[^']|'')*'))re"));
    QStringList columns;
    // For an INSERT the column list and the VALUES list are paired by position, and any surplus on
    // either side is ignored.
    if (const auto m = insert.match(sql); m.hasMatch()) {
        const QStringList names = listItems(sql, m.capturedStart(1));
        const QStringList values = listItems(sql, m.capturedStart(2));
        for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
            if (longerThan(values[i], maximum))
                columns << names[i].toLower().remove(QLatin1Char('"'));
        }
        return columns;
    }
    if (targetTable(sql).isEmpty())
        return columns;
    // For an UPDATE every word = 'literal' pair anywhere in the statement is checked.
    for (auto it = assignment.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        if (longerThan(m.captured(2), maximum))
            columns << m.captured(1).toLower();
    }
    return columns;
}

bool looksLikeLostConnection(const QString& text) {
    return text.contains(QLatin1String("connection"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("server closed"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("terminating"), Qt::CaseInsensitive);
}

// Maps a server error (SQLSTATE and message) to Oracle's numbering and wording.
DbError translate(const QSqlError& error, bool& lost) {
    const QString state = error.nativeErrorCode();
    // The server's own text is preferred, and the driver's combined text is used only when the
    // server gave none.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // Once the connection counts as lost, every later error reads "not connected", whatever its
    // state.
    if (lost)
        return DbError(ora::NotConnected, QStringLiteral("not connected to ORACLE"), text);
    if (state == QLatin1String("23505"))
        return constraintError(ora::UniqueViolated, quotedName(text.section(QLatin1String("constraint"), 1)),
                               text, keyColumns(text));
    if (state == QLatin1String("23503")) {
        const QString name = quotedName(text.section(QLatin1String("constraint"), 1));
        // The server says "update or delete" when a referencing row blocks the change; other
        // foreign-key failures mean the parent key is missing.
        const bool childFound = text.contains(QLatin1String("update or delete"));
        return constraintError(childFound ? ora::ChildRecordFound : ora::ParentKeyNotFound, name, text);
    }
    if (state == QLatin1String("23502"))
        return DbError(ora::CannotInsertNull,
                       QStringLiteral("cannot insert NULL into (%1)").arg(quotedName(text).toUpper()), text);
    if (state == QLatin1String("55P03"))
        return DbError(ora::ResourceBusy,
                       QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"),
                       text);
    if (state == QLatin1String("40P01"))
        return DbError(ora::Deadlock, QStringLiteral("deadlock detected while waiting for resource"), text);
    // 57014 is a cancel. Only the statement_timeout one, whose text says so, is reported as a
    // channel end, so this test must come before the plain cancel below.
    if (state == QLatin1String("57014") && text.contains(QLatin1String("statement timeout")))
        return DbError(ora::EndOfChannel,
                       QStringLiteral("end-of-file on communication channel (statement timeout)"), text);
    if (state == QLatin1String("57014"))
        return DbError(ora::UserCancel, QStringLiteral("user requested cancel of current operation"), text);
    if (state == QLatin1String("42501"))
        return DbError(ora::InsufficientPrivileges, QStringLiteral("insufficient privileges (%1)").arg(text),
                       text);
    if (state == QLatin1String("42P01"))
        return DbError(ora::NoSuchTable, QStringLiteral("table or view does not exist"), text);
    if (state == QLatin1String("42703") || state == QLatin1String("42883"))
        return DbError(ora::InvalidIdentifier, QStringLiteral("invalid identifier (%1)").arg(text), text);
    if (state == QLatin1String("42601"))
        return DbError(ora::InvalidSql, QStringLiteral("invalid SQL statement (%1)").arg(text), text);
    if (state == QLatin1String("22P02"))
        return DbError(ora::InvalidNumber, QStringLiteral("invalid number"), text);
    if (state == QLatin1String("22001"))
        return DbError(ora::ValueTooLarge, QStringLiteral("value too large for column (%1)").arg(text), text);
    // Connection-class states (08…), server-shutdown states (57P…), or no state with
    // connection-like text all mark the connection lost for every later call.
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")) ||
        (state.isEmpty() && looksLikeLostConnection(text))) {
        lost = true;
        return DbError(ora::EndOfChannel, QStringLiteral("end-of-file on communication channel"), text);
    }
    // The schema's own code raises Oracle's errors; the server puts its severity and context around them.
    static const QRegularExpression raised(QStringLiteral("ORA-(\\d{5}): ([^\\n]*)"));
    // For "ERROR:  ORA-20001: bad input\nCONTEXT: ..." this gives error 20001 with the text "bad
    // input".
    if (const auto m = raised.match(text); m.hasMatch())
        return DbError(m.captured(1).toInt(), m.captured(2).trimmed(), text);
    return DbError(ora::EngineError, text, text);
}

DbError connectError(const QSqlError& error) {
    const QString text = error.text();
    // The checks run in this order, so a message that mentions both a role and a database is
    // reported as a logon denial.
    if (text.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("authentication"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("role"), Qt::CaseInsensitive))
        return DbError(ora::LogonDenied, QStringLiteral("invalid username/password; logon denied"), text);
    if (text.contains(QLatin1String("database"), Qt::CaseInsensitive) &&
        text.contains(QLatin1String("does not exist"), Qt::CaseInsensitive))
        return DbError(
            ora::UnknownService,
            QStringLiteral("TNS:could not resolve the connect identifier specified (%1)").arg(text), text);
    return DbError(ora::NoListener, QStringLiteral("TNS:no listener (%1)").arg(text.trimmed()), text);
}

QVariant cellValue(const QVariant& v) {
    // Timestamps and dates are handed on as ISO text, such as "2020-01-31 08:05:00", and nulls as
    // an invalid QVariant.
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v;
}

QVariant bindValue(const QVariant& v) {
    // A null of string type is bound instead of "", so an empty text reaches the server as NULL.
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return QVariant(QMetaType(QMetaType::QString)); // an empty text is null, as the shared schema expects
    return v;
}

} // namespace

class PgEngine::Query : public QSqlQuery {
public:
    // Not forward-only: the driver would then stream rows and lose them when the savepoint
    // that guards the statement is released on the same connection.
    explicit Query(const QSqlDatabase& db) : QSqlQuery(db) {
        // Numeric columns arrive as double, not as the driver's text form of the value.
        setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    }
};

// Standard strings from the first statement on: the driver decides at connect time whether it
// doubles backslashes in the values it sends, and LIB_SQLStr's quoting only holds with them.
QString connectOptions(const SessionSettings& settings) {
    // The three keepalive numbers come from the settings in the order idle, interval, count.
    return QStringLiteral("connect_timeout=10;application_name=vellum-sys;"
                          "options='-c standard_conforming_strings=on -c backslash_quote=off';"
                          "keepalives=1;keepalives_idle=%1;keepalives_interval=%2;keepalives_count=%3")
        .arg(settings.keepAliveIdleSeconds)
        .arg(settings.keepAliveIntervalSeconds)
        .arg(settings.keepAliveCount);
}

PGconn* connectionOf(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    // This expects an open QPSQL connection, whose driver handle wraps a PGconn pointer.
    return *static_cast<PGconn* const*>(handle.data());
}

int socketOf(const QSqlDatabase& db) {
    return PQsocket(connectionOf(db));
}

PgEngine::PgEngine(const Dsn& dsn, const QString& user, const QString& password,
                   const SessionSettings& settings)
    : m_connectionName(nextConnectionName()) {
    // The connection is registered under the unique name before anything else, so every exit path
    // must remove it again.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    m_db.setHostName(dsn.host);
    m_db.setPort(dsn.port);
    m_db.setDatabaseName(dsn.database);
    m_db.setUserName(user.isEmpty() ? dsn.user : user);
    m_db.setPassword(password);
    m_db.setConnectOptions(connectOptions(settings));
    if (!m_db.open()) {
        const DbError error = connectError(m_db.lastError());
        // The handle is dropped before removeDatabase, because Qt expects no live copy of a
        // connection it removes.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw error;
    }
    // The watchdog gets the socket only after a successful open. Its limit is the statement
    // timeout plus 2 s, so a 30 s timeout gives 32 s.
    m_watchdog = std::make_unique<StatementWatchdog>(
        socketOf(m_db), std::chrono::seconds(settings.statementTimeoutSeconds) + WatchdogGrace);
    // This must come after the watchdog is made, because execute watches every statement through
    // it.
    pinSessionSettings(settings);
}

// Whatever the server or the database defaults to, the layer relies on these: LIB_SQLStr's quoting
// only holds with standard conforming strings, and the date texts need ISO.
void PgEngine::pinSessionSettings(const SessionSettings& settings) {
    execute(QStringLiteral("SET standard_conforming_strings = on"));
    execute(QStringLiteral("SET backslash_quote = off"));
    execute(QStringLiteral("SET client_encoding = 'UTF8'"));
    execute(QStringLiteral("SET search_path = \"$user\", public, oracle, pg_catalog"));
    execute(QStringLiteral("SET lock_timeout = '%1s'").arg(settings.lockTimeoutSeconds));
    execute(QStringLiteral("SET statement_timeout = '%1s'").arg(settings.statementTimeoutSeconds));
    execute(QStringLiteral("SET datestyle = 'ISO, YMD'"));
    execute(QStringLiteral("SET client_min_messages = warning"));
}

PgEngine::~PgEngine() {
    // The watchdog goes first, while the socket it watches is still open, and the connection is
    // unregistered last.
    m_watchdog.reset();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void PgEngine::fail(const Query& q) {
    // A watchdog cut is reported before the driver's error, whose text is then kept only as the
    // native text.
    failIfCut(q.lastError().text());
    throw translate(q.lastError(), m_lost);
}

void PgEngine::failIfCut(const QString& nativeText) {
    if (!m_watchdog->fired())
        return;
    m_lost = true;
    throw DbError(ora::EndOfChannel,
                  QStringLiteral("end-of-file on communication channel (no answer from the server in %1 s)")
                      .arg(std::chrono::duration_cast<std::chrono::seconds>(m_watchdog->limit()).count()),
                  nativeText);
}

void PgEngine::run(Query& q, const QString& sql, const QVariantList& binds) {
    const StatementWatchdog::Watch watch(*m_watchdog);
    bool ok;
    // Without binds the text runs as is; with binds it is prepared and the values are added by
    // position for the "?" placeholders.
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant& v : binds)
                q.addBindValue(bindValue(v));
            ok = q.exec();
        }
    }
    if (!ok)
        fail(q);
}

// A failed statement must not poison the caller's transaction: the server aborts the whole
// transaction on any error, so statements inside one run under a savepoint. Inside a caller's
// savepoint (a procedure block) that one already undoes a failure, and each statement saves two
// round trips to the server.
// Inside a caller's savepoint the failure has left the transaction unusable until it is undone.
void PgEngine::runGuarded(Query& q, const QString& sql, const QVariantList& binds) {
    try {
        runUnderSavepoint(q, sql, binds);
    } catch (const DbError& e) {
        // Only a "value too large" from a statement that had its own savepoint, on a live
        // connection, is worked out further; anything else is rethrown unchanged.
        if (e.oraNumber() != ora::ValueTooLarge || m_lost || m_savepointDepth > 0)
            throw;
        throw namingTooLongColumn(e, sql);
    }
}

DbError PgEngine::namingTooLongColumn(const DbError& error, const QString& sql) {
    // The width comes from the server's type text, and the candidates are the table's text columns
    // of exactly that width. Example: "character varying(20)" on a table with code and name both
    // 20 wide gives two candidates. If only name's literal in the statement is longer than 20,
    // that one column is named, as "NAME" (maximum: 20). In every other case the original error is
    // returned.
    static const QRegularExpression limit(QStringLiteral(R"re((?:varying|character)\((\d+)\))re"));
    const auto width = limit.match(error.nativeText());
    const QString table = targetTable(sql);
    if (!width.hasMatch() || table.isEmpty())
        return error;
    const int maximum = width.captured(1).toInt();
    QStringList candidates;
    try {
        for (const auto& [column, columnWidth] : textWidths(table)) {
            if (columnWidth == maximum)
                candidates << column;
        }
    } catch (const DbError&) {
        // If the widths cannot be read, the first error is kept rather than replaced by the
        // second.
        return error;
    }
    const QStringList overlong = columnsGiven(sql, maximum);
    if (candidates.size() != 1)
        candidates = overlong.size() == 1 && candidates.contains(overlong[0]) ? overlong : QStringList{};
    if (candidates.isEmpty())
        return error;
    return DbError(ora::ValueTooLarge,
                   QStringLiteral("value too large for column \"%1\" (maximum: %2)")
                       .arg(candidates[0].toUpper())
                       .arg(maximum),
                   error.nativeText());
}

void PgEngine::runUnderSavepoint(Query& q, const QString& sql, const QVariantList& binds) {
    // With no transaction, or inside a caller's savepoint, the statement runs directly with no
    // savepoint of its own.
    if (!m_inTransaction || m_savepointDepth > 0) {
        run(q, sql, binds);
        return;
    }
    Query guard(m_db);
    run(guard, QStringLiteral("SAVEPOINT vellum_stmt"), {});
    try {
        run(q, sql, binds);
    } catch (const DbError&) {
        // On a lost connection the rollback is not tried. Its result is not checked, so the
        // statement's own error is the one thrown.
        if (!m_lost) {
            Query undo(m_db);
            undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT vellum_stmt"));
        }
        throw;
    }
    // The fixed savepoint name works because each one is released or rolled back before the next
    // statement opens it again.
    run(guard, QStringLiteral("RELEASE SAVEPOINT vellum_stmt"), {});
}

// The watch covers the whole statement: reading the columns makes the driver ask the server for their
// tables, and ending the query reads the rest of the reply. A connection cut there may leave the rows
// looking whole, so the cut is reported after them.
ResultSet PgEngine::query(const QString& sql, const QVariantList& binds) {
    const StatementWatchdog::Watch watch(*m_watchdog);
    ResultSet result;
    {
        Query q(m_db);
        runGuarded(q, sql, binds);
        // Rows are read while the query object is alive, and the object is destroyed before the
        // cut check below runs.
        result = readRows(q);
    }
    failIfCut({});
    return result;
}

ResultSet PgEngine::readRows(Query& q) {
    ResultSet result;
    const QSqlRecord record = q.record();
    // Column names are upper-cased, and a length the driver does not know, zero or negative, is
    // stored as 0.
    const int columns = record.count();
    result.fields.resize(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        const QSqlField field = record.field(i);
        result.fields[static_cast<size_t>(i)] = {field.name().toUpper(), typeOf(field),
                                                 field.length() > 0 ? field.length() : 0};
    }
    // Cells are appended row by row, column by column.
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            result.appendVariant(cellValue(q.value(i)));
        ++result.rowCount;
    }
    // An error met while reading rows is thrown, even after some rows have been read.
    if (q.lastError().isValid())
        fail(q);
    return result;
}

qint64 PgEngine::execute(const QString& sql, const QVariantList& binds) {
    const StatementWatchdog::Watch watch(*m_watchdog);
    qint64 rows = 0;
    {
        Query q(m_db);
        runGuarded(q, sql, binds);
        // The count is read before the query object is destroyed.
        rows = q.numRowsAffected();
    }
    failIfCut({});
    return rows;
}

void PgEngine::begin() {
    // The flag is set only after BEGIN succeeds, so BEGIN itself never runs under a statement
    // savepoint.
    execute(QStringLiteral("BEGIN"));
    m_inTransaction = true;
}

void PgEngine::commit() {
    // Both flags are cleared before COMMIT is sent. COMMIT then runs with no savepoint, and even a
    // failed COMMIT leaves the engine outside a transaction.
    m_inTransaction = false;
    m_savepointDepth = 0;
    execute(QStringLiteral("COMMIT"));
}

void PgEngine::rollback() {
    // Outside a transaction this does nothing, so a second rollback is harmless.
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    m_savepointDepth = 0;
    execute(QStringLiteral("ROLLBACK"));
}

void PgEngine::savepoint(const QString& name) {
    Query q(m_db);
    // run, not runGuarded, so no statement savepoint is opened around the caller's own; the depth
    // grows only on success.
    run(q, QStringLiteral("SAVEPOINT ") + name, {});
    ++m_savepointDepth;
}

void PgEngine::releaseSavepoint(const QString& name) {
    // The depth falls even if the release then fails, and never goes below 0.
    m_savepointDepth = std::max(0, m_savepointDepth - 1);
    Query q(m_db);
    run(q, QStringLiteral("RELEASE SAVEPOINT ") + name, {});
}

void PgEngine::rollbackToSavepoint(const QString& name) {
    Query q(m_db);
    run(q, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name, {});
}

bool PgEngine::tableExists(const QString& table) {
    const ResultSet rs =
        query(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                             "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
                             "AND c.relname = lower(?)"),
              {table});
    return rs.at(0, 0).toLongLong() > 0;
}

std::map<QString, int> PgEngine::textWidths(const QString& table) {
    const ResultSet rs =
        query(QStringLiteral("SELECT column_name, character_maximum_length FROM information_schema.columns "
                             "WHERE table_schema = current_schema() AND table_name = lower(?) "
                             "AND character_maximum_length IS NOT NULL"),
              {table});
    std::map<QString, int> widths;
    // Keys are lower-case column names, and columns with no declared width were already left out
    // by the query.
    for (qsizetype r = 0; r < rs.rowCount; ++r)
        widths[rs.at(r, 0).toString().toLower()] = rs.at(r, 1).toInt();
    return widths;
}

QString PgEngine::passwordVerifier(const QString& role, const QString& password) {
    const QByteArray user = role.toUtf8();
    const QByteArray secret = password.toUtf8();
    // libpq builds the verifier locally, so only the result, freed with PQfreemem, goes into a
    // statement.
    char* verifier =
        PQencryptPasswordConn(connectionOf(m_db), secret.constData(), user.constData(), "scram-sha-256");
    if (verifier == nullptr)
        throw DbError(ora::EngineError,
                      QStringLiteral("cannot make a password verifier: %1")
                          .arg(QString::fromUtf8(PQerrorMessage(connectionOf(m_db))).trimmed()));
    QString stored = QString::fromUtf8(verifier);
    PQfreemem(verifier);
    return stored;
}

QStringList PgEngine::tableNames() {
    // Ordinary tables, views and partitioned tables of the current schema, sorted by name.
    const ResultSet rs =
        query(QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                             "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
                             "AND c.relkind IN ('r','v','p') ORDER BY 1"));
    QStringList names;
    for (qsizetype r = 0; r < rs.rowCount; ++r)
        names << rs.at(r, 0).toString();
    return names;
}

QString PgEngine::serverVersion() {
    // Only the text before the first space of the server's version string is kept.
    return query(QStringLiteral("SHOW server_version")).at(0, 0).toString().section(QLatin1Char(' '), 0, 0);
}

} // namespace vellum::db
