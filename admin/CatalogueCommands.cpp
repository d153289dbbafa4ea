/*
 * Runs the four catalogue jobs of vellum-admin's command line. Each job reads and checks its
 * options, opens the catalogue session and selects its rows. It then hands the rows to a BatchRun
 * through TerminalRun, which turns the batch's hooks into terminal lines, the summary, the run's
 * log row and an exit status. Command-line mistakes are thrown as UsageError and other failures as
 * std::runtime_error, which dispatch maps to statuses 2 and 1. rebuild-max-serial runs outside
 * BatchRun and prints its own progress and summary, and runCatalogueCommand ends the session after
 * whichever job ran.
 */
#include "CatalogueCommands.h"

#include "AdminCommands.h"
#include "CallNoTools.h"
#include "CodeCache.h"
#include "MarcCatalogue.h"
#include "MarcRun.h"
#include "OperLog.h"
#include "RuntimeEnv.h"
#include "StartAndExit.h"
#include "basLibCommon.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QSet>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace vellum::admin {

namespace {

// Exit statuses as the header promises: 0 when all went through, 1 when anything was refused,
// stopped, lost or failed, 2 for a usage error.
constexpr int ExitDone = 0;
constexpr int ExitRefused = 1;
constexpr int ExitUsage = 2;
// The shortest gap between two redraws of the progress line, so a fast run does not spend its time
// rewriting the terminal.
constexpr qint64 ProgressIntervalMs = 200;
// Divides milliseconds into seconds, e.g. 1500 ms becomes 1.5.
constexpr double MsPerSecond = 1000.0;

// Long option names without their dashes; dsn, uid, from, to, family and kind are registered by
// main for every command, the rest by addCatalogueOptions.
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
const QString FamilyOption = QStringLiteral("family");
const QString KindOption = QStringLiteral("kind");
const QString EncodingOption = QStringLiteral("encoding");
const QString FormatOption = QStringLiteral("format");
const QString AgainOption = QStringLiteral("again");

// One UTF-8 line with its newline; stdout gets only the summary, stderr the refusals, notes and
// errors.
void printLine(FILE* stream, const QString& text) {
    std::fprintf(stream, "%s\n", qUtf8Printable(text));
}

// Thrown for command-line mistakes only; dispatch alone adds the help text to these.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One line on a terminal that a long run rewrites as it goes; nothing when stderr is not a terminal.
class TerminalProgress {
public:
    // Whether stderr is a terminal is decided once, here; the first show prints regardless of the
    // timer because m_shown is still false.
    TerminalProgress() : m_terminal(isatty(STDERR_FILENO) != 0) { m_sinceShown.start(); }
    ~TerminalProgress() { clear(); }
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void show(const QString& line) {
        // Nothing goes out when stderr is not a terminal, and after the first line any call within
        // 200 ms of the last printed one is dropped, not queued.
        if (!m_terminal || (m_shown && m_sinceShown.elapsed() < ProgressIntervalMs))
            return;
        // Returns to the line's start, writes the text and erases to the end of the line, so "9
        // left" after "120 left" leaves no stale characters; the flush shows it although no
        // newline follows.
        std::fprintf(stderr, "\r%s\x1b[K", qUtf8Printable(line));
        std::fflush(stderr);
        m_shown = true;
        m_sinceShown.restart();
    }
    // Clears the line so that a message or the summary starts on a clean line.
    void clear() {
        // Erases only a line this object drew, so a run that never showed progress prints nothing
        // here.
        if (m_shown)
            std::fprintf(stderr, "\r\x1b[K");
        m_shown = false;
    }

private:
    bool m_terminal;
    bool m_shown = false;
    // Time since the last line actually printed; restarted only when one is.
    QElapsedTimer m_sinceShown;
};

// The trimmed value of an option the command cannot do without; a missing option and one of only
// spaces both throw, e.g. "rebuild-max-serial needs --group".
QString required(const QCommandLineParser& parser, const QString& option, const QString& command) {
    const QString value = parser.value(option).trimmed();
    if (value.isEmpty())
        throw UsageError(qPrintable(command + QStringLiteral(" needs --") + option));
    return value;
}

// Opens the catalogue session and loads what the call-number routines read besides: the system
// parameters and the code cache.
void openSession(const QCommandLineParser& parser, const QString& command) {
    // The user may be empty and the password comes only from VELLUM_DB_PASSWORD; if the system
    // parameters fail to load, the code cache is not tried, and either failure throws with
    // gLastErr's text, which dispatch prints with exit 1.
    openCatalogueSession(required(parser, DsnOption, command), parser.value(UidOption),
                         qEnvironmentVariable("VELLUM_DB_PASSWORD"));
    if (LIB_LoadSysData() != 0 || LoadCodeCache() != 0)
        throw std::runtime_error(qPrintable(gLastErr.description));
}

double secondsSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.elapsed()) / MsPerSecond;
}

