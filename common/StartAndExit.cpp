/*
 * Reads vellum.ini into gEnv, loads the message and parameter tables, and ends the program through
 * a replaceable exit handler. LIB_ReadIni sets gEnv.serverProfile before sessionSettingsFrom runs,
 * because every session setting is looked up in that profile's section. Whole-number settings all
 * pass through settingFrom, which range-checks them and falls back to the default-constructed
 * values. LIB_Exit always closes the session before calling the handler, and a handler that
 * returns lets LIB_Exit return as well.
 */
#include "StartAndExit.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "EscapeText.h"
#include "LogFile.h"
#include "PwdScramble.h"
#include "RuntimeEnv.h"
#include "basLibCommon.h"

#include <cstdlib>
#include <utility>

namespace {

// A function-local static holds the handler, so a replacement made through LIB_SetExitHandler
// lasts for every later exit. The default leaves through std::exit.
ExitHandler& exitHandler() {
    static ExitHandler handler = [](int status) { std::exit(status); };
    return handler;
}

const QString PackagesSection = QStringLiteral("Packages");

// The key to look up, the largest accepted value, and the value used when the entry is absent or
// out of range.
struct WholeNumberSetting {
    const char* key;
    int largest;
    int fallback;
};

// A whole number from 1 to the setting's largest; an absent key keeps the default quietly, any other
// value keeps it with a note in the day's log.
int settingFrom(const IniFile& ini, const QString& section, const WholeNumberSetting& setting) {
    const QString key = QLatin1String(setting.key);
    const QString text = ini.value(section, key);
    // An empty value counts as absent and is not logged.
    if (text.isEmpty())
        return setting.fallback;
    bool ok = false;
    // toInt rejects text such as "abc" or "3.5". With largest 127, the text "200" parses but falls
    // outside the range, so it also keeps the fallback.
    const int number = text.toInt(&ok);
    if (ok && number >= 1 && number <= setting.largest)
        return number;
    // The note gives the section, key, value, largest value and default. Control characters in the
    // section and value are escaped before they reach the log line.
    LIB_WriteLogFile(QStringLiteral("vellum.ini：[%1]节的%2=%3不是1到%4之间的整数，改用默认值%5")
                         .arg(LIB_EscapeControls(section), key, LIB_EscapeControls(text),
                              QString::number(setting.largest), QString::number(setting.fallback)),
                     logmode::Append);
    return setting.fallback;
}

// Seconds beyond a day would only hide a hung server; keepalives stop where TCP does.
constexpr int LongestTimeoutSeconds = 24 * 60 * 60;
constexpr int LongestKeepAliveSeconds = 32767;
constexpr int MostKeepAliveProbes = 127;

// The defaults come from a default-constructed SessionSettings, so an unset key changes nothing.
vellum::db::SessionSettings sessionSettingsFrom(const IniFile& ini) {
    const vellum::db::SessionSettings defaults;
    const auto seconds = [&](const char* key, int largest, int fallback) {
        return settingFrom(ini, gEnv.serverProfile, {key, largest, fallback});
    };
    return {.statementTimeoutSeconds =
                seconds("StatementTimeout", LongestTimeoutSeconds, defaults.statementTimeoutSeconds),
            .lockTimeoutSeconds = seconds("LockTimeout", LongestTimeoutSeconds, defaults.lockTimeoutSeconds),
            .keepAliveIdleSeconds =
                seconds("KeepAliveIdle", LongestKeepAliveSeconds, defaults.keepAliveIdleSeconds),
            .keepAliveIntervalSeconds =
                seconds("KeepAliveInterval", LongestKeepAliveSeconds, defaults.keepAliveIntervalSeconds),
            .keepAliveCount = seconds("KeepAliveCount", MostKeepAliveProbes, defaults.keepAliveCount)};
}

// The largest unpacked size is given in megabytes and comes to 102400.
constexpr int LargestPackageMB = 100 * 1024;
constexpr int MostPackageEntries = 1000000;

// Both limits come from the [Packages] section, independent of the server profile.
PackageLimits packageLimitsFrom(const IniFile& ini) {
    const PackageLimits defaults;
    return {.maxUnpackedMB = settingFrom(ini, PackagesSection,
                                         {"MaxUnpackedMB", LargestPackageMB, defaults.maxUnpackedMB}),
            .maxEntries =
                settingFrom(ini, PackagesSection, {"MaxEntries", MostPackageEntries, defaults.maxEntries})};
}

} // namespace

short LIB_ReadIni() {
    const QString programFolder = LIB_ProgramFolder();
    // The folders first, so that the reason for a refused file reaches the log.
    LIB_BuildFolderTable(programFolder);
    IniFile ini;
    QString problem;
    // A file that cannot be loaded is both logged and recorded as a FileNotFound run-time error,
    // and gEnv is left untouched.
    if (!ini.load(programFolder + QStringLiteral("vellum.ini"), &problem)) {
        LIB_WriteLogFile(problem, logmode::Append);
        LIB_RecordRunTimeError(runtimeerr::FileNotFound, problem);
        return -1;
    }
    // Lines the loader skipped are logged one note each, and reading goes on.
    for (const QString& note : ini.skipped)
        LIB_WriteLogFile(note, logmode::Append);
    gEnv.serverProfile = ini.value(QStringLiteral("LIB-DATA"), QStringLiteral("LIB_SERVER"));
    gEnv.dbName = ini.value(gEnv.serverProfile, QStringLiteral("DSN"));
    gEnv.dbUser = ini.value(gEnv.serverProfile, QStringLiteral("UID"));
    // The PWD value is kept scrambled in the file and unscrambled only here, into gEnv.
    gEnv.dbPassword = LIB_UnscramblePassword(ini.value(gEnv.serverProfile, QStringLiteral("PWD")));
    gEnv.sessionSettings = sessionSettingsFrom(ini);
    gEnv.packageLimits = packageLimitsFrom(ini);
    return 0;
}

short LIB_LoadSysData() {
    // A failed select is shown through LIB_DB_ShowError, while the empty-table case below is only
    // logged.
    if (!dbSelect(QStringLiteral("SELECT msg_id, msg_content FROM msg_mst ORDER BY msg_id DESC"),
                  gEnv.messageRows)) {
        LIB_DB_ShowError();
        return -1;
    }
    if (gEnv.messageRows.recordCount() == 0) {
        // Without texts no later message could be shown; the start stops here.
        LIB_WriteLogFile(QStringLiteral("the message table msg_mst is empty"), logmode::Append);
        return -1;
    }
    if (!dbSelect(
            QStringLiteral("SELECT sys_para_code,sys_para_value FROM sys_comm_para ORDER BY sys_para_code"),
            gEnv.parameterRows)) {
        LIB_DB_ShowError();
        return -1;
    }
    return 0;
}

void LIB_CloseSession() {
    // LIB_DB_EndSession runs even when closing fails, so the connection is always dropped.
    if (LIB_DB_Close() != 0)
        LIB_DB_ShowError();
    LIB_DB_EndSession();
}

void LIB_Exit(int status) {
    // The session is closed before the handler runs, so a test handler sees it already ended.
    LIB_CloseSession();
    exitHandler()(status);
}

void LIB_SetExitHandler(ExitHandler handler) {
    exitHandler() = std::move(handler);
}
