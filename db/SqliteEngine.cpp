/*
 * Runs statements against a SQLite file for the Oracle-facing database layer. The file is opened
 * through a Qt QSQLITE connection, and the raw sqlite3 handle is then used directly for everything
 * else. Statements are prepared once and kept in an LRU cache of up to 96 entries. query and
 * execute bind values, step, and reset the cached statement through StatementUse, even on errors.
 * Result columns take their type from the declared type, from the first non-null value, or from
 * the outermost operation. Every failure passes through fail and engineError, which map SQLite
 * codes and messages to Oracle-numbered DbErrors and hand constraint failures a callback to rerun
 * the statement.
 */
#include "SqliteEngine.h"

#include "SelectLabels.h"
#include "SqliteConstraints.h"
#include "SqliteFunctions.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <optional>
#include <sqlite3.h>

namespace vellum::db {

namespace {

// Once this many statements are cached, the least recently used one is finalized before a new one
// is added.
constexpr size_t StatementCacheSize = 96;
constexpr int MillisecondsPerSecond = 1000;

// The Qt connection registry is keyed by name, so each engine needs its own. The atomic counter
// keeps names distinct even when engines are built on different threads.
QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("vellum-sqlite-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Checks are substrings taken in order: VARCHAR2(50) gives Text, TIMESTAMP gives Date through
// "TIME", and INTEGER or BIGINT gives Long. NUMBER(10,2), and anything else unmatched, falls
// through to Double.
int typeFromDeclaration(const char* declared) {
    const QByteArray decl = QByteArray(declared).toUpper();
    if (decl.contains("CHAR") || decl.contains("TEXT") || decl.contains("CLOB"))
        return fieldtype::Text;
    if (decl.contains("DATE") || decl.contains("TIME"))
        return fieldtype::Date;
    if (decl.contains("BLOB") || decl.contains("RAW"))
        return fieldtype::Binary;
    if (decl.startsWith("INT") || decl.startsWith("BIGINT") || decl.startsWith("SMALLINT"))
        return fieldtype::Long;
    return fieldtype::Double;
}

// Types a column from the storage class of a value. Integers become Double here, unlike declared
// INT columns, and null falls to Text.
int typeFromStorage(int storage) {
    switch (storage) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return fieldtype::Double;
    case SQLITE_BLOB:
        return fieldtype::Binary;
    default:
        return fieldtype::Text;
    }
}

// Takes the first parenthesised number: "VARCHAR(50)" gives 50, "NUMBER(10,2)" gives 10, and a
// type without one gives 0.
int sizeFromDeclaration(const char* declared) {
    static const QRegularExpression width(QStringLiteral("\\((\\d+)"));
    const auto m = width.match(QString::fromUtf8(declared));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The functions and operators whose result is a number, even of null arguments. SQLite names no type
// for an expression; where its values tell none either (all null, or no rows), this tells it, so that
// a numeric null reads as 0 as a server's typed column does.
bool yieldsNumber(const QString& operation) {
    static const QSet<QString> numeric = {
        QStringLiteral("length"),  QStringLiteral("count"),     QStringLiteral("sum"),
        QStringLiteral("total"),   QStringLiteral("avg"),       QStringLiteral("abs"),
        QStringLiteral("round"),   QStringLiteral("sign"),      QStringLiteral("instr"),
        QStringLiteral("unicode"), QStringLiteral("to_number"), QStringLiteral("+"),
        QStringLiteral("-"),       QStringLiteral("*"),         QStringLiteral("/"),
        QStringLiteral("%"),
    };
    return numeric.contains(operation);
}

void typeUntypedExpressions(ResultSet& rows, const QString& sql, const std::vector<bool>& untyped) {
    // untyped marks columns that still had no type after every row was read.
    if (std::ranges::none_of(untyped, std::identity()))
        return;
    const std::vector<QString> operations = outermostOperations(sql);
    // The types are set only when the operations line up one per field. Otherwise a position
    // cannot be tied to its column, and nothing changes.
    if (operations.size() != rows.fields.size())
        return;
    for (size_t i = 0; i < operations.size(); ++i) {
        if (untyped[i] && yieldsNumber(operations[i]))
            rows.fields[i].type = fieldtype::Double;
    }
}

// Appends by the storage class of this row's value, so one column may hold integers in one row and
// text in another.
void appendColumn(ResultSet& rows, sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        rows.appendInteger(sqlite3_column_int64(stmt, i));
        break;
    case SQLITE_FLOAT:
        rows.appendDouble(sqlite3_column_double(stmt, i));
        break;
    case SQLITE_TEXT:
        rows.appendUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                        sqlite3_column_bytes(stmt, i));
        break;
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        rows.appendBytes(QByteArray(data, sqlite3_column_bytes(stmt, i)));
        break;
    }
    default:
        rows.appendNull();
    }
}