// The value of an option read through a name table; the default when the option is not given.
template <typename T>
T named(const QCommandLineParser& parser, const QString& option, std::optional<T> (*fromName)(QStringView),
        T fallback) {
    // An option given with a name the table does not know throws, e.g. --kind X gives "unknown
    // --kind X"; one given with an empty value still goes through the table.
    if (!parser.isSet(option))
        return fallback;
    const std::optional<T> value = fromName(parser.value(option));
    if (!value)
        throw UsageError(qPrintable(QStringLiteral("unknown --%1 %2").arg(option, parser.value(option))));
    return *value;
}

// Compared without case, so c and u work too; anything else, an empty value included, is unknown.
std::optional<MarcKind> marcKindFromName(QStringView name) {
    if (name.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0)
        return MarcKind::CNMARC;
    if (name.compare(QLatin1String("U"), Qt::CaseInsensitive) == 0)
        return MarcKind::USMARC;
    return std::nullopt;
}

// Ctrl+C asks a running job to stop after the row under way.
volatile std::sig_atomic_t interrupted = 0;

// Only sets the flag; the progress hook in TerminalRun::run reads it between rows and asks the
// batch to stop.
extern "C" void stopCatalogueJob(int) {
    interrupted = 1;
}

// How a stopped run is resumed: the options that start again at a row; empty when the command has none.
using ResumeOptions = std::function<QString(const BatchRow& row)>;

// A run on the terminal: the rows left as it goes, each refused or failed row on a line of its own,
// the summary line at the end and the run's operation-log row (when the job declares one).
class TerminalRun {
public:
    // place turns a row into the text that leads its messages, e.g. the call number for
    // rebuild-circ-types; the log entry defaults to empty and resume to none.
    TerminalRun(QString command, std::function<QString(const BatchRow&)> place, JobLogEntry log = {},
                ResumeOptions resume = {})
        : m_command(std::move(command)), m_place(std::move(place)), m_log(std::move(log)),
          m_resume(std::move(resume)) {}

