/*
 * Keeps the process-wide database state (gOraSession, gOraDatabase, gLastErr, gblnInTrans) and the
 * LIB_DB_ routines that use it. Every routine runs its work through trapped, which turns a DbError
 * or std::exception into -1 and overwrites gLastErr with the kind, ORA number, text and routine
 * name. LIB_DB_Connect replaces the session, refuses bad configuration, opens the database and
 * then runs the schema and MARC layout probes that fill gEnv. The helpers build SQL text by
 * quoting literals, escaping LIKE prefixes, rewriting wide MARC columns as dump(…,16) and blanking
 * empty literals.
 */
#include "basLibCommon.h"

#include "BusyPointer.h"
#include "EscapeText.h"
#include "OraObjects.h"
#include "RuntimeEnv.h"
#include "SchemaVersion.h"
#include "SqlTokens.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <optional>
#include <utility>

using vellum::db::DbError;

QString gstrSQL;
short gintRet = 0;
SelectResult gvarResult;
// The session and database pointers are set and cleared together; session() requires both, while
// database() needs only the database.
std::unique_ptr<vellum::db::OraSession> gOraSession;
vellum::db::OraDatabase* gOraDatabase = nullptr;
// Set only after a begin succeeds, and cleared before any commit or rollback is attempted, so it
// is false even when those fail.
bool gblnInTrans = false;
LastErrorRecord gLastErr;
QString gstrOperNo;

