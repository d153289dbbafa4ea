/*
 * Entry point of vellum-admin: one QCommandLineParser holds the options of every command. The
 * first positional argument is looked up in a name table, and the matching handler runs with the
 * parser and all positional arguments. Handlers signal command-line mistakes by throwing
 * UsageError, which main turns into the reason, the help text and exit 2; other std exceptions
 * print the reason and give exit 1. Secrets come from environment variables or a prompt that does
 * not echo, not from options. The catalogue commands all go to runCatalogueCommand, which reads
 * the command name again itself.
 */
#include "AdminCommands.h"
#include "CatalogueCommands.h"
#include "Dsn.h"
#include "MarcCatalogue.h"
#include "PasswordHash.h"
#include "PwdScramble.h"
#include "RepairJobs.h"
#include "basLibCommon.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <termios.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

void print(const QString& text) {
    std::fprintf(stdout, "%s\n", qUtf8Printable(text));
}
// Errors carry the program name so they stand apart from the output on stdout.
void printError(const QString& text) {
    std::fprintf(stderr, "vellum-admin: %s\n", qUtf8Printable(text));
}

// Used for a command-line mistake and, by the handlers, for a secret that could not be got.
constexpr int ExitUsage = 2;

// A mistake on the command line: main prints the reason and the usage text on standard error.
class UsageError : public std::runtime_error {
public:
    // A separate type from the catalogue commands' UsageError; those are caught inside
    // runCatalogueCommand, and only these reach main's handler.
    explicit UsageError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

const QString IsoDate = QStringLiteral("yyyy-MM-dd");

bool isIsoDate(const QString& text) {
    // The format is strict: month and day need two digits each, and a day the month does not have
    // is invalid.
    return QDate::fromString(text, IsoDate).isValid();
}

// Reads a secret from the terminal without echoing it.
std::optional<QString> promptSecret(const char* prompt) {
    // With no terminal on stdin there is nobody to ask and no echo to turn off, so the caller gets
    // nullopt and says how to give the secret instead.
    if (isatty(STDIN_FILENO) == 0)
        return std::nullopt;
    // The prompt goes to stderr so stdout holds only the command's output, such as the value
    // scramble prints.
    std::fprintf(stderr, "%s", prompt);
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios silent = old;
    // Only ECHO is cleared; the line still ends at Enter.
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    std::string line;
    std::getline(std::cin, line);
    // Echo returns before the newline is written, which the unechoed Enter did not print.
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fprintf(stderr, "\n");
    return QString::fromStdString(line);
}

// ROOT's password: the environment, a prompt, or (for a demo) a random one printed once.
std::optional<QString> rootPassword(bool allowRandom, bool& generated) {
    // With allowRandom the prompt is never reached: the variable wins, else a random password; an
    // empty variable counts as unset.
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
    if (dsn.isEmpty())
        throw UsageError(QStringLiteral("init needs --dsn"));
    // A relative sqlite path is read against the current directory.
    if (!vellum::db::Dsn::parse(dsn, QDir::currentPath()))
        throw UsageError(
            QStringLiteral("\"%1\" is not a DSN (sqlite:PATH or postgresql://HOST:PORT/DB)").arg(dsn));
    const QString user = parser.value(QStringLiteral("uid"));
    const QString dbPassword = qEnvironmentVariable("VELLUM_DB_PASSWORD");
    // An upgrade keeps the operators as they are: no ROOT password to ask for.
    std::optional<QString> password = QString();
    bool generated = false;
    if (!vellum::admin::holdsSchema(dsn, user, dbPassword))
        password = rootPassword(false, generated);
    // Exit 2 when neither the variable nor a terminal gave a password.
    if (!password) {
        printError(QStringLiteral("set VELLUM_ROOT_PASSWORD or run from a terminal to give ROOT's password"));
        return 2;
    }
    const auto result = vellum::admin::initDatabase(dsn, user, dbPassword, *password,
                                                    parser.isSet(QStringLiteral("demo-data")));
    print(result.message);
    return 0;
}

int runDemo(const QStringList& args) {
    // args[0] is demo and args[1] the folder.
    if (args.size() != 2)
        throw UsageError(QStringLiteral("usage: vellum-admin demo DIR"));
    bool generated = false;
    // Comes from VELLUM_ROOT_PASSWORD or is generated, never prompted; generated tells demoReport
    // which of the two it was.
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
    // Printed alone on stdout, so it can be captured as vellum.ini's PWD value.
    print(LIB_ScramblePassword(secret));
    return 0;
}

int runSetPassword(const QCommandLineParser& parser, const QStringList& args) {
    // args holds the command and the operator id.
    if (!parser.isSet(QStringLiteral("dsn")) || args.size() != 2)
        throw UsageError(QStringLiteral("usage: vellum-admin set-password --dsn DSN [--uid USER] OPERATOR"));
    QString secret = qEnvironmentVariable("VELLUM_NEW_PASSWORD");
    if (secret.isEmpty()) {
        const auto typed = promptSecret("New password: ");
        // The second prompt comes only after the first succeeded; a missing answer gives exit 2,
        // two different ones exit 1 with nothing changed.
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

int runSecureServer(const QCommandLineParser& parser) {
    if (!parser.isSet(QStringLiteral("dsn")))
        throw UsageError(QStringLiteral("usage: vellum-admin secure-server --dsn DSN [--uid USER]"));
    print(vellum::admin::secureDatabase(parser.value(QStringLiteral("dsn")),
                                        parser.value(QStringLiteral("uid")),
                                        qEnvironmentVariable("VELLUM_DB_PASSWORD")));
    return 0;
}

// The connection goes before Qt's database registry does, on every way out.
struct SessionEnd {
    SessionEnd() = default;
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;
    ~SessionEnd() { LIB_DB_EndSession(); }
};

// The MARC kind of --kind: none for all kinds, C or U for one.
bool isMarcKindOption(const QString& text) {
    // Case-sensitive here, while the catalogue commands also accept c and u; an empty value means
    // every kind.
    return text.isEmpty() || text == QLatin1String("C") || text == QLatin1String("U");
}

// On a terminal the progress line is rewritten in place; elsewhere only the summary is printed.
RebuildEvents terminalEvents() {
    const bool terminal = isatty(STDERR_FILENO) != 0;
    RebuildEvents events;
    // Always returns true. The trailing spaces cover the tail of a longer earlier line: going from
    // 1000 left to 999 left would otherwise leave one stale character.
    events.beforeRecord = [terminal](const QString& number, qsizetype remaining) {
        if (terminal)
            std::fprintf(stderr, "\r%s  %lld left   ", qUtf8Printable(number),
                         static_cast<long long>(remaining));
        return true;
    };
    events.refused = [terminal](const QString& number, const QString& reason) {
        // On a terminal the refusal starts with a carriage return, so it begins at column zero
        // over the progress line.
        std::fprintf(stderr, "%srecord %s refused: %s\n", terminal ? "\r" : "", qUtf8Printable(number),
                     qUtf8Printable(reason));
    };
    return events;
}

int runRebuildIndex(const QCommandLineParser& parser) {
    const QString familyName = parser.value(QStringLiteral("family"));
    // An empty --family means bib; an unknown name gives nullopt, which the check below turns into
    // the usage text.
    const auto family = MarcFamilyFromName(familyName.isEmpty() ? QStringLiteral("bib") : familyName);
    const QString kindName = parser.value(QStringLiteral("kind"));
    const QString from = parser.value(QStringLiteral("from"));
    const QString to = parser.value(QStringLiteral("to"));
    // Every failed check gives the same usage line, naming no particular option.
    if (!parser.isSet(QStringLiteral("dsn")) || !family || !isMarcKindOption(kindName) ||
        !vellum::admin::isRecordNumberOption(from) || !vellum::admin::isRecordNumberOption(to))
        throw UsageError(QStringLiteral("usage: vellum-admin rebuild-index --dsn DSN [--uid USER] "
                                        "[--family bib|authority|order] [--kind C|U] [--from N] [--to N]"));
    // Built before the session opens, so the session ends on every way out, a thrown exception
    // included.
    const SessionEnd endSession;
    vellum::admin::openCatalogueSession(parser.value(QStringLiteral("dsn")),
                                        parser.value(QStringLiteral("uid")),
                                        qEnvironmentVariable("VELLUM_DB_PASSWORD"));
    const RebuildEvents events = terminalEvents();
    const auto report = vellum::admin::rebuildIndex(
        {.family = *family,
         .kind = kindName.isEmpty() ? std::nullopt : std::optional(marcKindOfType(kindName)),
         .from = from,
         .to = to},
        events);
    // Erases the last progress line before the summary.
    if (isatty(STDERR_FILENO) != 0)
        std::fprintf(stderr, "\r\033[K");
    // A separate notice when nothing was selected; the summary follows all the same.
    if (report.selected == 0)
        print(QStringLiteral("所选择记录数为零。"));
    print(vellum::admin::jobSummary(QStringLiteral("rebuild-index"), report.outcome.done,
                                    report.outcome.refused, report.seconds));
    if (report.outcome.lost) {
        // Repacks the rebuild's counts as a BatchOutcome so lossReport words the loss as it does
        // for the catalogue jobs, with --from the record to resume at.
        const BatchOutcome lost = {.succeeded = report.outcome.done,
                                   .failed = report.outcome.refused,
                                   .skipped = report.outcome.left,
                                   .lostReason = report.outcome.lostReason};
        printError(vellum::admin::lossReport(lost, report.outcome.resumeFrom,
                                             QStringLiteral("--from ") + report.outcome.resumeFrom));
    }
    return report.outcome.refused == 0 && !report.outcome.lost ? 0 : 1;
}

// Ctrl+C asks a running job to stop after the row under way.
volatile std::sig_atomic_t interrupted = 0;

// Only sets the flag; the repair job reads it through the stop callback given below.
extern "C" void requestStop(int) {
    interrupted = 1;
}

int runRepair(const QCommandLineParser& parser, const QStringList& args) {
    bool isNumber = false;
    const int job = args.value(1).toInt(&isNumber);
    // A missing argument reads as an empty string, for which toInt fails; the job number must lie
    // between 1 and the number of repair jobs.
    if (args.size() != 2 || !isNumber || job < 1 || job > static_cast<int>(repairJobs().size()))
        throw UsageError(
            QStringLiteral("usage: vellum-admin repair [--uid USER] JOB (1 to %1)").arg(repairJobs().size()));
    // The session lasts for the whole job and uses uid when given.
    const vellum::admin::ProgramSession session(parser.value(QStringLiteral("uid")));
    std::signal(SIGINT, requestStop);
    // Progress lines go to stderr; the job asks whether to stop through the second callback.
    const auto result = vellum::admin::runRepairJob(
        job, [](const QString& line) { std::fprintf(stderr, "%s\n", qUtf8Printable(line)); },
        [] { return interrupted != 0; });
    print(result.summary);
    return result.allSucceeded ? 0 : 1;
}

int runResetYearCounters(const QCommandLineParser& parser) {
    const vellum::admin::ProgramSession session(parser.value(QStringLiteral("uid")));
    const auto result = vellum::admin::resetYearCounters();
    print(result.summary);
    return result.allSucceeded ? 0 : 1;
}

int runPruneLog(const QCommandLineParser& parser) {
    if (!parser.isSet(QStringLiteral("dsn")) || !parser.isSet(QStringLiteral("to")))
        throw UsageError(
            QStringLiteral("usage: vellum-admin prune-log --dsn DSN [--uid USER] --to DATE [--from DATE] "
                           "[--business DIGIT] [--type CODE] [--operator ID] [--computer NAME]"));
    const QString from = parser.value(QStringLiteral("from"));
    const QString to = parser.value(QStringLiteral("to"));
    const QString business = parser.value(QStringLiteral("business"));
    if (!isIsoDate(to))
        throw UsageError(QStringLiteral("--to needs a date as yyyy-mm-dd, not \"%1\"").arg(to));
    if (parser.isSet(QStringLiteral("from")) && !isIsoDate(from))
        throw UsageError(QStringLiteral("--from needs a date as yyyy-mm-dd, not \"%1\"").arg(from));
    // Comparing texts works because both passed the strict yyyy-MM-dd check, and zero-padded
    // fixed-width dates sort as text in time order.
    if (parser.isSet(QStringLiteral("from")) && from > to)
        throw UsageError(QStringLiteral("--from %1 lies after --to %2").arg(from, to));
    // Exactly one digit and nothing else; static, so the pattern is compiled once.
    static const QRegularExpression digit(QStringLiteral("^\\d$"));
    if (parser.isSet(QStringLiteral("business")) && !digit.match(business).hasMatch())
        throw UsageError(QStringLiteral("--business needs one digit, not \"%1\"").arg(business));
    // Options left unset give empty strings; the operator id is upper-cased before it filters.
    const LogFilter filter{
        .startDate = parser.value(QStringLiteral("from")),
        .endDate = parser.value(QStringLiteral("to")),
        .businessChar = parser.value(QStringLiteral("business")),
        .operationCode = parser.value(QStringLiteral("type")),
        .operatorId = parser.value(QStringLiteral("operator")).toUpper(),
        .computer = parser.value(QStringLiteral("computer")),
    };
    // print is passed on so pruneLog can write its own lines as well as the returned one.
    print(vellum::admin::pruneLog(parser.value(QStringLiteral("dsn")), parser.value(QStringLiteral("uid")),
                                  qEnvironmentVariable("VELLUM_DB_PASSWORD"), filter, print));
    return 0;
}

// One line per command: its name on the command line and what runs it.
struct AdminCommand {
    const char* name;
    // Gets the parser and all positional arguments, the command name included.
    std::function<int(const QCommandLineParser&, const QStringList&)> run;
};

const std::vector<AdminCommand>& adminCommands() {
    // Built on first use; the four catalogue names share runCatalogueCommand, which tells them
    // apart by args[0].
    static const std::vector<AdminCommand> commands = {
        {"init", [](const QCommandLineParser& parser, const QStringList&) { return runInit(parser); }},
        {"demo", [](const QCommandLineParser&, const QStringList& args) { return runDemo(args); }},
        {"scramble", [](const QCommandLineParser&, const QStringList&) { return runScramble(); }},
        {"set-password", [](const QCommandLineParser& parser,
                            const QStringList& args) { return runSetPassword(parser, args); }},
        {"secure-server",
         [](const QCommandLineParser& parser, const QStringList&) { return runSecureServer(parser); }},
        {"rebuild-index",
         [](const QCommandLineParser& parser, const QStringList&) { return runRebuildIndex(parser); }},
        {"repair",
         [](const QCommandLineParser& parser, const QStringList& args) { return runRepair(parser, args); }},
        {"reset-year-counters",
         [](const QCommandLineParser& parser, const QStringList&) { return runResetYearCounters(parser); }},
        {"prune-log",
         [](const QCommandLineParser& parser, const QStringList&) { return runPruneLog(parser); }},
        {"import-marc", vellum::admin::runCatalogueCommand},
        {"export-marc", vellum::admin::runCatalogueCommand},
        {"rebuild-circ-types", vellum::admin::runCatalogueCommand},
        {"rebuild-max-serial", vellum::admin::runCatalogueCommand},
    };
    return commands;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vellum-admin"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Sets up and maintains databases for vellum-sys.\n\n"
            "  init --dsn DSN [--uid USER] [--demo-data]  create the schema (ROOT's password from\n"
            "                                             VELLUM_ROOT_PASSWORD or a prompt; a server\n"
            "                                             password from VELLUM_DB_PASSWORD)\n"
            "  demo DIR                                   make a demo program folder\n"
            "  scramble                                   print the PWD value of vellum.ini for a password\n"
            "                                             (from VELLUM_DB_PASSWORD or a prompt)\n"
            "  set-password --dsn DSN [--uid USER] OPERATOR  set an operator's password (from\n"
            "                                             VELLUM_NEW_PASSWORD or a prompt)\n"
            "  secure-server --dsn DSN [--uid USER]       make the PostgreSQL server check each operator's\n"
            "                                             login and rights (run again after an upgrade)\n"
            "  rebuild-index --dsn DSN [--uid USER] [--family bib|authority|order] [--kind C|U]\n"
            "                [--from N] [--to N]          rebuild the index rows of catalogue records\n"
            "  repair [--uid USER] JOB                    run repair job 1 to 5 of the maintenance tools on\n"
            "                                             the database of the program folder $VELLUM_HOME\n"
            "                                             (as USER, password from VELLUM_DB_PASSWORD, "
            "instead\n"
            "                                             of vellum.ini's user)\n"
            "  reset-year-counters [--uid USER]           set the yearly circulation counters to zero there\n"
            "  prune-log --dsn DSN --to DATE [--from DATE] [--business DIGIT] [--type CODE]\n"
            "            [--operator ID] [--computer NAME]\n"
            "                                             delete old operation-log rows (not the last\n"
            "                                             year's, never the deletion records)\n") +
        vellum::admin::catalogueCommandsHelp());
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Print the version."));
    parser.addOption(version);
    parser.addOption({QStringLiteral("dsn"), QStringLiteral("The database."), QStringLiteral("DSN")});
    parser.addOption({QStringLiteral("uid"), QStringLiteral("The database user."), QStringLiteral("USER")});
    parser.addOption({QStringLiteral("demo-data"), QStringLiteral("Add the demo data set.")});
    parser.addOption({QStringLiteral("family"), QStringLiteral("Record family: bib, authority or order."),
                      QStringLiteral("FAMILY")});
    parser.addOption({QStringLiteral("kind"), QStringLiteral("MARC kind: C (CNMARC) or U (USMARC)."),
                      QStringLiteral("KIND")});
    // Options several commands share, added from a table of name, help text and value name.
    for (const auto& [name, help, value] :
         {std::tuple{"from", "The first record number (rebuild-index) or day (prune-log).", "N|DATE"},
          {"to", "The last record number (rebuild-index) or day (prune-log).", "N|DATE"},
          {"business", "prune-log: the business type's digit.", "DIGIT"},
          {"type", "prune-log: the operation code.", "CODE"},
          {"operator", "prune-log: the operator id.", "ID"},
          {"computer", "prune-log: the workstation.", "NAME"}})
        parser.addOption({QLatin1String(name), QLatin1String(help), QLatin1String(value)});
    // The catalogue commands' own options.
    vellum::admin::addCatalogueOptions(parser);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("one of the commands above"));
    const auto usage = [&parser](const QString& reason) {
        printError(reason);
        std::fprintf(stderr, "\n%s", qUtf8Printable(parser.helpText()));
        return ExitUsage;
    };
    // parse rather than process, so a bad command line gets this program's reason, help text and
    // exit 2.
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    // showHelp prints the help and ends the program with status 0.
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (parser.isSet(version)) {
        print(vellum::admin::clientVersionText());
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    // The first entry with the name runs, and its status is main's.
    try {
        for (const AdminCommand& entry : adminCommands())
            if (command == QLatin1String(entry.name))
                return entry.run(parser, args);
    } catch (const UsageError& e) {
        return usage(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        printError(QString::fromUtf8(e.what()));
        return 1;
    }
    // Reached only when no entry matched the name.
    return usage(command.isEmpty() ? QStringLiteral("no command given")
                                   : QStringLiteral("unknown command \"%1\"").arg(command));
}