    // Something refused before the run began, such as a file that cannot be read.
    void refuse(const QString& line) {
        // Counted into the refused total at the end of run, so any such line makes the exit status
        // 1.
        ++m_refusedBefore;
        tell(line);
    }
    // The hook for rows refused for what they hold; their rows count as refused, not as done.
    MarcRefused refusedHook() {
        // The lambda keeps this, so the TerminalRun has to outlive every caller of the hook.
        return [this](const BatchRow& row, const QString& reason) {
            // The batch still counts these rows as succeeded; run subtracts them again.
            ++m_refusedRows;
            tell(m_place(row) + QStringLiteral(": ") + reason);
        };
    }
    // The hook for records read in another character set than they declare: told, and done.
    MarcNoted notedHook() {
        return [this](const BatchRow& row, const QString& note) {
            tell(m_place(row) + QStringLiteral(": ") + note);
        };
    }
    // Hooks of the job's own that see every row before the terminal does (an import counts per file).
    void countWith(std::function<BatchHooks(BatchHooks)> counting) { m_counting = std::move(counting); }
    // For a run that writes a file: `lost` tells between rows that the file failed, which stops the
    // run; `save` ends the file after the run and gives the reason when it could not.
    void writeFile(std::function<bool()> lost, std::function<QString()> save) {
        // Both are read only by run: lost at each progress report, save once after the batch ends.
        m_lost = std::move(lost);
        m_save = std::move(save);
    }
    // Runs the rows, each in its own transaction; returns the exit status.
    int run(const std::vector<BatchRow>& rows, const BatchRun::RowWork& work) {
        // The clock spans the whole run, so the summary's seconds include the save.
        QElapsedTimer clock;
        clock.start();
        // Clears a stop left by an earlier run before the handler goes in, so an old Ctrl+C does
        // not stop this run at once.
        interrupted = 0;
        std::signal(SIGINT, stopCatalogueJob);
        // Declared before the hooks because the progress lambda captures batch by reference to ask
        // it to stop; the BatchRun built from the hooks is then assigned into it.
        BatchRun batch;
        BatchHooks hooks{
            .progress =
                [&](qsizetype left) {
                    // A Ctrl+C or a file that reports an error asks the batch to stop; the row
                    // under way is not cut short.
                    if (interrupted != 0 || (m_lost && m_lost()))
                        batch.requestStop();
                    m_progress.show(QStringLiteral("%1 left").arg(left));
                },
            .succeeded = {},
            .failed = [&](const BatchRow& row,
                          const QString& error) { tell(m_place(row) + QStringLiteral(": ") + error); }};
        // With counting hooks the job's wrapper sees each row first and the batch calls what it
        // returns; otherwise the batch calls the terminal hooks directly.
        batch = BatchRun(m_counting ? m_counting(std::move(hooks)) : std::move(hooks));
        BatchOutcome outcome = batch.run(rows, work);
        // Restores the default Ctrl+C behaviour, so an interrupt after the run ends the program.
        std::signal(SIGINT, SIG_DFL);
        m_progress.clear();
        // The file is ended only after the batch and the progress line are done, so its error line
        // starts clean; an empty reason means saved, or no file at all.
        const QString unsaved = m_save ? m_save() : QString();
        // Records refused for what they hold count as refused, not as done; a file that could not be
        // saved holds nothing.
        m_done = unsaved.isEmpty() ? outcome.succeeded - m_refusedRows : 0;
        // Worked: the batch counts 10 succeeded with 2 of them refused through the hook, 1 failed
        // and 1 refused before the run, giving done 10 − 2 = 8 and refused 1 + 2 + 1 = 4; an
        // unsaved file would make done 0.
        m_refused = outcome.failed + m_refusedRows + m_refusedBefore;
        // Rewritten before it is logged, so the log row carries the same counts as the summary
        // line.
        outcome.succeeded = m_done;
        outcome.failed = m_refused;
        LIB_WriteRunLog(m_log, outcome);
        printLine(stdout, jobSummary(m_command, m_done, m_refused, secondsSince(clock)));
        if (!unsaved.isEmpty())
            printLine(stderr, unsaved);
        // A lost run names where to resume, e.g. the --from option for an export; a stop only says
        // how many rows were skipped, and not even that when an unsaved file was already reported.
        if (outcome.lost)
            printLine(stderr, QStringLiteral("vellum-admin: ") +
                                  lossReport(outcome, m_place(outcome.resumeRow),
                                             m_resume ? m_resume(outcome.resumeRow) : QString()));
        else if (outcome.stopped && unsaved.isEmpty())
            printLine(stderr, QStringLiteral("stopped: %1 left undone").arg(outcome.skipped));
        // Any refused row, any stop, a lost run or an unsaved file gives 1.
        return m_refused == 0 && !outcome.stopped && !outcome.lost && unsaved.isEmpty() ? ExitDone
                                                                                        : ExitRefused;
    }
    // What the last run did and refused, as its summary counted them.
    qsizetype done() const { return m_done; }
    qsizetype refused() const { return m_refused; }

