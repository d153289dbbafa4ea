#include "RuntimeEnv.h"

#include "LibMsg.h"
#include "OraObjects.h"
#include "PwdScramble.h"
#include "basLibCommon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdlib>

RuntimeEnvironment gEnv;

namespace {

constexpr qsizetype ProfileValueLimit = 255; // the profile call reads into a 256-character buffer

ExitHandler& exitHandler() {
    static ExitHandler handler = [](int status) { std::exit(status); };
    return handler;
}

QString withSeparator(const QString& folderPath) {
    QString path = QDir::toNativeSeparators(QDir::cleanPath(folderPath));
    if (!path.endsWith(QDir::separator()))
        path += QDir::separator();
    return path;
}

QString subFolder(const QString& base, const QString& relative) {
    return base + QDir::toNativeSeparators(relative) + QDir::separator();
}

QString serverDateTime() {
    gEnv.serverDateTime = LIB_GetServerDate();
    return gEnv.serverDateTime;
}

QVariant folderFor(int n) {
    static const int entryOf[] = {folder::Program,   folder::Bin,      folder::Doc,  folder::Tmp,
                                  folder::Cfg,       folder::Log,      folder::Dat,  folder::BaseParam,
                                  folder::CardParam, folder::Template, folder::Z3950};
    return gEnv.folders[static_cast<size_t>(entryOf[n - 10])];
}

QString parameterText(int code) {
    const int lookedUp = code == 142 ? 14 : code;
    const SelectResult& rows = gEnv.parameterRows;
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r) {
        bool numeric = false;
        const int rowCode = rows.textView(r, 0).trimmed().toInt(&numeric);
        if (numeric && rowCode == lookedUp)
            return rows.text(r, 1);
    }
    return {};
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

QString LIB_ProgramFolder() {
    const QString home = qEnvironmentVariable("VELLUM_HOME");
    if (!home.isEmpty())
        return withSeparator(QFileInfo(home).absoluteFilePath());
    return withSeparator(QCoreApplication::applicationDirPath());
}

void LIB_BuildFolderTable(const QString& programFolder) {
    auto& f = gEnv.folders;
    f[folder::Program] = withSeparator(programFolder);
    f[folder::Bin] = subFolder(f[folder::Program], QStringLiteral("BIN"));
    f[folder::Doc] = subFolder(f[folder::Program], QStringLiteral("DOC"));
    f[folder::Cfg] = subFolder(f[folder::Program], QStringLiteral("CFG"));
    f[folder::Log] = subFolder(f[folder::Program], QStringLiteral("LOG"));
    f[folder::Tmp] = subFolder(f[folder::Program], QStringLiteral("TMP"));
    f[folder::Dat] = subFolder(f[folder::Program], QStringLiteral("DAT"));
    f[folder::BaseParam] = subFolder(f[folder::Cfg], QStringLiteral("BM/BaseParam"));
    f[folder::CardParam] = subFolder(f[folder::Cfg], QStringLiteral("BM/CardParam"));
    f[folder::Template] = subFolder(f[folder::Cfg], QStringLiteral("BM/Template"));
    f[folder::Z3950] = subFolder(f[folder::Cfg], QStringLiteral("BM/Z3950"));
}

bool IniFile::load(const QString& path, QString* problem) {
    entries.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (problem != nullptr)
            *problem = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    static const QRegularExpression sectionLine(QStringLiteral(R"(^\[([^\]]*)\]$)"));
    QTextStream in(&file);
    QString section;
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (const auto m = sectionLine.match(line); m.hasMatch()) {
            section = m.captured(1).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || section.isEmpty()) {
            if (problem != nullptr)
                *problem = QStringLiteral("%1, line %2: \"%3\" is neither a [section] nor key=value")
                               .arg(path)
                               .arg(lineNumber)
                               .arg(line);
            return false;
        }
        entries.push_back({section, line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    }
    return true;
}

QString IniFile::value(const QString& section, const QString& key) const {
    for (const Entry& e : entries) {
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
            e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.value.left(ProfileValueLimit);
    }
    return {};
}

short LIB_ReadIni() {
    const QString programFolder = LIB_ProgramFolder();
    // The folders first, so that the reason for a refused file reaches the log.
    LIB_BuildFolderTable(programFolder);
    IniFile ini;
    QString problem;
    if (!ini.load(programFolder + QStringLiteral("vellum.ini"), &problem)) {
        LIB_WriteLogFile(problem, 0);
        LIB_RecordRunTimeError(53, problem);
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
        LIB_WriteLogFile(QStringLiteral("the message table msg_mst is empty"), 0);
        return -1;
    }
    gstrSQL = QStringLiteral("SELECT sys_para_code,sys_para_value FROM sys_comm_para ORDER BY sys_para_code");
    if (LIB_DB_Select(gstrSQL, gEnv.parameterRows) != 0) {
        LIB_DB_ShowError();
        return -1;
    }
    return 0;
}

QVariant LIB_GetEnv(int n) {
    switch (n) {
    case 0:
        return serverDateTime();
    case 1:
        return serverDateTime().left(10);
    case 2:
        return serverDateTime().right(8);
    case 3:
        return gEnv.workstationLocation;
    case 4:
        return gstrOperNo;
    case 5:
        return gEnv.storedPassword;
    case 7:
        return serverDateTime().left(4);
    case 8:
        return true;
    case 9: {
        const QString now = serverDateTime();
        return now.left(10) + QLatin1Char(' ') + now.mid(10);
    }
    default:
        if (n >= 10 && n <= 20)
            return folderFor(n);
        return {};
    }
}

QVariant LIB_GetSysPara(int code) {
    const QString value = parameterText(code);
    switch (code) {
    case 3:
    case 4:
    case 7:
    case 11:
    case 39:
    case 40:
        return value == QLatin1String("1");
    case 29:
        return value.trimmed() == QLatin1String("1");
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
    case 12:
        return value.trimmed().toDouble();
    case 14:
        return value.section(QLatin1Char(','), 0, 0);
    case 142:
        return value.section(QLatin1Char(','), 1, 1);
    case 20: {
        QString text = value.isEmpty() ? QStringLiteral(" ") : value;
        return text.replace(QLatin1Char('_'), QLatin1Char(' '));
    }
    case 22:
        return value.trimmed();
    case 28: {
        const QString trimmed = value.trimmed();
        return trimmed.isEmpty() ? QVariant(-1) : QVariant(trimmed);
    }
    default:
        return value;
    }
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