namespace {

// When no registry has been set, registry() hands the session an empty static one.
const vellum::db::ProcedureRegistry* procedureRegistry = nullptr;
// Each connect starts a new connection number; the server's enforcing of rights is decided once for it.
unsigned connectionNumber = 0;
// Caches the rights answer for one connection number and database pointer, so that any reconnect
// or end of session makes it stale.
struct RightsDecision {
    unsigned connection;
    const vellum::db::OraDatabase* database;
    bool enforced;
};
std::optional<RightsDecision> rightsDecision;

const vellum::db::ProcedureRegistry& registry() {
    static const vellum::db::ProcedureRegistry none;
    return procedureRegistry != nullptr ? *procedureRegistry : none;
}

// Five characters after "ORA-" are read as a number, so "ORA-00942: table…" gives 942. Text
// without "ORA-" gives -1, and digits that do not parse give 0.
int oraNumberOf(const QString& serverText) {
    const qsizetype at = serverText.indexOf(QLatin1String("ORA-"));
    return at < 0 ? -1 : serverText.mid(at + 4, 5).toInt();
}

void recordLastError(int kind, const QString& description, const QString& procedure) {
    gLastErr.kind = kind;
    gLastErr.oraNumber = oraNumberOf(description);
    gLastErr.description = description;
    gLastErr.procedure = procedure;
}

// Which key of vellum.ini leaves the connection without a database.
QString missingDsnText() {
    // The two cases tell a missing server profile apart from a missing DSN inside a named profile,
    // so the message points at the right key.
    if (gEnv.serverProfile.trimmed().isEmpty())
        return QStringLiteral("vellum.ini names no server profile: key LIB_SERVER of section [LIB-DATA] is "
                              "missing or empty");
    return QStringLiteral("vellum.ini: key DSN of section [%1] is missing or empty")
        .arg(LIB_EscapeControls(gEnv.serverProfile));
}

// No database or user name holds a control character; the reasons the database would give quote the
// value as it stands.
std::optional<QString> controlCharacterRefusal() {
    const std::pair<const char*, QString> values[] = {{"DSN", gEnv.dbName}, {"UID", gEnv.dbUser}};
    for (const auto& [key, value] : values) {
        // Escaping changes a string only when it holds a control character, so a difference flags
        // the value. The message shows the escaped form.
        if (const QString visible = LIB_EscapeControls(value); visible != value)
            return QStringLiteral("vellum.ini: key %1 of section [%2] holds control characters: %3")
                .arg(QLatin1String(key), LIB_EscapeControls(gEnv.serverProfile), visible);
    }
    return std::nullopt;
}

vellum::db::OraSession& session() {
    if (gOraSession == nullptr || gOraDatabase == nullptr)
        throw DbError(vellum::db::ora::NotConnected, QStringLiteral("not connected to ORACLE"));
    return *gOraSession;
}

vellum::db::OraDatabase& database() {
    if (gOraDatabase == nullptr)
        throw DbError(vellum::db::ora::NotConnected, QStringLiteral("not connected to ORACLE"));
    return *gOraDatabase;
}

// Runs one database call the way every LIB_DB_ routine traps its errors.
template <typename Work> short trapped(int kind, const char* procedure, Work&& work) {
    try {
        work();
        return 0;
    } catch (const DbError& e) {
        recordLastError(kind, e.serverText(), QLatin1String(procedure));
    } catch (const std::exception& e) {
        recordLastError(kind, QString::fromUtf8(e.what()), QLatin1String(procedure));
    }
    return -1;
}

// A marc03 wider than the old 2,000-byte column means the long-record layout; more columns in marc than
// the classic ten mean the extended one.
constexpr int ClassicMarcColumnWidth = 2000;
constexpr int ClassicMarcColumnCount = 10;
constexpr int MarcSegmentLength = 60;

void refuseOtherSchemaVersion(vellum::db::OraDatabase& db) {
    // A failed select throws out of here and is trapped by the connect.
    auto version = db.CreateDynaset(QStringLiteral("SELECT max(version) FROM vellum_schema"), 0);
    const int found = version->Fields(0).value().toInt();
    if (found != vellum::db::SchemaVersion)
        throw DbError(
            vellum::db::ora::NoSuchTable,
            QStringLiteral(
                "数据库的结构版本为%1，本程序需要版本%2（请系统管理员用 vellum-admin init 升级数据库）")
                .arg(found)
                .arg(vellum::db::SchemaVersion));
}

// The vellum_schema table is checked first, so a database with no schema gets its own message
// before the version query would fail. Any throw here makes LIB_DB_Connect return -1 even though
// gOraSession and gOraDatabase were already set.
void runProbes() {
    auto& db = database();
    if (!db.engine().tableExists(QStringLiteral("vellum_schema")))
        throw DbError(vellum::db::ora::NoSuchTable,
                      QStringLiteral("table or view does not exist: the database holds no vellum schema "
                                     "(create it with vellum-admin init)"));
    refuseOtherSchemaVersion(db);
    auto wide = db.CreateDynaset(QStringLiteral("select marc03 from marc_data where rownum=1"), 0);
    gEnv.wideMarc = wide->Fields(0).Size() > ClassicMarcColumnWidth;
    auto marc = db.CreateDynaset(QStringLiteral("select * from marc where rownum=1"), 0);
    gEnv.extendedMarc = marc->FieldCount() > ClassicMarcColumnCount;
    gEnv.marcSegment = MarcSegmentLength;
    gEnv.clsGroupSession = true;
    // LIB_GetDbVersion is untrapped, so its errors also surface as a failed connect.
    gEnv.dbVersion = LIB_GetDbVersion();
}

// The caller's result is replaced only after the select and conversion both succeed. On failure it
// keeps its earlier contents.
short selectInto(const QString& sql, SelectResult& result, SelectResult::Decoding decoding) {
    return trapped(errkind::Select, "LIB_DB_Select", [&] {
        auto dynaset = database().CreateDynaset(sql, 0);
        result = SelectResult::fromRows(dynaset->takeRows(), decoding);
    });
}

// Matching is done on uppercased select items by substring, so a qualified name such as
// "B.M_TITLE" also matches.
const QStringList& wideColumns() {
    static const QStringList names{QStringLiteral("M_CALL_NO"),  QStringLiteral("M_TITLE"),
                                   QStringLiteral("M_AUTHOR"),   QStringLiteral("M_PUBLISHER"),
                                   QStringLiteral("M_PUB_YEAR"), QStringLiteral("M_ISBN"),
                                   QStringLiteral("M_CLASSNO"),  QStringLiteral("M_HEADING"),
                                   QStringLiteral("M_SEE"),      QStringLiteral("M_SEEALSO")};
    return names;
}

} // namespace

void LIB_SetProcedureRegistry(const vellum::db::ProcedureRegistry* registryToUse) {
    procedureRegistry = registryToUse;
}

short LIB_DB_Connect() {
    LIB_SetBusyPointer(true);
    const short result = trapped(errkind::Connect, "LIB_DB_Connect", [] {
        // The new session is built before the old one is dropped. Bumping connectionNumber
        // invalidates any cached rights decision.
        auto session = std::make_unique<vellum::db::OraSession>(registry());
        ++connectionNumber;
        gOraDatabase = nullptr;
        gOraSession.reset();
        // The old connection is already gone at this point, so a refused configuration leaves no
        // connection at all.
        if (gEnv.dbName.trimmed().isEmpty())
            throw DbError(vellum::db::ora::UnknownService, missingDsnText());
        if (const auto refusal = controlCharacterRefusal())
            throw DbError(vellum::db::ora::UnknownService, *refusal);
        auto* db = session->OpenDatabase(gEnv.dbName, gEnv.dbUser + QLatin1Char('/') + gEnv.dbPassword, 0,
                                         gEnv.folders[folder::Program], gEnv.sessionSettings);
        // The new session is published only after OpenDatabase returns, so a failed open leaves
        // both pointers null.
        gOraSession = std::move(session);
        gOraDatabase = db;
        runProbes();
    });
    LIB_SetBusyPointer(false);
    return result;
}