    // A line of its own on the error stream.
    void tell(const QString& line) {
        // Clears the progress line first so the message starts at column zero; progress is drawn
        // again below it at the next allowed show.
        m_progress.clear();
        printLine(stderr, line);
    }

private:
    QString m_command;
    std::function<QString(const BatchRow&)> m_place;
    JobLogEntry m_log;
    ResumeOptions m_resume;
    TerminalProgress m_progress;
    // Rows refused by the hook, kept apart because the batch counts them as succeeded.
    qsizetype m_refusedRows = 0;
    // Refusals made through refuse before the run.
    qsizetype m_refusedBefore = 0;
    std::function<BatchHooks(BatchHooks)> m_counting;
    std::function<bool()> m_lost;
    std::function<QString()> m_save;
    qsizetype m_done = 0;
    qsizetype m_refused = 0;
};

// The files that could be read but gave no record.
QStringList filesWithoutRecords(const QStringList& files, const MarcImportJob& job) {
    // Column 0 of an import row holds its file's path, so a file counts as empty when no row names
    // it.
    QSet<QString> withRecords;
    for (const BatchRow& row : job.rows)
        withRecords.insert(row.value(0));
    QStringList empty;
    for (const QString& file : files) {
        // Unreadable-file lines begin with the file's path, so a file already reported unreadable
        // is not reported again as empty.
        const bool unreadable = std::any_of(job.unreadable.begin(), job.unreadable.end(),
                                            [&](const QString& line) { return line.startsWith(file); });
        if (!withRecords.contains(file) && !unreadable)
            empty << file;
    }
    return empty;
}

// Files an earlier import stored records of are left out unless --again is given.
void leaveOutEarlierImports(MarcImportJob& job, TerminalRun& run, bool again) {
    // nullopt means the lookup failed, which throws; an empty list means no file was imported
    // before.
    const std::optional<std::vector<EarlierMarcImport>> earlier = FindEarlierMarcImports(job.files);
    if (!earlier)
        throw std::runtime_error(qPrintable(gLastErr.description));
    for (const EarlierMarcImport& e : *earlier) {
        // With --again the file is only told of; it stays in the run and adds nothing to the
        // refused count.
        if (again) {
            run.tell(QStringLiteral("%1: imported before on %2 (%3 records); imported again as asked")
                         .arg(e.path, e.when, e.done));
            continue;
        }
        run.refuse(
            QStringLiteral("%1: imported before on %2 (%3 records); left out (--again imports it anyway)")
                .arg(e.path, e.when, e.done));
        // Without --again both the file's rows and its entry in job.files go, so neither the run
        // nor the import log sees it, and the refusal makes the exit status 1.
        std::erase_if(job.rows, [&](const BatchRow& row) { return row.value(0) == e.path; });
        std::erase_if(job.files, [&](const MarcImportFile& f) { return f.path == e.path; });
    }
}

int importMarc(const QCommandLineParser& parser, const QStringList& files) {
    const QString command = QStringLiteral("import-marc");
    if (files.isEmpty())
        throw UsageError("import-marc needs at least one FILE");
    // Every option is read and checked before openSession, so a mistake is reported without
    // connecting.
    const MarcFamily family = named(parser, FamilyOption, MarcFamilyFromName, MarcFamily::Bibliographic);
    // The encoding stays empty unless --encoding is given, so the Utf8 fallback passed to named is
    // never used here.
    const MarcImportOptions options = {
        .kind = named(parser, KindOption, marcKindFromName, MarcKind::USMARC),
        .encoding =
            parser.isSet(EncodingOption)
                ? std::optional(named(parser, EncodingOption, MarcEncodingFromName, MarcEncoding::Utf8))
                : std::nullopt};
    openSession(parser, command);
    TerminalRun run(command, MarcRowPlace);
    // Refused and noted records are told through run's hooks while the files are read, which is
    // why run is built first.
    MarcImportJob job =
        PrepareMarcImport(files, options, CatalogueStore(family, options.kind, parser.value(DocTypeOption)),
                          run.refusedHook(), run.notedHook());
    // Unreadable files, files without records and files imported before all count as refused
    // before the first row runs.
    for (const QString& unreadable : job.unreadable)
        run.refuse(unreadable);
    for (const QString& file : filesWithoutRecords(files, job))
        run.refuse(file + QStringLiteral(": the file held no records"));
    leaveOutEarlierImports(job, run, parser.isSet(AgainOption));
    // The lambda holds a copy of the job.tally handle, and through it the same tally that
    // WriteMarcImportLog reads after the run.
    run.countWith([tally = job.tally](BatchHooks hooks) { return tally->hooks(std::move(hooks)); });
    const int status = run.run(job.rows, job.work);
    // The import log is written whatever the status.
    WriteMarcImportLog(job.files, *job.tally);
    return status;
}

