#include "CatalogueCommands.h"

#include "CallNoTools.h"
#include "CodeCache.h"
#include "MarcIndexDefinitions.h"
#include "MarcRun.h"
#include "RuntimeEnv.h"
#include "SchemaInstaller.h"
#include "basLibCommon.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace vellum::admin {

namespace {

constexpr int ExitDone = 0;
constexpr int ExitRefused = 1;
constexpr int ExitUsage = 2;
constexpr qint64 ProgressIntervalMs = 200;

const QString DsnOption = QStringLiteral("dsn");
const QString UidOption = QStringLiteral("uid");
const QString FromOption = QStringLiteral("from");
const QString ToOption = QStringLiteral("to");
const QString PrefixOption = QStringLiteral("prefix");
const QString SuffixOption = QStringLiteral("suffix");
const QString GradeOption = QStringLiteral("grade");
const QString KeepCircTypeOption = QStringLiteral("keep-circ-type");
const QString DocTypeOption = QStringLiteral("doc-type");
const QString SchemeOption = QStringLiteral("scheme");
const QString GroupOption = QStringLiteral("group");

void printLine(FILE* stream, const QString& text) {
    std::fprintf(stream, "%s\n", qUtf8Printable(text));
}

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One line on a terminal that a long run rewrites as it goes; nothing when stderr is not a terminal.
class TerminalProgress {
public:
    TerminalProgress() : m_terminal(isatty(STDERR_FILENO) != 0) { m_sinceShown.start(); }
    ~TerminalProgress() { clear(); }
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void show(const QString& line) {
        if (!m_terminal || (m_shown && m_sinceShown.elapsed() < ProgressIntervalMs))
            return;
        std::fprintf(stderr, "\r%s\x1b[K", qUtf8Printable(line));
        std::fflush(stderr);
        m_shown = true;
        m_sinceShown.restart();
    }
    // Clears the line so that a message or the summary starts on a clean line.
    void clear() {
        if (m_shown)
            std::fprintf(stderr, "\r\x1b[K");
        m_shown = false;
    }

private:
    bool m_terminal;
    bool m_shown = false;
    QElapsedTimer m_sinceShown;
};

QString required(const QCommandLineParser& parser, const QString& option, const QString& command) {
    const QString value = parser.value(option).trimmed();
    if (value.isEmpty())
        throw UsageError(qPrintable(command + QStringLiteral(" needs --") + option));
    return value;
}

// Ends the shared session when a command leaves, however it leaves.
struct SessionEnd {
    SessionEnd() = default;
    ~SessionEnd() { LIB_DB_EndSession(); }
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;
};

// Connects the shared session as the client's start-up does and loads what the routines read.
void openSession(const QCommandLineParser& parser, const QString& command) {
    LIB_SetProcedureRegistry(&vellum::schema::procedures());
    gEnv.dbName = required(parser, DsnOption, command);
    gEnv.dbUser = parser.value(UidOption);
    gEnv.dbPassword = qEnvironmentVariable("VELLUM_DB_PASSWORD");
    // The program folder's CFG and LOG when it has them; else the field names shipped with the tool.
    LIB_BuildFolderTable(LIB_ProgramFolder());
    if (!QFileInfo::exists(gEnv.folders[folder::Cfg] + QStringLiteral("MarcInfo.ini")))
        gEnv.folders[folder::Cfg] = QStringLiteral(":/cfg/");
    // A relative DSN names a file from the current folder, as for the other commands.
    gEnv.folders[folder::Program] = QDir::currentPath() + QLatin1Char('/');
    if (LIB_DB_Connect() != 0 || LIB_LoadSysData() != 0 || LoadCodeCache() != 0 ||
        LoadMarcIndexDefinitions() != 0)
        throw std::runtime_error(qPrintable(gLastErr.description));
}

CallNoScope callNoScope(const QCommandLineParser& parser) {
    if (parser.isSet(PrefixOption))
        return {.kind = CallNoScope::Kind::Prefix, .prefix = parser.value(PrefixOption)};
    if (parser.isSet(FromOption) || parser.isSet(ToOption))
        return {.kind = CallNoScope::Kind::Range,
                .low = parser.value(FromOption),
                .high = parser.value(ToOption)};
    return {};
}

int rebuildCircTypes(const QCommandLineParser& parser) {
    const QString command = QStringLiteral("rebuild-circ-types");
    const CircTypeUpdate update = {.circType = !parser.isSet(KeepCircTypeOption),
                                   .grade = parser.isSet(GradeOption),
                                   .lendGrade = parser.value(GradeOption)};
    openSession(parser, command);
    const std::optional<std::vector<CallNoRow>> rows = SelectCallNumbers(callNoScope(parser));
    if (!rows)
        throw std::runtime_error(qPrintable(gLastErr.description));
    const std::vector<CircTypeSortRow> sortRows = CachedCircTypeSortRows();
    const QString separator = LIB_GetSysPara(syspara::CallNoSeparator).toString();
    QElapsedTimer clock;
    clock.start();
    MarcRunCounts counts;
    TerminalProgress progress;
    auto left = static_cast<qint64>(rows->size());
    for (const CallNoRow& row : *rows) {
        if (UpdateCallNoCircType(row, update, sortRows, separator)) {
            ++counts.done;
        } else {
            ++counts.refused;
            progress.clear();
            printLine(stderr, row.callNo + QStringLiteral(": ") + gLastErr.description);
        }
        progress.show(QStringLiteral("%1 call numbers left").arg(--left));
    }
    progress.clear();
    counts.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    printLine(stdout, counts.summary(QStringLiteral("call numbers")));
    return counts.refused == 0 ? ExitDone : ExitRefused;
}

int rebuildMaxSerial(const QCommandLineParser& parser) {
    const QString command = QStringLiteral("rebuild-max-serial");
    const MaxSerialScope scope = {.docType = required(parser, DocTypeOption, command),
                                  .clsId = required(parser, SchemeOption, command),
                                  .group = required(parser, GroupOption, command),
                                  .prefix = parser.value(PrefixOption),
                                  .suffix = parser.value(SuffixOption)};
    openSession(parser, command);
    QElapsedTimer clock;
    clock.start();
    TerminalProgress progress;
    const std::optional<qsizetype> written =
        RebuildMaxClassSerials(scope, [&](const QString& classNo, qsizetype left) {
            progress.show(QStringLiteral("%1, %2 class numbers left").arg(classNo).arg(left));
        });
    progress.clear();
    if (!written)
        throw std::runtime_error(qPrintable(gLastErr.description));
    const MarcRunCounts counts = {
        .done = *written, .refused = 0, .seconds = static_cast<double>(clock.elapsed()) / 1000.0};
    printLine(stdout, counts.summary(QStringLiteral("class numbers")));
    return ExitDone;
}

} // namespace

void addCatalogueOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {FromOption, QStringLiteral("The first record number or call number."), QStringLiteral("N")},
        {ToOption, QStringLiteral("The last record number or call number."), QStringLiteral("N")},
        {PrefixOption, QStringLiteral("Only call numbers beginning with this."), QStringLiteral("TEXT")},
        {SuffixOption, QStringLiteral("Only call numbers ending with this."), QStringLiteral("TEXT")},
        {GradeOption, QStringLiteral("Set the loan grade of the call numbers."), QStringLiteral("GRADE")},
        {KeepCircTypeOption, QStringLiteral("Leave the circulation types as they are.")},
        {DocTypeOption, QStringLiteral("The document type."), QStringLiteral("CODE")},
        {SchemeOption, QStringLiteral("The classification scheme."), QStringLiteral("CODE")},
        {GroupOption, QStringLiteral("The class-number group."), QStringLiteral("CODE")},
    });
}

QString catalogueCommandsHelp() {
    return QStringLiteral(
        "  rebuild-circ-types --dsn DSN [--prefix P | --from LOW --to HIGH] [--grade GRADE]\n"
        "                     [--keep-circ-type]      recompute the circulation types (and set the\n"
        "                                             loan grade) of the call numbers\n"
        "  rebuild-max-serial --dsn DSN --doc-type T --scheme S --group G [--prefix P] [--suffix S]\n"
        "                                             recompute the highest serial number per class");
}

std::optional<int> runCatalogueCommand(const QCommandLineParser& parser, const QStringList& args) {
    const QString command = args.value(0);
    const SessionEnd sessionEnd;
    try {
        if (command == QLatin1String("rebuild-circ-types"))
            return rebuildCircTypes(parser);
        if (command == QLatin1String("rebuild-max-serial"))
            return rebuildMaxSerial(parser);
    } catch (const UsageError& e) {
        printLine(stderr, QStringLiteral("vellum-admin: ") + QString::fromUtf8(e.what()));
        return ExitUsage;
    } catch (const std::exception& e) {
        printLine(stderr, QStringLiteral("vellum-admin: ") + QString::fromUtf8(e.what()));
        return ExitRefused;
    }
    return std::nullopt;
}

} // namespace vellum::admin