// Asked of the server on first need, so that a connect costs no statement more.
bool LIB_ServerEnforcesRights() {
    if (gOraDatabase == nullptr)
        return false;
    if (rightsDecision && rightsDecision->connection == connectionNumber &&
        rightsDecision->database == gOraDatabase)
        return rightsDecision->enforced;
    bool enforced = false;
    try {
        // Rights are enforced only on a PostgreSQL server that has an operator_login table; every
        // other dialect answers false.
        enforced = gOraDatabase->dialect() == vellum::db::Dialect::PostgreSQL &&
                   gOraDatabase->engine().tableExists(QStringLiteral("operator_login"));
    } catch (const DbError&) {
        // Undecided: the next call asks again; meanwhile the server refuses what it does not grant.
        return false;
    }
    // The cache is written only after a definite answer.
    rightsDecision = RightsDecision{connectionNumber, gOraDatabase, enforced};
    return enforced;
}

short LIB_DB_Close() {
    // Always succeeds; the connection itself is dropped in LIB_DB_EndSession.
    return 0;
}

void LIB_DB_EndSession() {
    // Dropping the connection here lets a server end the session cleanly instead of timing it out.
    ++connectionNumber;
    gOraDatabase = nullptr;
    gOraSession.reset();
}

// The transaction routines record their failures like the others: an error escaping into the event
// loop would end the program, and a commit that did not happen must not pass for one.
short LIB_DB_BeginTrans() {
    // gblnInTrans is set only after BeginTrans returns without throwing.
    return trapped(errkind::Execute, "LIB_DB_BeginTrans", [] {
        session().BeginTrans();
        gblnInTrans = true;
    });
}

short LIB_DB_CommitTrans() {
    gblnInTrans = false;
    return trapped(errkind::Execute, "LIB_DB_CommitTrans", [] { session().CommitTrans(); });
}

short LIB_DB_Rollback() {
    gblnInTrans = false;
    return trapped(errkind::Execute, "LIB_DB_Rollback", [] { session().Rollback(); });
}

short LIB_DB_Select(const QString& sql, SelectResult& result) {
    return selectInto(sql, result, SelectResult::Decoding::Plain);
}

short LIB_DB_SelectDump(const QString& sql, SelectResult& result) {
    return selectInto(sql, result, SelectResult::Decoding::Dump);
}

short LIB_DB_SelectDumpCols(QString& sql, SelectResult& result) {
    // The caller's sql is rewritten in place, and only when the wide MARC layout was detected at
    // connect.
    if (gEnv.wideMarc)
        sql = LIB_DumpWideColumns(sql);
    return LIB_DB_SelectDump(sql, result);
}

QString LIB_DumpWideColumns(const QString& sql) {
    QString text = sql;
    // Only the all-lowercase spellings of the three keywords are uppercased. Mixed-case forms are
    // not, and the searches below look only for the uppercase ones.
    text.replace(QLatin1String("select"), QLatin1String("SELECT"))
        .replace(QLatin1String("distinct"), QLatin1String("DISTINCT"))
        .replace(QLatin1String("from"), QLatin1String("FROM"));
    // Everything up to and including the first SELECT is dropped, and the select list runs to the
    // first FROM.
    text = text.mid(text.indexOf(QLatin1String("SELECT")) + 6);
    const qsizetype from = text.indexOf(QLatin1String("FROM"));
    QString list = text.left(from);
    const QString rest = text.mid(from + 4);
    const bool distinct = list.contains(QLatin1String("DISTINCT"));
    list.remove(QLatin1String("DISTINCT"));
    QStringList items;
    for (const QString& raw : list.split(QLatin1Char(','))) {
        // Each item is uppercased and trimmed before matching, so the rewritten list is uppercase
        // throughout.
        QString item = raw.toUpper().trimmed();
        for (const QString& wide : wideColumns()) {
            if (item.contains(wide)) {
                item = QStringLiteral(" dump(") + item + QStringLiteral(",16) ");
                break;
            }
        }
        items << item;
    }
    // For example, "select m_title, x from t" becomes "SELECT  dump(M_TITLE,16) ,X FROM  t".
    // DISTINCT, if present, is put back right after SELECT.
    return QStringLiteral("SELECT ") + (distinct ? QStringLiteral(" DISTINCT ") : QString()) +
           items.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + rest;
}

// Only empty literals change: a doubled quote inside a literal (O''Brien) is text, not an empty value.
QString LIB_BlankEmptyLiterals(const QString& sql) {
    auto tokens = vellum::db::tokenizeSql(sql);
    for (auto& token : tokens) {
        // Only a token whose entire text is '' becomes a one-space literal.
        if (token.is(vellum::db::SqlToken::Kind::String) && token.text == QLatin1String("''"))
            token.text = QStringLiteral("' '");
    }
    return vellum::db::joinSql(tokens);
}