int exportMarc(const QCommandLineParser& parser, const QStringList& files) {
    const QString command = QStringLiteral("export-marc");
    if (files.size() != 1)
        throw UsageError("export-marc needs one FILE");
    // Both bounds are checked whether given or not.
    for (const QString& bound : {parser.value(FromOption), parser.value(ToOption)}) {
        if (!isRecordNumberOption(bound))
            throw UsageError(
                qPrintable(QStringLiteral("--from and --to take record numbers, not \"%1\"").arg(bound)));
    }
    const RebuildScope scope = {
        .family = named(parser, FamilyOption, MarcFamilyFromName, MarcFamily::Bibliographic),
        .kind = parser.isSet(KindOption)
                    ? std::optional(named(parser, KindOption, marcKindFromName, MarcKind::USMARC))
                    : std::nullopt,
        .from = parser.value(FromOption),
        .to = parser.value(ToOption)};
    const MarcFileFormat format =
        named(parser, FormatOption, MarcFileFormatFromName, MarcFileFormat::Iso2709);
    openSession(parser, command);
    // nullopt means the selection failed; an empty list runs no rows.
    const std::optional<std::vector<BatchRow>> rows = SelectMarcRecordRows(scope);
    if (!rows)
        throw std::runtime_error(qPrintable(gLastErr.description));
    // Written under a temporary name, the file takes its own only when whole; unbuffered, a write the
    // system refuses fails at its own record.
    QSaveFile file(files.first());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw std::runtime_error(qPrintable(files.first() + QStringLiteral(": ") + file.errorString()));
    // The writer writes into the QSaveFile; finish is called only from the save step below.
    MarcFileWriter writer(file, format);
    // No log entry goes through run, since the export writes its own log afterwards; a lost run
    // resumes with --from the record number in column 0.
    TerminalRun run(command, MarcRowPlace, {},
                    [](const BatchRow& row) { return QStringLiteral("--from ") + row.value(0); });
    // Any error on the file is seen at the next progress report and stops the run.
    run.writeFile([&] { return file.error() != QFileDevice::NoError; },
                  [&] {
                      // finish is tried only on a file without error and commit only after finish;
                      // the reason is read before cancelWriting, which replaces the error text
                      // with Qt's own cancel message.
                      if (file.error() == QFileDevice::NoError && writer.finish() && file.commit())
                          return QString();
                      const QString reason = file.errorString();
                      // Drops the temporary file, so the target name keeps whatever it held
                      // before.
                      file.cancelWriting();
                      return files.first() + QStringLiteral(": ") + reason +
                             QStringLiteral("; no file written");
                  });
    const int status =
        run.run(*rows, MarcExportWork(CatalogueFetch(scope.family), writer, run.refusedHook()));
    // done and refused as the summary counted them, so a file that was not saved logs 0 done.
    WriteMarcExportLog(MarcExportScope(scope, format), files.first(), run.done(), run.refused());
    return status;
}

