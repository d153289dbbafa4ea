#pragma once

#include "SelectResult.h"

#include <QString>
#include <QVariant>
#include <map>
#include <memory>

namespace vellum::db {
class OraSession;
class OraDatabase;
class ProcedureRegistry;
} // namespace vellum::db

// Kinds of the last-error record.
namespace errkind {
inline constexpr int RunTime = 0;
inline constexpr int Connect = 1001;
inline constexpr int Close = 1002;
inline constexpr int Select = 1003;
inline constexpr int Execute = 1005;
inline constexpr int LogFile = 1007;
} // namespace errkind

// Numbers of the run-time errors the routines record or treat apart.
namespace runtimeerr {
inline constexpr int InvalidCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int FileNotFound = 53;
inline constexpr int ObjectUnloaded = 364; // a window closed while it loaded: nothing to report
} // namespace runtimeerr

struct LastErrorRecord {
    int kind = errkind::RunTime;
    int oraNumber = -1;
    QString messageCode;
    QString description;
    QString procedure;
    int runTimeNumber = 0; // the run-time error's number, for kind 0
};

// Session state shared by every window.
extern QString gstrSQL;
extern short gintRet;
extern SelectResult gvarResult;
extern std::unique_ptr<vellum::db::OraSession> gOraSession;
extern vellum::db::OraDatabase* gOraDatabase;
extern bool gblnInTrans;
extern LastErrorRecord gLastErr;
extern QString gstrOperNo;

// The stored procedures every session can call; set once before the first connect.
void LIB_SetProcedureRegistry(const vellum::db::ProcedureRegistry* registry);

short LIB_DB_Connect();
// Whether the server itself refuses what the operator's rights do not allow: a PostgreSQL database on
// which every operator logs in as a role of their own (it holds table operator_login). Decided once per
// connection; false while there is none.
bool LIB_ServerEnforcesRights();
short LIB_DB_Close();
// Drops the connection. Every way out of the program runs it before Qt's database registry goes.
void LIB_DB_EndSession();
short LIB_DB_BeginTrans();
short LIB_DB_CommitTrans();
short LIB_DB_Rollback();
short LIB_DB_Select(const QString& sql, SelectResult& result);
short LIB_DB_SelectDump(const QString& sql, SelectResult& result);
short LIB_DB_SelectDumpCols(QString& sql, SelectResult& result);
short LIB_DB_Execute(const QString& sql, short blankEmpty);
// One statement in the engine's own SQL with "?" placeholders bound to the values, for work that runs
// the same statement many times; errors as LIB_DB_Execute.
short LIB_DB_ExecuteBound(const QString& sql, const QVariantList& binds);
short LIB_DB_CallProc(const QString& call, short blankEmpty);
// The widths of a table's text columns by lower-case name; none when they cannot be read.
std::map<QString, int> LIB_DB_TextWidths(const QString& table);
int LIB_DB_LastOraError();
QString LIB_SQLStr(const QVariant& value);
// The right side of a LIKE that finds the values beginning with text as typed: "%" and "_" in it are
// taken as themselves on every engine.
QString LIB_SQLLikePrefix(const QString& text);
QString LIB_GetServerDate();
short LIB_GetDbVersion();

// Records a run-time error raised inside a window (kind 0) so that LIB_DB_ShowError reports it.
void LIB_RecordRunTimeError(int number, const QString& description, const QString& messageCode = {});

// The select-list rewriting of LIB_DB_SelectDumpCols, applied only while the wide-MARC flag holds.
QString LIB_DumpWideColumns(const QString& sql);
// Every empty literal '' of a statement as ' ' (Oracle stores '' as null).
QString LIB_BlankEmptyLiterals(const QString& sql);
