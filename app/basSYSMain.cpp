/*
 * Runs the client's start-up behind the logo window: settings, database connection, system and
 * code data, the updater, a version check, then login mode and an optional login from the command
 * line. Each failing step goes through failStartup, which shows its message and closes the
 * session, and SubMain then returns false. The helpers split an operator/password argument and
 * blank the password in the process's argument memory.
 */
#include "basSYSMain.h"

#include "AppVersion.h"
#include "BusyPointer.h"
#include "CodeCache.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "MarcIndexDefinitions.h"
#include "MessageService.h"
#include "RuntimeEnv.h"
#include "StartAndExit.h"
#include "WindowPlacement.h"
#include "basLibCommon.h"
#include "frmSysLogo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstring>
#include <utility>

namespace {

const QString InitFailed = QStringLiteral("E系统初始化出错，启动失败！");
const QString UpdaterProgram = QStringLiteral("vellum-update");

// The program ends by returning from main, so that everything it made is destroyed in order.
bool failStartup(const QString& message) {
    // An empty message means the failing step has already shown its own.
    if (!message.isEmpty())
        LIB_ShowMsg(message);
    LIB_CloseSession();
    return false;
}

bool versionMatches() {
    if (LIB_GetSysPara(syspara::ServerVersion).toString() == LIB_ClientVersionText())
        return true;
    messageService().show({MsgKind::Error, QStringLiteral("青简文献信息服务系统"),
                           QStringLiteral("客户端和服务端版本不一致。")});
    return false;
}

void loginFromCommandLine(frmSysLogo& logo, const QStringList& arguments) {
    // Clients started by the main window pass the password here rather than on a command line that every
    // user of the machine can read; it goes at once so that no later child process inherits it.
    const QString passedPassword = qEnvironmentVariable("VELLUM_LOGIN_PASSWORD");
    // Removed before the early return below, so it goes even when there is no command line.
    qunsetenv("VELLUM_LOGIN_PASSWORD");
    gEnv.commandLine = LIB_CommandLineText(arguments);
    if (gEnv.commandLine.isEmpty())
        return;
    const auto [operatorNo, password] = LIB_SplitLoginArgument(gEnv.commandLine);
    const bool operatorOnly = !gEnv.commandLine.contains(QLatin1Char('/'));
    logo.setOperatorEntry(operatorNo);
    // Without a slash the password comes from the environment; with one, the command line's
    // password wins even when empty: "op/" logs in with no password.
    logo.setPasswordEntry(operatorOnly ? passedPassword : password);
    logo.login();
}

bool runSteps(frmSysLogo& logo, const QStringList& arguments) {
    logo.showStatus(QStringLiteral("取系统环境变量..."));
    if (LIB_ReadIni() < 0) {
        // exchange reads the reason and resets the global error record, so it is not reported
        // again.
        const QString reason = std::exchange(gLastErr, LastErrorRecord{}).description;
        return failStartup(QStringLiteral("E系统环境出错，启动失败！\n") + reason);
    }

    logo.showStatus(QStringLiteral("连接数据库..."));
    if (LIB_DB_Connect() < 0) {
        LIB_DB_ShowError();
        return failStartup({});
    }

    logo.showStatus(QStringLiteral("初始化系统使用的基本数据..."));
    if (LIB_LoadSysData() < 0)
        return failStartup(InitFailed);

    logo.showStatus(QStringLiteral("初始化代码基本数据..."));
    if (LoadCodeCache() < 0 || LoadMarcIndexDefinitions() < 0)
        return failStartup(InitFailed);

    // Started before the version check, so the updater runs even when start-up then fails on a
    // mismatch.
    LIB_StartUpdater();
    if (!versionMatches())
        return failStartup({});

    logo.showStatus(QStringLiteral("用户登录"));
    logo.enterLoginMode(QStringLiteral("登录"));
    loginFromCommandLine(logo, arguments);
    return true;
}

} // namespace

QString LIB_CommandLineText(const QStringList& arguments) {
    // The program name is dropped: prog a b gives "a b"; no arguments give an empty text.
    return arguments.mid(1).join(QLatin1Char(' '));
}

std::pair<QString, QString> LIB_SplitLoginArgument(const QString& commandLine) {
    // Only the first slash splits: "a/b/c" gives operator "a" and password "b/c".
    const qsizetype slash = commandLine.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {commandLine, QString()};
    return {commandLine.left(slash), commandLine.mid(slash + 1)};
}

void LIB_HideCommandLinePassword(int argc, char** argv) {
    // The command line is read as one text joined by blanks: everything after the first "/" is the password.
    bool inPassword = false;
    // The password spans arguments: for op/pa ss the first argument keeps "op/" and has the rest
    // zeroed, and every later argument is zeroed whole.
    for (int i = 1; i < argc; ++i) {
        char* text = argv[i];
        if (!inPassword) {
            text = std::strchr(text, '/');
            if (text == nullptr)
                continue;
            ++text;
            inPassword = true;
        }
        // Bytes are zeroed in place; argv itself keeps its pointers.
        std::memset(text, 0, std::strlen(text));
    }
}

void LIB_StartUpdater() {
    const QString folder = gEnv.folders[folder::Cfg] + QStringLiteral("Update");
    QDir().mkpath(folder);
    QFile verIni(folder + QDir::separator() + QStringLiteral("ver.ini"));
    if (verIni.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        // The error field is 1 only when the executable's base name equals the one compared here.
        const bool named = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() ==
                           QStringLiteral("系统管理");
        const QString content = QStringLiteral("[sys]\nurl=%1/cloud\nlocVer=%2\nerror=%3\n")
                                    .arg(LIB_GetSysPara(syspara::LibraryWebAddress).toString(),
                                         LIB_GetSysPara(syspara::ServerVersion).toString(),
                                         named ? QStringLiteral("1") : QStringLiteral("0"));
        verIni.write(content.toUtf8());
    }
    const QString updater = gEnv.folders[folder::Program] + UpdaterProgram;
    // A missing or non-executable updater is skipped, after the file was written.
    if (!QFileInfo(updater).isExecutable())
        return;
    // The updater must not inherit a login password handed to this client.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VELLUM_LOGIN_PASSWORD"));
    QProcess process;
    process.setProgram(updater);
    process.setArguments({gEnv.folders[folder::Program]});
    process.setProcessEnvironment(environment);
    // Detached, so the updater outlives this process; a failed start is ignored.
    process.startDetached();
}

bool SubMain(frmSysLogo& logo, const QStringList& arguments) {
    LIB_CenterForm(&logo);
    logo.show();
    LIB_SetBusyPointer(true);
    // Lets the logo paint before the blocking steps run.
    QCoreApplication::processEvents();
    const bool ready = runSteps(logo, arguments);
    LIB_SetBusyPointer(false);
    return ready;
}