// All call numbers, those of a prefix, or a range with both ends: one of them, never a mixture.
CallNoScope callNoScope(const QCommandLineParser& parser) {
    // Either bound makes a range, which then needs both: --from alone throws "rebuild-circ-types
    // needs --to".
    const bool range = parser.isSet(FromOption) || parser.isSet(ToOption);
    if (parser.isSet(PrefixOption) && range)
        throw UsageError("--prefix cannot go with --from or --to");
    if (parser.isSet(PrefixOption))
        return {.kind = CallNoScope::Kind::Prefix,
                .prefix = required(parser, PrefixOption, QStringLiteral("rebuild-circ-types"))};
    if (range)
        return {.kind = CallNoScope::Kind::Range,
                .low = required(parser, FromOption, QStringLiteral("rebuild-circ-types")),
                .high = required(parser, ToOption, QStringLiteral("rebuild-circ-types"))};
    // No scope option at all selects every call number.
    return {};
}

int rebuildCircTypes(const QCommandLineParser& parser) {
    const QString command = QStringLiteral("rebuild-circ-types");
    // The circulation type is recomputed unless --keep-circ-type is given; the loan grade is set
    // only when --grade is given, to its value.
    const CircTypeUpdate update = {.circType = !parser.isSet(KeepCircTypeOption),
                                   .grade = parser.isSet(GradeOption),
                                   .lendGrade = parser.value(GradeOption)};
    // Checked before connecting, like the other options.
    const CallNoScope scope = callNoScope(parser);
    openSession(parser, command);
    const std::optional<std::vector<CallNoRow>> callNos = SelectCallNumbers(scope);
    if (!callNos)
        throw std::runtime_error(qPrintable(gLastErr.description));
    std::vector<BatchRow> rows;
    rows.reserve(callNos->size());
    for (const CallNoRow& row : *callNos)
        rows.push_back({row.callNo, row.clsId});
    // Read once after the session opens and shared by every row.
    const std::vector<CircTypeSortRow> sortRows = CachedCircTypeSortRows();
    const QString separator = LIB_GetSysPara(syspara::CallNoSeparator).toString();
    // The last selected call number, so a lost run resumes with --from the row it stopped at and
    // --to this one; empty when nothing was selected.
    const QString last = rows.empty() ? QString() : rows.back().value(0);
    TerminalRun run(
        command, [](const BatchRow& row) { return row.value(0); },
        {.type = joblog::CircTypeRebuild, .selection = DescribedCallNoScope(scope, update)},
        [last](const BatchRow& row) { return QStringLiteral("--from %1 --to %2").arg(row.value(0), last); });
    return run.run(rows, [&](const BatchRow& row) {
        return UpdateCallNoCircType({row.value(0), row.value(1)}, update, sortRows, separator);
    });
}

int rebuildMaxSerial(const QCommandLineParser& parser) {
    const QString command = QStringLiteral("rebuild-max-serial");
    // The three codes are required; prefix and suffix may be empty.
    const MaxSerialScope scope = {.docType = required(parser, DocTypeOption, command),
                                  .clsId = required(parser, SchemeOption, command),
                                  .group = required(parser, GroupOption, command),
                                  .prefix = parser.value(PrefixOption),
                                  .suffix = parser.value(SuffixOption)};
    openSession(parser, command);
    QElapsedTimer clock;
    clock.start();
    TerminalProgress progress;
    const std::optional<MaxSerialOutcome> outcome =
        RebuildMaxClassSerials(scope, [&](const QString& classNo, qsizetype left) {
            progress.show(QStringLiteral("%1, %2 class numbers left").arg(classNo).arg(left));
        });
    progress.clear();
    // Zero refused when the rebuild failed.
    const auto refused = outcome ? static_cast<qsizetype>(outcome->refused.size()) : 0;
    // Logged before the failure check, so a failed run still leaves a log row, with 0 written and
    // 0 refused.
    LIB_WriteJobLog(joblog::SerialRebuild, DescribedMaxSerialScope(scope), outcome ? outcome->written : 0,
                    refused);
    if (!outcome)
        throw std::runtime_error(qPrintable(gLastErr.description));
    // Printed after the progress line is cleared, one class per line.
    for (const RefusedClass& refusal : outcome->refused)
        printLine(stderr, refusal.classNo + QStringLiteral(": ") + refusal.reason);
    printLine(stdout, jobSummary(command, outcome->written, refused, secondsSince(clock)));
    return refused == 0 ? ExitDone : ExitRefused;
}

