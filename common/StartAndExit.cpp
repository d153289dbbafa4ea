#include "StartAndExit.h"

#include "ErrorReport.h"
#include "LogFile.h"
#include "PwdScramble.h"
#include "RuntimeEnv.h"
#include "basLibCommon.h"

#include <cstdlib>
#include <utility>

namespace {

ExitHandler& exitHandler() {
    static ExitHandler handler = [](int status) { std::exit(status); };
    return handler;
}

// A whole number of seconds from the server profile; absent or not a positive number keeps the default.
int secondsFrom(const IniFile& ini, const QString& key, int fallback) {
    bool ok = false;
    const int seconds = ini.value(gEnv.serverProfile, key).toInt(&ok);
    return ok && seconds > 0 ? seconds : fallback;
}

vellum::db::SessionSettings sessionSettingsFrom(const IniFile& ini) {
    const vellum::db::SessionSettings defaults;
    return {.statementTimeoutSeconds =
                secondsFrom(ini, QStringLiteral("StatementTimeout"), defaults.statementTimeoutSeconds),
            .lockTimeoutSeconds =
                secondsFrom(ini, QStringLiteral("LockTimeout"), defaults.lockTimeoutSeconds),
            .keepAliveIdleSeconds =
                secondsFrom(ini, QStringLiteral("KeepAliveIdle"), defaults.keepAliveIdleSeconds),
            .keepAliveIntervalSeconds =
                secondsFrom(ini, QStringLiteral("KeepAliveInterval"), defaults.keepAliveIntervalSeconds),
            .keepAliveCount = secondsFrom(ini, QStringLiteral("KeepAliveCount"), defaults.keepAliveCount)};
}

} // namespace

short LIB_ReadIni() {
    const QString programFolder = LIB_ProgramFolder();
    // The folders first, so that the reason for a refused file reaches the log.
    LIB_BuildFolderTable(programFolder);
    IniFile ini;
    QString problem;
    if (!ini.load(programFolder + QStringLiteral("vellum.ini"), &problem)) {
        LIB_WriteLogFile(problem, logmode::Append);
        LIB_RecordRunTimeError(runtimeerr::FileNotFound, problem);
        return -1;
    }
    gEnv.serverProfile = ini.value(QStringLiteral("LIB-DATA"), QStringLiteral("LIB_SERVER"));
    gEnv.dbName = ini.value(gEnv.serverProfile, QStringLiteral("DSN"));
    gEnv.dbUser = ini.value(gEnv.serverProfile, QStringLiteral("UID"));
    gEnv.dbPassword = LIB_UnscramblePassword(ini.value(gEnv.serverProfile, QStringLiteral("PWD")));
    gEnv.sessionSettings = sessionSettingsFrom(ini);
    return 0;
}

short LIB_LoadSysData() {
    gstrSQL = QStringLiteral("SELECT msg_id, msg_content FROM msg_mst ORDER BY msg_id DESC");
    if (LIB_DB_Select(gstrSQL, gEnv.messageRows) != 0) {
        LIB_DB_ShowError();
        return -1;
    }
    if (gEnv.messageRows.recordCount() == 0) {
        // Without texts no later message could be shown; the start stops here.
        LIB_WriteLogFile(QStringLiteral("the message table msg_mst is empty"), logmode::Append);
        return -1;
    }
    gstrSQL = QStringLiteral("SELECT sys_para_code,sys_para_value FROM sys_comm_para ORDER BY sys_para_code");
    if (LIB_DB_Select(gstrSQL, gEnv.parameterRows) != 0) {
        LIB_DB_ShowError();
        return -1;
    }
    return 0;
}

void LIB_Exit(int status) {
    if (LIB_DB_Close() != 0)
        LIB_DB_ShowError();
    LIB_DB_EndSession();
    exitHandler()(status);
}

void LIB_SetExitHandler(ExitHandler handler) {
    exitHandler() = std::move(handler);
}
