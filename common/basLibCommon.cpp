#include "basLibCommon.h"

#include "LibMsg.h"
#include "OraObjects.h"
#include "RuntimeEnv.h"
#include "SqlTokens.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <utility>

using vellum::db::DbError;

QString gstrSQL;
short gintRet = 0;
SelectResult gvarResult;
std::unique_ptr<vellum::db::OraSession> gOraSession;
vellum::db::OraDatabase* gOraDatabase = nullptr;
bool gblnInTrans = false;
LastErrorRecord gLastErr;
QString gstrOperNo;

namespace {

const vellum::db::ProcedureRegistry* procedureRegistry = nullptr;

const vellum::db::ProcedureRegistry& registry() {
    static const vellum::db::ProcedureRegistry none;
    return procedureRegistry != nullptr ? *procedureRegistry : none;
}

int oraNumberOf(const QString& serverText) {
    const qsizetype at = serverText.indexOf(QLatin1String("ORA-"));
    return at < 0 ? -1 : serverText.mid(at + 4, 5).toInt();
}

void record(int kind, const QString& description, const QString& procedure) {
    gLastErr.kind = kind;
    gLastErr.oraNumber = oraNumberOf(description);
    gLastErr.description = description;
    gLastErr.procedure = procedure;
}

// Which key of vellum.ini leaves the connection without a database.
QString missingDsnText() {
    if (gEnv.serverProfile.trimmed().isEmpty())
        return QStringLiteral("vellum.ini names no server profile: key LIB_SERVER of section [LIB-DATA] is "
                              "missing or empty");
    return QStringLiteral("vellum.ini: key DSN of section [%1] is missing or empty").arg(gEnv.serverProfile);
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
        record(kind, e.serverText(), QLatin1String(procedure));
    } catch (const std::exception& e) {
        record(kind, QString::fromUtf8(e.what()), QLatin1String(procedure));
    }
    return -1;
}

void runProbes() {
    auto& db = database();
    if (!db.engine().tableExists(QStringLiteral("vellum_schema")))
        throw DbError(vellum::db::ora::NoSuchTable,
                      QStringLiteral("table or view does not exist: the database holds no vellum schema "
                                     "(create it with vellum-admin init)"));
    auto wide = db.CreateDynaset(QStringLiteral("select marc03 from marc_data where rownum=1"), 0);
    gEnv.wideMarc = wide->Fields(0).Size() > 2000;
    auto marc = db.CreateDynaset(QStringLiteral("select * from marc where rownum=1"), 0);
    gEnv.extendedMarc = marc->FieldCount() > 10;
    gEnv.marcSegment = 60;
    gEnv.clsGroupSession = true;
    gEnv.dbVersion = LIB_GetDbVersion();
}

short selectInto(const QString& sql, SelectResult& result, SelectResult::Decoding decoding) {
    return trapped(errkind::Select, "LIB_DB_Select", [&] {
        auto dynaset = database().CreateDynaset(sql, 0);
        result = SelectResult::fromRows(dynaset->takeRows(), decoding);
    });
}

const QStringList& wideColumns() {
    static const QStringList names{QStringLiteral("M_CALL_NO"),  QStringLiteral("M_TITLE"),
                                   QStringLiteral("M_AUTHOR"),   QStringLiteral("M_PUBLISHER"),
                                   QStringLiteral("M_PUB_YEAR"), QStringLiteral("M_ISBN"),
                                   QStringLiteral("M_CLASSNO"),  QStringLiteral("M_HEADING"),
                                   QStringLiteral("M_SEE"),      QStringLiteral("M_SEEALSO")};
    return names;
}

QString uniqueKeyMessage(const QString& description) {
    static const std::pair<const char*, const char*> keys[] = {
        {"INDI_BARCODE_IDX", "E条码号重复!"},       {"PK_INDI_ACCT", "E财产号重复!"},
        {"PK_CALL_NO_LST", "E索书号重复!"},         {"PK_ORDER", "E订购号重复!"},
        {"PK_ASORD_CATA_DETL", "E征订号重复!"},     {"PK_ASORD_CATA", "E征订目录重复!"},
        {"PK_INPUT_BATCH", "E批次号重复!"},         {"PK_CHECK_ACCT", "E验收批次号重复!"},
        {"PK_READER_CERT", "E读者条码号重复!"},     {"PK_READER", "E读者证件号重复!"},
        {"PK_LOCATION_FUND_DETL", "E订户经费重复!"}};
    const QString upper = description.toUpper();
    for (const auto& [key, message] : keys) {
        if (upper.contains(QLatin1String(key)))
            return QString::fromUtf8(message);
    }
    return QStringLiteral("ECM010");
}