// A message such as "ORA-12345: some text" gives 12345. Any other message gives -1.
int oraNumberFromMessage(const QString& message) {
    static const QRegularExpression ora(QStringLiteral("^ORA-(\\d{5})"));
    const auto m = ora.match(message);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The file's own troubles, named with the file and the engine's text: never taken for a lost network.
std::optional<DbError> fileError(sqlite3* db, int code, const QString& message) {
    // code & 0xff strips the extended code down to its primary code, so every I/O sub-error lands
    // on SQLITE_IOERR. Other codes return nothing and are handled by engineError.
    const QString file = QString::fromUtf8(sqlite3_db_filename(db, "main"));
    const auto error = [&](int oraNumber, const char* what) {
        return DbError(oraNumber, QStringLiteral("%1 %2 (%3)").arg(QLatin1String(what), file, message),
                       message);
    };
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return error(ora::DataBlockCorrupted, "damaged database file");
    case SQLITE_FULL:
        return error(ora::CannotExtend, "disk full, cannot extend database file");
    case SQLITE_CANTOPEN:
        return error(ora::CannotOpenFile, "cannot open database file");
    case SQLITE_IOERR:
        return error(ora::IoError, "I/O error on database file");
    default:
        return std::nullopt;
    }
}

// Order of checks: an ORA- prefix in the message, then file errors, then constraint and lock
// codes, and last the message text. The first match decides.
DbError engineError(sqlite3* db, const QString& sql, int code, const std::function<bool()>& rerun) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    const int extended = sqlite3_extended_errcode(db);
    if (const int ora = oraNumberFromMessage(message); ora >= 0)
        return DbError(ora, message.section(QLatin1String(": "), 1), message);
    if (auto error = fileError(db, code, message))
        return *error;
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
        return sqliteConstraintError(db, sql, message, extended, rerun);
    case SQLITE_BUSY:
    // Reached after the busy timeout set in the constructor has run out.
    case SQLITE_LOCKED:
        return DbError(ora::ResourceBusy,
                       QStringLiteral("resource busy and acquire with NOWAIT specified or "
                                      "timeout expired"),
                       message);
    case SQLITE_TOOBIG:
        return DbError(ora::ValueTooLarge, QStringLiteral("value too large for column"), message);
    default:
        break;
    }
    if (message.startsWith(QLatin1String("no such table")))
        return DbError(ora::NoSuchTable, QStringLiteral("table or view does not exist"), message);
    if (message.startsWith(QLatin1String("no such column")) ||
        message.startsWith(QLatin1String("no such function")))
        return DbError(ora::InvalidIdentifier, QStringLiteral("invalid identifier (%1)").arg(message),
                       message);
    if (message.contains(QLatin1String("syntax error")) ||
        message.contains(QLatin1String("incomplete input")))
        return DbError(ora::InvalidSql, QStringLiteral("invalid SQL statement (%1)").arg(message), message);
    return DbError(ora::EngineError, message, message);
}

// Resets a cached statement on every path out of a call.
class StatementUse {
public:
    // The destructor resets the cached statement and clears its bindings, so its next use starts
    // fresh. This also happens when fail throws during stepping.
    explicit StatementUse(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~StatementUse() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* m_stmt;
};

} // namespace

// A missing file with create false fails before any connection is registered, and reads like an
// unresolved connect identifier.
SqliteEngine::SqliteEngine(const QString& path, bool create, const SessionSettings& settings)
    : m_connectionName(nextConnectionName()) {
    if (!create && !QFileInfo::exists(path))
        throw DbError(
            ora::UnknownService,
            QStringLiteral("TNS:could not resolve the connect identifier specified (no database file %1)")
                .arg(path));
    m_qtDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_qtDb.setDatabaseName(path);
    m_qtDb.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(settings.lockTimeoutSeconds * MillisecondsPerSecond));
    if (!m_qtDb.open()) {
        const QString why = m_qtDb.lastError().text();
        // removeDatabase expects no live QSqlDatabase copies for the name, so the member is
        // emptied first.
        m_qtDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw DbError(ora::CannotOpenFile, QStringLiteral("cannot open database file %1 (%2)").arg(path, why),
                      why);
    }
    // The Qt driver's handle holds the sqlite3 pointer. The Qt connection keeps ownership and is
    // what closes it.
    m_db = *static_cast<sqlite3* const*>(m_qtDb.driver()->handle().data());
    try {
        configure();
    } catch (...) {
        m_db = nullptr;
        m_qtDb.close();
        m_qtDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw;
    }
}