int dispatch(const QCommandLineParser& parser, const QStringList& args) {
    // main sends only the four catalogue names here, so whatever the first three tests do not
    // match runs rebuild-max-serial.
    const QString command = args.value(0);
    try {
        // args.mid(1) holds the files after the command name.
        if (command == QLatin1String("import-marc"))
            return importMarc(parser, args.mid(1));
        if (command == QLatin1String("export-marc"))
            return exportMarc(parser, args.mid(1));
        if (command == QLatin1String("rebuild-circ-types"))
            return rebuildCircTypes(parser);
        return rebuildMaxSerial(parser);
    } catch (const UsageError& e) {
        // UsageError is caught before std::exception because it derives from std::runtime_error;
        // only it adds the help text and exit 2.
        printLine(stderr, QStringLiteral("vellum-admin: ") + QString::fromUtf8(e.what()));
        std::fprintf(stderr, "\n%s", qUtf8Printable(parser.helpText()));
        return ExitUsage;
    } catch (const std::exception& e) {
        printLine(stderr, QStringLiteral("vellum-admin: ") + QString::fromUtf8(e.what()));
        return ExitRefused;
    }
}

} // namespace

// Options main does not register; adding one already there would declare it twice.
void addCatalogueOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {PrefixOption, QStringLiteral("Only call numbers beginning with this."), QStringLiteral("TEXT")},
        {SuffixOption, QStringLiteral("Only call numbers ending with this."), QStringLiteral("TEXT")},
        {GradeOption, QStringLiteral("Set the loan grade of the call numbers."), QStringLiteral("GRADE")},
        {KeepCircTypeOption, QStringLiteral("Leave the circulation types as they are.")},
        {DocTypeOption, QStringLiteral("The document type."), QStringLiteral("CODE")},
        {SchemeOption, QStringLiteral("The classification scheme."), QStringLiteral("CODE")},
        {GroupOption, QStringLiteral("The class-number group."), QStringLiteral("CODE")},
        {EncodingOption, QStringLiteral("The files' character set: utf-8, gbk or marc-8."),
         QStringLiteral("E")},
        {FormatOption, QStringLiteral("iso2709 (default) or marcxml."), QStringLiteral("FORMAT")},
        {AgainOption, QStringLiteral("Import files even when an earlier import stored their records.")},
    });
}

// main appends these lines to its own command list in the help text.
QString catalogueCommandsHelp() {
    return QStringLiteral(
        "  import-marc --dsn DSN [--family bib|authority|order] [--kind C|U] [--encoding utf-8|gbk|marc-8]\n"
        "              [--doc-type T] [--again] FILE...\n"
        "                                             store the records of ISO 2709 files as new records;\n"
        "                                             a file imported before only with --again\n"
        "  export-marc --dsn DSN [--family F] [--kind C|U] [--from N] [--to N] [--format iso2709|marcxml]\n"
        "              FILE                           write the records out, in UTF-8\n"
        "  rebuild-circ-types --dsn DSN [--prefix P | --from LOW --to HIGH] [--grade GRADE]\n"
        "                     [--keep-circ-type]      recompute the circulation types (and set the\n"
        "                                             loan grade) of the call numbers\n"
        "  rebuild-max-serial --dsn DSN --doc-type T --scheme S --group G [--prefix P] [--suffix S]\n"
        "                                             recompute the highest serial number per class");
}

// dispatch catches every std::exception, so the session ends after those failures too.
int runCatalogueCommand(const QCommandLineParser& parser, const QStringList& args) {
    const int status = dispatch(parser, args);
    // The connection goes before Qt's database registry does.
    LIB_DB_EndSession();
    return status;
}

} // namespace vellum::admin