QString referenceMessage(const QString& description) {
    static const std::pair<const char*, const char*> words[] = {{"ITEM", "E该财产已经被相关记录引用!"},
                                                                {"CALL", "E该索书号已经被相关记录引用!"},
                                                                {"MARC", "E该MARC已经被相关记录引用!"},
                                                                {"READER", "E该读者已经被相关记录引用!"}};
    const QString upper = description.toUpper();
    const qsizetype re = upper.indexOf(QLatin1String("_RE"));
    for (const auto& [word, message] : words) {
        const qsizetype at = upper.indexOf(QLatin1String(word));
        if (at >= 0 && (re < 0 || at > re))
            return QString::fromUtf8(message);
    }
    return QStringLiteral("ECM011");
}

void offerReconnection() {
    if (LIB_ShowMsg(QStringLiteral("S网络非正常中断，重新连接数据库？")) != 1)
        return;
    while (LIB_DB_Connect() != 0) {
        if (LIB_ShowMsg(QStringLiteral("S数据库连接失败，重新连接数据库？")) != 1)
            return;
    }
    LIB_ShowMsg(QStringLiteral("I数据库连接成功！"));
}

bool isSessionLost(int ora) {
    return ora == 28 || ora == 1041 || ora == vellum::db::ora::EndOfChannel ||
           ora == vellum::db::ora::NotConnected;
}

// The message of a database error; empty for a lost session, which offers a reconnection instead.
// A database file's own trouble is told as such, never as a lost network.
QString databaseErrorMessage(const LastErrorRecord& error) {
    namespace ora = vellum::db::ora;
    switch (error.oraNumber) {
    case ora::UniqueViolated:
        return uniqueKeyMessage(error.description);
    case ora::ResourceBusy:
        return QStringLiteral("E该记录已经被锁定!");
    case ora::ChildRecordFound:
        return referenceMessage(error.description);
    case ora::DataBlockCorrupted:
        return QStringLiteral("E数据库文件已损坏，请从备份恢复！");
    case ora::CannotExtend:
        return QStringLiteral("E磁盘已满，数据库无法写入！");
    case ora::CannotOpenFile:
        return QStringLiteral("E无法打开数据库文件！");
    case ora::IoError:
        return QStringLiteral("E数据库文件读写出错！");
    default:
        return isSessionLost(error.oraNumber) ? QString() : QStringLiteral("ECM012");
    }
}

QString runTimeErrorMessage(const LastErrorRecord& error) {
    switch (error.runTimeNumber) {
    case 5:
        return QStringLiteral("ECM204");
    case 6:
        return QStringLiteral("ECM205");
    default:
        return QStringLiteral("ECM206");
    }
}

// The message keeps its kind and text; the database's own reason follows on a second line.
QString withReason(const QString& codeOrText, const QString& reason) {
    return codeOrText.left(1) + LIB_ShownText(codeOrText) + QLatin1Char('\n') + reason.simplified();
}

// What the report shows for the error, as a code or kind-prefixed literal; empty for a lost session.
QString reportedMessage(const LastErrorRecord& error) {
    switch (error.kind) {
    case errkind::RunTime:
        return runTimeErrorMessage(error);
    case errkind::Connect:
        return withReason(QStringLiteral("E与数据库连接失败，启动失败！"), error.description);
    case errkind::Close:
        return QStringLiteral("E关闭数据库出错！系统非正常退出！");
    case errkind::Select:
    case errkind::Execute: {
        const QString message = databaseErrorMessage(error);
        return message.isEmpty() ? message : withReason(message, error.description);
    }
    default:
        return QStringLiteral("ECM002");
    }
}

// The full text goes to the daily log file and to standard error, one line per entry.
void logError(const QString& shown, const LastErrorRecord& error, const QString& sql) {
    QStringList lines{shown};
    if (!shown.contains(error.description))
        lines << error.description;
    lines.removeAll(QString());
    QStringList entries{lines.join(QLatin1Char('\n')).replace(QLatin1Char('\n'), QLatin1String(" | "))};
    if (error.kind == errkind::Select || error.kind == errkind::Execute)
        entries << sql;
    for (const QString& entry : entries) {
        std::fprintf(stderr, "vellum-sys: %s\n", qUtf8Printable(entry));
        if (LIB_GetEnv(8).toBool())
            LIB_WriteLogFile(entry, 0);
    }
}

} // namespace

void LIB_SetProcedureRegistry(const vellum::db::ProcedureRegistry* registryToUse) {
    procedureRegistry = registryToUse;
}

short LIB_DB_Connect() {
    LIB_SetBusyPointer(true);
    const short result = trapped(errkind::Connect, "LIB_DB_Connect", [] {
        auto session = std::make_unique<vellum::db::OraSession>(registry());
        gOraDatabase = nullptr;
        gOraSession.reset();
        if (gEnv.dbName.trimmed().isEmpty())
            throw DbError(vellum::db::ora::UnknownService, missingDsnText());
        auto* db = session->OpenDatabase(gEnv.dbName, gEnv.dbUser + QLatin1Char('/') + gEnv.dbPassword, 0,
                                         gEnv.folders[folder::Program], gEnv.sessionSettings);
        gOraSession = std::move(session);
        gOraDatabase = db;
        runProbes();
    });
    LIB_SetBusyPointer(false);
    return result;
}