SqliteEngine::~SqliteEngine() {
    // Cached statements are finalized before the close, because SQLite will not close a connection
    // while prepared statements remain.
    for (auto& [text, cached] : m_cache)
        sqlite3_finalize(cached.stmt);
    m_cache.clear();
    m_qtDb.close();
    m_qtDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void SqliteEngine::configure() {
    // Extended codes are required by sqliteConstraintError, which tells unique, primary key,
    // foreign key and not-null failures apart by them.
    sqlite3_extended_result_codes(m_db, 1);
    registerOracleFunctions(m_db);
    // Reading the header fails on a file that is not a database at all.
    query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    // foreign_keys applies to each connection separately, so it must be set on every open.
    execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    // The journal mode is written into the file: only our own database gets it.
    if (holdsOurSchema())
        query(QStringLiteral("PRAGMA journal_mode = WAL"));
}

bool SqliteEngine::holdsOurSchema() {
    // The check is case-insensitive and also accepts a view with this name.
    return tableExists(QStringLiteral("vellum_schema"));
}

sqlite3_stmt* SqliteEngine::prepare(const QString& sql) {
    std::string key = sql.toStdString();
    // On a cache hit, the key's entry in m_ages is moved to the front in constant time through the
    // stored iterator, marking it most recently used.
    if (auto it = m_cache.find(key); it != m_cache.end()) {
        m_ages.splice(m_ages.begin(), m_ages, it->second.age);
        return it->second.stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, key.c_str(), static_cast<int>(key.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    // fail always throws, so a failed prepare never reaches the cache.
    if (rc != SQLITE_OK)
        fail(sql, rc);
    // A text holding only whitespace or comments prepares to no statement at all.
    if (stmt == nullptr)
        throw DbError(ora::InvalidSql, QStringLiteral("invalid SQL statement (empty)"));
    // One trailing ";" is allowed. "SELECT 1; SELECT 2" is rejected rather than having its second
    // statement silently skipped.
    if (tail != nullptr && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(stmt);
        throw DbError(ora::InvalidSql, QStringLiteral("invalid SQL statement (more than one statement)"));
    }
    if (m_cache.size() >= StatementCacheSize) {
        // The back of m_ages is the least recently used key.
        auto oldest = m_cache.find(m_ages.back());
        sqlite3_finalize(oldest->second.stmt);
        m_cache.erase(oldest);
        m_ages.pop_back();
    }
    m_ages.push_front(key);
    m_cache.emplace(std::move(key), CachedStatement{stmt, m_ages.begin()});
    return stmt;
}

void SqliteEngine::bindAll(sqlite3_stmt* stmt, const QVariantList& binds) {
    // SQLite bind slots are 1-based, so the first value goes to ?1.
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& v = binds[i];
        const int slot = i + 1;
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(stmt, slot);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            // Bool and UInt are stored as 64-bit integers, so true is stored as 1.
            sqlite3_bind_int64(stmt, slot, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(stmt, slot, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            sqlite3_bind_blob(stmt, slot, bytes.constData(), static_cast<int>(bytes.size()),
                              SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Strings and every other type, such as dates, are bound as their toString text.
            const QString text = v.toString();
            if (v.isNull() || text.isEmpty()) {
                sqlite3_bind_null(stmt, slot); // an empty text is null, as the shared schema expects
            } else {
                const QByteArray utf8 = text.toUtf8();
                sqlite3_bind_text(stmt, slot, utf8.constData(), static_cast<int>(utf8.size()),
                                  SQLITE_TRANSIENT);
            }
        }
        }
    }
}

void SqliteEngine::fail(const QString& sql, int code, sqlite3_stmt* stmt, const QVariantList& binds) {
    // The callback captures by reference and is used only inside engineError, before the throw. It
    // resets the failed statement, then runs the same SQL afresh with the same values.
    const auto rerun = [&] {
        if (stmt != nullptr)
            sqlite3_reset(stmt);
        return runOnce(sql, binds);
    };
    // Never returns: every path ends in a DbError.
    throw engineError(m_db, sql, code, rerun);
}

// Prepares a fresh statement outside the cache, so the cached one is left untouched. Rows are
// discarded, and only SQLITE_DONE counts as success.
bool SqliteEngine::runOnce(const QString& sql, const QVariantList& binds) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    bindAll(stmt, binds);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

void SqliteEngine::step(sqlite3_stmt* stmt, const QString& sql, const QVariantList& binds) {
    int rc;
    // Any rows are stepped through and dropped, since callers of step only want the statement to
    // run.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(sql, rc, stmt, binds);
}

ResultSet SqliteEngine::query(const QString& sql, const QVariantList& binds) {
    sqlite3_stmt* stmt = prepare(sql);
    StatementUse use(stmt);
    bindAll(stmt, binds);
    ResultSet result;
    const int columns = sqlite3_column_count(stmt);
    result.fields.resize(static_cast<size_t>(columns));
    std::vector<bool> typeFromData(static_cast<size_t>(columns), false);
    for (int i = 0; i < columns; ++i) {
        FieldInfo& field = result.fields[static_cast<size_t>(i)];
        // Names are upper-cased, as a server reports unquoted identifiers.
        field.name = QString::fromUtf8(sqlite3_column_name(stmt, i)).toUpper();
        const char* declared = sqlite3_column_decltype(stmt, i);
        // SQLite gives no declared type for expressions. Those columns are typed from their first
        // non-null value instead.
        typeFromData[static_cast<size_t>(i)] = declared == nullptr;
        if (declared != nullptr) {
            field.type = typeFromDeclaration(declared);
            field.size = sizeFromDeclaration(declared);
        }
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            if (typeFromData[static_cast<size_t>(i)] && sqlite3_column_type(stmt, i) != SQLITE_NULL) {
                result.fields[static_cast<size_t>(i)].type = typeFromStorage(sqlite3_column_type(stmt, i));
                // The first non-null value fixes the type. A column that is null in every row
                // stays flagged for typeUntypedExpressions.
                typeFromData[static_cast<size_t>(i)] = false;
            }
            appendColumn(result, stmt, i);
        }
        ++result.rowCount;
    }
    // An error after some rows throws, and the partial result is lost.
    if (rc != SQLITE_DONE)
        fail(sql, rc, stmt, binds);
    typeUntypedExpressions(result, sql, typeFromData);
    return result;
}

qint64 SqliteEngine::execute(const QString& sql, const QVariantList& binds) {
    sqlite3_stmt* stmt = prepare(sql);
    StatementUse use(stmt);
    bindAll(stmt, binds);
    step(stmt, sql, binds);
    // The count is of rows changed by the most recent INSERT, UPDATE or DELETE. A statement of
    // another kind reports that earlier count, not zero.
    return sqlite3_changes64(m_db);
}

void SqliteEngine::begin() {
    // IMMEDIATE takes the write lock at the start, so a busy database fails here rather than
    // partway through the transaction.
    execute(QStringLiteral("BEGIN IMMEDIATE"));
}
void SqliteEngine::commit() {
    execute(QStringLiteral("COMMIT"));
}
void SqliteEngine::rollback() {
    // With no open transaction, ROLLBACK would raise an error, so the call does nothing instead.
    if (inTransaction())
        execute(QStringLiteral("ROLLBACK"));
}
bool SqliteEngine::inTransaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}
void SqliteEngine::savepoint(const QString& name) {
    // The name is pasted into the SQL unquoted, so it must be a plain identifier.
    execute(QStringLiteral("SAVEPOINT ") + name);
}
void SqliteEngine::releaseSavepoint(const QString& name) {
    execute(QStringLiteral("RELEASE SAVEPOINT ") + name);
}
void SqliteEngine::rollbackToSavepoint(const QString& name) {
    execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
}

bool SqliteEngine::tableExists(const QString& table) {
    const ResultSet rs =
        query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') "
                             "AND lower(name) = lower(?)"),
              {table});
    return rs.at(0, 0).toLongLong() > 0;
}

