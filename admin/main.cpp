#include "AdminCommands.h"
#include "PasswordHash.h"
#include "PwdScramble.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

void print(const QString& text) {
    std::fprintf(stdout, "%s\n", qUtf8Printable(text));
}
void printError(const QString& text) {
    std::fprintf(stderr, "vellum-admin: %s\n", qUtf8Printable(text));
}

// Reads a secret from the terminal without echoing it.
std::optional<QString> promptSecret(const char* prompt) {
    if (isatty(STDIN_FILENO) == 0)
        return std::nullopt;
    std::fprintf(stderr, "%s", prompt);
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios silent = old;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    std::string line;
    std::getline(std::cin, line);
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fprintf(stderr, "\n");
    return QString::fromStdString(line);
}

// ROOT's password: the environment, a prompt, or (for a demo) a random one printed once.
std::optional<QString> rootPassword(bool allowRandom, bool& generated) {
    generated = false;
    const QString fromEnv = qEnvironmentVariable("VELLUM_ROOT_PASSWORD");
    if (!fromEnv.isEmpty())
        return fromEnv;
    if (allowRandom) {
        generated = true;
        return LIB_RandomPassword();
    }
    return promptSecret("Password for ROOT: ");
}

int runInit(const QCommandLineParser& parser) {
    const QString dsn = parser.value(QStringLiteral("dsn"));
    if (dsn.isEmpty()) {
        printError(QStringLiteral("init needs --dsn"));
        return 2;
    }
    bool generated = false;
    const auto password = rootPassword(false, generated);
    if (!password) {
        printError(QStringLiteral("set VELLUM_ROOT_PASSWORD or run from a terminal to give ROOT's password"));
        return 2;
    }
    const auto result = vellum::admin::initDatabase(dsn, parser.value(QStringLiteral("uid")),
                                                    qEnvironmentVariable("VELLUM_DB_PASSWORD"), *password,
                                                    parser.isSet(QStringLiteral("demo-data")));
    print(result.message);
    return 0;
}

int runDemo(const QStringList& args) {
    if (args.size() != 2) {
        printError(QStringLiteral("usage: vellum-admin demo DIR"));
        return 2;
    }
    bool generated = false;
    const auto password = rootPassword(true, generated);
    const auto result = vellum::admin::createDemoFolder(args[1], *password);
    for (const QString& line : vellum::admin::demoReport(result, *password, generated))
        print(line);
    return 0;
}

int runScramble() {
    QString secret = qEnvironmentVariable("VELLUM_DB_PASSWORD");
    if (secret.isEmpty()) {
        const auto typed = promptSecret("Database password: ");
        if (!typed) {
            printError(QStringLiteral("set VELLUM_DB_PASSWORD or run from a terminal"));
            return 2;
        }
        secret = *typed;
    }
    print(LIB_ScramblePassword(secret));
    return 0;
}

int runSetPassword(const QCommandLineParser& parser, const QStringList& args) {
    if (!parser.isSet(QStringLiteral("dsn")) || args.size() != 2) {
        printError(QStringLiteral("usage: vellum-admin set-password --dsn DSN [--uid USER] OPERATOR"));
        return 2;
    }
    QString secret = qEnvironmentVariable("VELLUM_NEW_PASSWORD");
    if (secret.isEmpty()) {
        const auto typed = promptSecret("New password: ");
        const auto again = typed ? promptSecret("New password again: ") : std::nullopt;
        if (!typed || !again) {
            printError(QStringLiteral("set VELLUM_NEW_PASSWORD or run from a terminal"));
            return 2;
        }
        if (*typed != *again) {
            printError(QStringLiteral("the two passwords differ; nothing changed"));
            return 1;
        }
        secret = *typed;
    }
    print(vellum::admin::setOperatorPassword(parser.value(QStringLiteral("dsn")),
                                             parser.value(QStringLiteral("uid")),
                                             qEnvironmentVariable("VELLUM_DB_PASSWORD"), args[1], secret));
    return 0;
}

// Ctrl+C asks a running job to stop after the row under way.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void requestStop(int) {
    interrupted = 1;
}

int runRepair(const QStringList& args) {
    bool isNumber = false;
    const int job = args.value(1).toInt(&isNumber);
    if (args.size() != 2 || !isNumber) {
        printError(QStringLiteral("usage: vellum-admin repair JOB (1 to 5)"));
        return 2;
    }
    const vellum::admin::ProgramSession session;
    std::signal(SIGINT, requestStop);
    const auto result = vellum::admin::runRepairJob(
        job, [](const QString& line) { std::fprintf(stderr, "%s\n", qUtf8Printable(line)); },
        [] { return interrupted != 0; });
    print(result.summary);
    return result.allSucceeded ? 0 : 1;
}

int runResetYearCounters() {
    const vellum::admin::ProgramSession session;
    const auto result = vellum::admin::resetYearCounters();
    print(result.summary);
    return result.allSucceeded ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vellum-admin"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sets up and maintains databases for vellum-sys.\n\n"
        "  init --dsn DSN [--uid USER] [--demo-data]  create the schema (ROOT's password from\n"
        "                                             VELLUM_ROOT_PASSWORD or a prompt; a server\n"
        "                                             password from VELLUM_DB_PASSWORD)\n"
        "  demo DIR                                   make a demo program folder\n"
        "  scramble                                   print the PWD value of vellum.ini for a password\n"
        "                                             (from VELLUM_DB_PASSWORD or a prompt)\n"
        "  set-password --dsn DSN [--uid USER] OPERATOR  set an operator's password (from\n"
        "                                             VELLUM_NEW_PASSWORD or a prompt)\n"
        "  repair JOB                                 run repair job 1 to 5 of the maintenance tools on\n"
        "                                             the database of the program folder $VELLUM_HOME\n"
        "  reset-year-counters                        set the yearly circulation counters to zero there"));
    parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Print the version."));
    parser.addOption(version);
    parser.addOption({QStringLiteral("dsn"), QStringLiteral("The database."), QStringLiteral("DSN")});
    parser.addOption({QStringLiteral("uid"), QStringLiteral("The database user."), QStringLiteral("USER")});
    parser.addOption({QStringLiteral("demo-data"), QStringLiteral("Add the demo data set.")});
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("init, demo, scramble, set-password, repair or reset-year-counters"));
    parser.process(app);
    if (parser.isSet(version)) {
        print(vellum::admin::clientVersionText());
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    try {
        if (command == QLatin1String("init"))
            return runInit(parser);
        if (command == QLatin1String("demo"))
            return runDemo(args);
        if (command == QLatin1String("scramble"))
            return runScramble();
        if (command == QLatin1String("set-password"))
            return runSetPassword(parser, args);
        if (command == QLatin1String("repair"))
            return runRepair(args);
        if (command == QLatin1String("reset-year-counters"))
            return runResetYearCounters();
    } catch (const std::exception& e) {
        printError(QString::fromUtf8(e.what()));
        return 1;
    }
    parser.showHelp(2);
}