short LIB_DB_Close() {
    return 0;
}

void LIB_DB_EndSession() {
    // Dropping the connection here lets a server end the session cleanly instead of timing it out.
    gOraDatabase = nullptr;
    gOraSession.reset();
}

// The transaction routines record their failures like the others: an error escaping into the event
// loop would end the program, and a commit that did not happen must not pass for one.
short LIB_DB_BeginTrans() {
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
    if (gEnv.wideMarc)
        sql = LIB_DumpWideColumns(sql);
    return LIB_DB_SelectDump(sql, result);
}

QString LIB_DumpWideColumns(const QString& sql) {
    QString text = sql;
    text.replace(QLatin1String("select"), QLatin1String("SELECT"))
        .replace(QLatin1String("distinct"), QLatin1String("DISTINCT"))
        .replace(QLatin1String("from"), QLatin1String("FROM"));
    text = text.mid(text.indexOf(QLatin1String("SELECT")) + 6);
    const qsizetype from = text.indexOf(QLatin1String("FROM"));
    QString list = text.left(from);
    const QString rest = text.mid(from + 4);
    const bool distinct = list.contains(QLatin1String("DISTINCT"));
    list.remove(QLatin1String("DISTINCT"));
    QStringList items;
    for (const QString& raw : list.split(QLatin1Char(','))) {
        QString item = raw.toUpper().trimmed();
        for (const QString& wide : wideColumns()) {
            if (item.contains(wide)) {
                item = QStringLiteral(" dump(") + item + QStringLiteral(",16) ");
                break;
            }
        }
        items << item;
    }
    return QStringLiteral("SELECT ") + (distinct ? QStringLiteral(" DISTINCT ") : QString()) +
           items.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + rest;
}

// Only empty literals change: a doubled quote inside a literal (O''Brien) is text, not an empty value.
QString LIB_BlankEmptyLiterals(const QString& sql) {
    auto tokens = vellum::db::tokenizeSql(sql);
    for (auto& token : tokens) {
        if (token.is(vellum::db::SqlToken::Kind::String) && token.text == QLatin1String("''"))
            token.text = QStringLiteral("' '");
    }
    return vellum::db::joinSql(tokens);
}

short LIB_DB_Execute(const QString& sql, short blankEmpty) {
    return trapped(errkind::Execute, "LIB_DB_Execute", [&] {
        QString text = sql.trimmed();
        if (blankEmpty == 1)
            text = LIB_BlankEmptyLiterals(text);
        database().ExecuteSQL(text);
    });
}

short LIB_DB_CallProc(const QString& call, short blankEmpty) {
    return trapped(errkind::Execute, "LIB_DB_CallProc", [&] {
        QString text = call.trimmed();
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        if (space < 0)
            throw DbError(
                vellum::db::ora::PlsqlError,
                QStringLiteral("PLS-00103: a call needs its procedure name and arguments (%1)").arg(text));
        text = text.left(space) + QLatin1Char('(') + text.mid(space + 1) + QLatin1Char(')');
        if (blankEmpty == 1)
            text = LIB_BlankEmptyLiterals(text);
        database().ExecuteSQL(QStringLiteral("Begin ") + text + QStringLiteral("; end;"));
    });
}

short LIB_DB_ShowError() {
    LIB_SetBusyPointer(false);
    const LastErrorRecord error = std::exchange(gLastErr, LastErrorRecord{});
    if (error.kind == errkind::RunTime && error.runTimeNumber == 364)
        return -1;
    const QString message = reportedMessage(error);
    if (message.isEmpty())
        offerReconnection();
    else
        LIB_ShowMsg(message);
    logError(message.isEmpty() ? message : LIB_ShownText(message), error, gstrSQL);
    gLastErr = LastErrorRecord{};
    return 0;
}

int LIB_DB_LastOraError() {
    if (gOraDatabase == nullptr)
        return -1;
    return oraNumberOf(gOraDatabase->LastServerErrText());
}

QString LIB_SQLStr(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("''");
    QString text = value.toString();
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString LIB_GetServerDate() {
    QString value;
    trapped(errkind::Execute, "LIB_DB_CallProc", [&] {
        auto& db = database();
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
    return value;
}

short LIB_GetDbVersion() {
    auto dynaset = database().CreateDynaset(
        QStringLiteral("select value from NLS_DATABASE_PARAMETERS where PARAMETER='NLS_RDBMS_VERSION'"), 0);
    if (dynaset->RecordCount() == 0)
        return 0;
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)"));
    const auto m = leadingNumber.match(dynaset->Fields(0).value().toString());
    return m.hasMatch() ? static_cast<short>(std::lround(m.captured(1).toDouble())) : 0;
}

void LIB_RecordRunTimeError(int number, const QString& description, const QString& messageCode) {
    gLastErr = LastErrorRecord{errkind::RunTime, -1, messageCode, description, QString(), number};
}