// The width stands in the declared type, as the schema script wrote it ("VARCHAR(50)").
std::map<QString, int> SqliteEngine::textWidths(const QString& table) {
    // Matches "VARCHAR2(50)" and "CHAR(10)", giving 50 and 10. NUMBER(10) has no CHAR and is left
    // out of the map.
    static const QRegularExpression declared(QStringLiteral(R"(CHAR\s*\(\s*(\d+)\s*\))"),
                                             QRegularExpression::CaseInsensitiveOption);
    const ResultSet rs = query(QStringLiteral("SELECT name, type FROM pragma_table_info(lower(?))"), {table});
    std::map<QString, int> widths;
    for (qsizetype r = 0; r < rs.rowCount; ++r) {
        const auto m = declared.match(rs.at(r, 1).toString());
        if (m.hasMatch())
            widths[rs.at(r, 0).toString().toLower()] = m.captured(1).toInt();
    }
    return widths;
}

QStringList SqliteEngine::tableNames() {
    // Internal sqlite_ tables are excluded. Names come back sorted and lower-cased.
    const ResultSet rs = query(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') "
                                              "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    QStringList names;
    for (qsizetype r = 0; r < rs.rowCount; ++r)
        names << rs.at(r, 0).toString().toLower();
    return names;
}

QString SqliteEngine::serverVersion() {
    // Reports the version of the linked SQLite library.
    return QString::fromLatin1(sqlite3_libversion());
}

} // namespace vellum::db