short LIB_DB_Execute(const QString& sql, short blankEmpty) {
    return trapped(errkind::Execute, "LIB_DB_Execute", [&] {
        QString text = sql.trimmed();
        // Empty literals are blanked only when blankEmpty is exactly 1.
        if (blankEmpty == 1)
            text = LIB_BlankEmptyLiterals(text);
        database().ExecuteSQL(text);
    });
}

short LIB_DB_ExecuteBound(const QString& sql, const QVariantList& binds) {
    // Failures are recorded under the name LIB_DB_Execute, the same as unbound statements.
    return trapped(errkind::Execute, "LIB_DB_Execute", [&] { database().ExecuteBound(sql, binds); });
}

short LIB_DB_CallProc(const QString& call, short blankEmpty) {
    return trapped(errkind::Execute, "LIB_DB_CallProc", [&] {
        QString text = call.trimmed();
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        if (space < 0)
            throw DbError(
                vellum::db::ora::PlsqlError,
                QStringLiteral("PLS-00103: a call needs its procedure name and arguments (%1)").arg(text));
        // The first space separates the name from the arguments, so "P_X 1,'a'" becomes
        // "P_X(1,'a')", which runs as "Begin P_X(1,'a'); end;".
        text = text.left(space) + QLatin1Char('(') + text.mid(space + 1) + QLatin1Char(')');
        if (blankEmpty == 1)
            text = LIB_BlankEmptyLiterals(text);
        database().ExecuteSQL(QStringLiteral("Begin ") + text + QStringLiteral("; end;"));
    });
}

int LIB_DB_LastOraError() {
    if (gOraDatabase == nullptr)
        return -1;
    // This reads the database's last server text, not gLastErr, and returns -1 when there is no
    // connection.
    return oraNumberOf(gOraDatabase->LastServerErrText());
}

std::map<QString, int> LIB_DB_TextWidths(const QString& table) {
    std::map<QString, int> widths;
    if (trapped(errkind::Execute, "LIB_DB_TextWidths",
                [&] { widths = database().engine().textWidths(table); }) != 0)
        gLastErr = LastErrorRecord{};
    return widths;
}

QString LIB_SQLStr(const QVariant& value) {
    // A null value becomes an empty quoted literal.
    if (value.isNull())
        return QStringLiteral("''");
    QString text = value.toString();
    // Embedded quotes are doubled, so O'Brien becomes 'O''Brien'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString LIB_SQLLikePrefix(const QString& text) {
    static const QRegularExpression special(QStringLiteral("([!%_])"));
    QString escaped = text;
    // Each !, % and _ is prefixed with the escape character !, so "50%" gives '50!%%' ESCAPE '!'.
    escaped.replace(special, QStringLiteral("!\\1"));
    return LIB_SQLStr(escaped + QLatin1Char('%')) + QStringLiteral(" ESCAPE '!'");
}

QString LIB_GetServerDate() {
    QString value;
    trapped(errkind::Execute, "LIB_DB_CallProc", [&] {
        auto& db = database();
        // SVRDATE is registered as an output parameter for the call, and it is removed on both the
        // failure path and the success path.
        db.Parameters().Add(QStringLiteral("SVRDATE"), QString(), true, 1);
        try {
            db.DbExecuteSQL(QStringLiteral("Begin SYS_GetServerDate(:SVRDATE); end;"));
        } catch (...) {
            db.Parameters().Remove(QStringLiteral("SVRDATE"));
            throw;
        }
        value = db.Parameters().item(QStringLiteral("SVRDATE"))->value.toString();
        db.Parameters().Remove(QStringLiteral("SVRDATE"));
    });
    // On failure the error is recorded under LIB_DB_CallProc and the result is an empty string.
    return value;
}

short LIB_GetDbVersion() {
    // Nothing here is trapped, so a DbError, including one for no connection, reaches the caller.
    auto dynaset = database().CreateDynaset(
        QStringLiteral("select value from NLS_DATABASE_PARAMETERS where PARAMETER='NLS_RDBMS_VERSION'"), 0);
    if (dynaset->RecordCount() == 0)
        return 0;
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)"));
    const auto m = leadingNumber.match(dynaset->Fields(0).value().toString());
    // The leading number of the version text is rounded, so "11.2.0.4.0" captures "11.2" and gives
    // 11. No rows or no match gives 0.
    return m.hasMatch() ? static_cast<short>(std::lround(m.captured(1).toDouble())) : 0;
}

void LIB_RecordRunTimeError(int number, const QString& description, const QString& messageCode) {
    // Replaces the whole error record with a run-time entry that has ORA number -1 and no
    // procedure name.
    gLastErr = LastErrorRecord{errkind::RunTime, -1, messageCode, description, QString(), number};
}
