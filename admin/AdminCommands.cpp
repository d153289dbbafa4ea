/*
 * Carries out the administration tool's commands. Repair jobs and year-counter resets run on a
 * program session opened from vellum.ini; database set-up, securing, password changes, log pruning
 * and index rebuilds run on a DSN given directly. The commands that open their own engine wrap
 * their writes in one transaction and roll it back before rethrowing. The session-based ones rely
 * on the globals gEnv, gLastErr and gstrOperNo, which ProgramSession or openCatalogueSession fills
 * first. Failures leave as std::runtime_error with a message for the terminal; results come back
 * as text, or as a flag with its summary.
 */
#include "AdminCommands.h"

#include "AppVersion.h"
#include "BatchRun.h"
#include "DbError.h"
#include "Dsn.h"
#include "MarcIndexDefinitions.h"
#include "OperLog.h"
#include "OraObjects.h"
#include "PasswordHash.h"
#include "PwdScramble.h"
#include "RecordIndex.h"
#include "RepairJobs.h"
#include "RuntimeEnv.h"
#include "SchemaInstaller.h"
#include "ServerRoles.h"
#include "SqlTranslator.h"
#include "StartAndExit.h"
#include "YearCounters.h"
#include "basLibCommon.h"
#include "procedures/Procedures.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <numeric>

namespace vellum::admin {

namespace {

// createDemoFolder makes these relative to the demo folder, in this order; mkpath makes any
// missing parents along the way.
const char* const DemoFolders[] = {"BIN",
                                   "DOC",
                                   "CFG",
                                   "LOG",
                                   "TMP",
                                   "DAT",
                                   "CFG/BM/BaseParam",
                                   "CFG/BM/CardParam",
                                   "CFG/BM/Template",
                                   "CFG/BM/Z3950",
                                   "CFG/Update"};
// The DSN demoIni writes for the VELLUM server profile; createDemoFolder creates its database at
// DAT/vellum.db of the folder.
const char* const DemoDsn = "sqlite:DAT/vellum.db";

// Throws when the file cannot be opened, or when fewer bytes are written than content holds;
// Truncate replaces whatever the file held before.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

// The ini names VELLUM as the library server, gives it the demo DSN and leaves UID and PWD empty.
QByteArray demoIni() {
    return QByteArrayLiteral("[LIB-DATA]\nLIB_SERVER=VELLUM\n\n[VELLUM]\nDSN=") + DemoDsn +
           QByteArrayLiteral("\nUID=\nPWD=\n");
}

// The log row the operator editor writes, with this tool named where the editor has the operator.
void writePasswordLog(db::Engine& engine, const QString& number, const QString& name) {
    // These are the positional arguments handed to xt_log_detl: the event code, this host's name,
    // then the operator's number and name and this tool's name, with the unused positions null.
    db::ProcContext call(engine, {QString::fromLatin1(userlog::OperatorChanged), QVariant(),
                                  QSysInfo::machineHostName(), QVariant(), QVariant(), QVariant(), QVariant(),
                                  number, name, QStringLiteral("vellum-admin set-password")});
    schema::procedures().call(QStringLiteral("xt_log_detl"), call);
}

// Progress about a hundred times in a run, and at its end.
constexpr qsizetype ProgressReports = 100;

// Jobs of the command line are logged under its own operator and this machine.
void identifyCommandLine() {
    // These are the globals the job-log writers read; "ADMIN-CLI" has nine characters, within the
    // ten of log_detl.wkr_no.
    gstrOperNo = QLatin1String(CommandLineOperator);
    gEnv.computerName = QSysInfo::machineHostName();
}

// Takes the description of the last session error and clears gLastErr, so a later step cannot
// report a stale reason; the message reads "step: reason".
std::runtime_error sessionError(const QString& step) {
    const QString reason = gLastErr.description;
    gLastErr = {};
    return std::runtime_error(QStringLiteral("%1: %2").arg(step, reason).toStdString());
}

BatchHooks terminalHooks(const ProgressSink& report, qsizetype total,
                         const std::function<bool()>& stopRequested, BatchRun& run) {
    // The reporting interval is at least 1, so the modulo below is defined. A run of 250 rows
    // gives 2, so every even count is reported; a run of 50 rows gives 1, so every count is.
    const qsizetype step = std::max<qsizetype>(1, total / ProgressReports);
    return {.progress =
                [=, &run](qsizetype rowsLeft) {
                    // A count of 0 always reports, so the end of a run is told.
                    if (rowsLeft % step == 0 || rowsLeft == 0)
                        report(QStringLiteral("%1 of %2 rows left").arg(rowsLeft).arg(total));
                    // The stop check runs on every progress call, whether or not a line was
                    // printed; it only asks the run to stop.
                    if (stopRequested && stopRequested())
                        run.requestStop();
                },
            .failed =
                [report](const BatchRow& row, const QString& error) {
                    // The failed row is named by its first value.
                    report(QStringLiteral("failed: %1: %2").arg(row.value(0), error));
                }};
}

// The files' own hooks write first; the terminal's report follows.
BatchHooks withFiles(BatchHooks hooks, ConversionFiles& files) {
    // The success hook comes from the files alone, since terminalHooks sets none. written is
    // copied into the chained failure hook, so that hook stays valid after this function returns.
    const BatchHooks written = files.hooks();
    hooks.succeeded = written.succeeded;
    hooks.failed = [written, terminal = hooks.failed](const BatchRow& row, const QString& error) {
        written.failed(row, error);
        terminal(row, error);
    };
    return hooks;
}

} // namespace

// The operator and computer are set first, so any log row written during opening names them. The
// procedure registry is handed over before connecting.
ProgramSession::ProgramSession(const QString& databaseUser) {
    identifyCommandLine();
    LIB_SetProcedureRegistry(&schema::procedures());
    if (LIB_ReadIni() != 0)
        throw sessionError(
            QStringLiteral("cannot read vellum.ini of the program folder %1").arg(LIB_ProgramFolder()));
    // The database user is set after LIB_ReadIni so that it replaces the one the ini gave. The
    // password comes from VELLUM_DB_PASSWORD and is empty when that variable is unset.
    if (!databaseUser.isEmpty()) {
        gEnv.dbUser = databaseUser;
        gEnv.dbPassword = qEnvironmentVariable("VELLUM_DB_PASSWORD");
    }
    if (LIB_DB_Connect() != 0)
        throw sessionError(QStringLiteral("cannot connect to %1").arg(gEnv.dbName));
    // The call-number job saves records, and a saved record gets its index from the definitions.
    if (LIB_LoadSysData() != 0 || LoadMarcIndexDefinitions() < 0) {
        // The connection is already open here, so it is ended before throwing; a constructor that
        // throws never reaches the destructor.
        LIB_DB_EndSession();
        throw sessionError(
            QStringLiteral("cannot load the messages, system parameters and index definitions"));
    }
}

ProgramSession::~ProgramSession() {
    LIB_DB_EndSession();
}

CommandResult runRepairJob(int jobNumber, const ProgressSink& report,
                           const std::function<bool()>& stopRequested) {
    const auto& jobs = repairJobs();
    // jobNumber counts from 1: with five jobs, 0 and 6 are refused and 3 picks jobs[2].
    if (jobNumber < 1 || jobNumber > static_cast<int>(jobs.size()))
        throw std::runtime_error(QStringLiteral("no repair job %1; the jobs are 1 to %2")
                                     .arg(jobNumber)
                                     .arg(jobs.size())
                                     .toStdString());
    const RepairJob& job = jobs[static_cast<std::size_t>(jobNumber - 1)];
    ConversionFiles files;
    const QString tmpFolder = gEnv.folders[folder::Tmp];
    // The files are opened before any row is read, so a job that cannot write its results converts
    // nothing.
    if (job.writesResultFiles && !files.open(tmpFolder))
        throw std::runtime_error(QStringLiteral("cannot open the result files; nothing converted: %1")
                                     .arg(files.error())
                                     .toStdString());
    const auto rows = LIB_RepairJobRows(job);
    // An empty result means the rows could not be read; sessionError takes the reason from
    // gLastErr and clears it.
    if (!rows)
        throw sessionError(QStringLiteral("cannot read the rows of %1").arg(job.caption));
    // The hooks capture run by reference, so run must exist before they are made. Assigning the
    // configured BatchRun into the same variable keeps that reference pointing at the object that
    // runs, which is the one requestStop reaches.
    BatchRun run;
    BatchHooks hooks = terminalHooks(report, static_cast<qsizetype>(rows->size()), stopRequested, run);
    run = BatchRun(job.writesResultFiles ? withFiles(hooks, files) : hooks);
    const BatchOutcome outcome = run.run(*rows, job.work);
    // The log row is written whatever the outcome, a stopped or lost run included.
    LIB_WriteRunLog({.type = joblog::RepairJob, .selection = job.caption}, outcome);
    QString summary = QStringLiteral("%1: %2 rows done, %3 failed, %4 left undone")
                          .arg(job.caption)
                          .arg(outcome.succeeded)
                          .arg(outcome.failed)
                          .arg(outcome.skipped);
    if (job.writesResultFiles)
        summary += QStringLiteral("; %1 (success.txt, fail.txt in %2)")
                       .arg(ConversionFiles::summary(outcome), tmpFolder);
    // After a lost session or disk, the summary adds the loss message with the first value of
    // resumeRow as the place to resume from.
    if (outcome.lost)
        summary += QLatin1Char('\n') + lossReport(outcome, outcome.resumeRow.value(0));
    // The run counts as all succeeded only when no row failed and it was not stopped.
    return {outcome.failed == 0 && !outcome.stopped, summary};
}

CommandResult resetYearCounters() {
    // Every counter is selected: with four counters, all holds 0, 1, 2, 3, and captions lists them
    // in the same order.
    std::vector<int> all(yearCounters().size());
    std::iota(all.begin(), all.end(), 0);
    QStringList captions;
    for (const YearCounter& counter : yearCounters())
        captions << counter.caption;
    const QString selection = captions.join(QStringLiteral(", "));
    const auto counters = static_cast<std::int64_t>(all.size());
    // On failure the reason is read before gLastErr is cleared, and the log row records none done
    // and every counter as failed; on success it is the other way round.
    if (!LIB_ResetYearCounters(all)) {
        const QString reason = gLastErr.description;
        gLastErr = {};
        LIB_WriteJobLog(joblog::CounterReset, selection, 0, counters);
        return {false, QStringLiteral("数据更新失败！ Nothing was reset: %1").arg(reason)};
    }
    LIB_WriteJobLog(joblog::CounterReset, selection, counters, 0);
    return {true, QStringLiteral("Reset to zero: %1").arg(selection)};
}

QString secureDatabase(const QString& dsn, const QString& user, const QString& dbPassword) {
    auto engine = db::openEngine(dsn, user, dbPassword, QDir::currentPath());
    // The dialect is checked before anything is changed, so any other engine leaves the database
    // untouched.
    if (engine->dialect() != db::Dialect::PostgreSQL)
        throw std::runtime_error("only a PostgreSQL server enforces rights; nothing changed");
    const schema::SecuredServer secured = schema::secureServer(*engine);
    // current_user is the role the tool connected as, which the report names as keeping full
    // access.
    const QString administrator = engine->query(QStringLiteral("SELECT current_user")).at(0, 0).toString();
    QStringList lines{QStringLiteral("The server now checks every operator's login and function rights.")};
    // An empty guestPassword means the guest role was left as it was, so no new login is printed.
    // Otherwise the password is printed through LIB_ScramblePassword, in the form of vellum.ini's
    // PWD line.
    if (secured.guestPassword.isEmpty())
        lines << QStringLiteral("Guest login %1: unchanged.").arg(secured.guestRole);
    else
        lines << QStringLiteral("Guest login, for the server profile of every workstation's vellum.ini "
                                "(shown once):")
              << QStringLiteral("  UID=%1").arg(secured.guestRole)
              << QStringLiteral("  PWD=%1").arg(LIB_ScramblePassword(secured.guestPassword));
    if (secured.firstPasswords.empty()) {
        lines << QStringLiteral("Every operator already had a login; no password changed.");
    } else {
        lines << QStringLiteral("One-time passwords (shown once; each is changed at its first login):");
        // A field width of -4 left-aligns each operator number in at least four characters, so
        // short numbers keep the columns lined up.
        for (const schema::SecuredServer::FirstPassword& first : secured.firstPasswords)
            lines << QStringLiteral("  %1  %2  %3")
                         .arg(first.operatorNumber, -4)
                         .arg(first.password, first.operatorName);
    }
    lines << QStringLiteral("Database user %1 keeps full access: keep its password out of every vellum.ini.")
                 .arg(administrator);
    return lines.join(QLatin1Char('\n'));
}

namespace {

// Where the server checks the logins, the operator's role takes the new password in the same transaction.
void syncLoginPassword(db::Engine& engine, const QString& number, const QString& newPassword) {
    // SQLite, and PostgreSQL without an operator_login table, need no role password, so nothing is
    // sent.
    if (engine.dialect() != db::Dialect::PostgreSQL || !engine.tableExists(QStringLiteral("operator_login")))
        return;
    const QString database = engine.query(QStringLiteral("SELECT current_database()")).at(0, 0).toString();
    // passwordVerifier turns the plain password into what the server stores for the operator's
    // role, whose name is built from the database and the operator number.
    engine.query(QStringLiteral("SELECT vellum_sync_operator(?, ?)"),
                 {number, engine.passwordVerifier(schema::operatorRoleName(database, number), newPassword)});
}

} // namespace

QString setOperatorPassword(const QString& dsn, const QString& user, const QString& dbPassword,
                            const QString& operatorNumber, const QString& newPassword) {
    // A number given as " a01 " is looked up as "A01".
    const QString number = operatorNumber.trimmed().toUpper();
    auto engine = db::openEngine(dsn, user, dbPassword, QDir::currentPath());
    // The transaction begins before the lookup, so the check, the update, the login sync and the
    // log row commit or roll back together.
    engine->begin();
    try {
        const db::ResultSet found =
            engine->query(QStringLiteral("SELECT wkr_name FROM lib_worker WHERE wkr_no = ?"), {number});
        // The throw happens inside the try, so the rollback still runs before the error leaves.
        if (found.rowCount == 0)
            throw std::runtime_error(
                QStringLiteral("no operator %1; nothing changed").arg(number).toStdString());
        // Only the hash is stored in lib_worker; the plain password goes on to syncLoginPassword
        // alone.
        engine->execute(QStringLiteral("UPDATE lib_worker SET password = ? WHERE wkr_no = ?"),
                        {LIB_HashPassword(newPassword), number});
        syncLoginPassword(*engine, number, newPassword);
        writePasswordLog(*engine, number, found.at(0, 0).toString());
        engine->commit();
    } catch (...) {
        engine->rollback();
        throw;
    }
    return QStringLiteral("The password of operator %1 is set.").arg(number);
}

namespace {

const QString IsoDate = QStringLiteral("yyyy-MM-dd");

QDate serverDate(db::Engine& engine) {
    const QString now =
        engine.query(QStringLiteral("SELECT ") + schema::serverNowSql(engine.dialect())).at(0, 0).toString();
    // left(10) keeps the yyyy-MM-dd part of the server's timestamp; with the time of day attached,
    // the parse would fail.
    return QDate::fromString(now.left(10), IsoDate);
}

QString oldestLogDate(db::Engine& engine) {
    // On an empty table min is null, which gives an empty string; pruneLog then finds no valid
    // start and deletes nothing.
    return engine.query(QStringLiteral("SELECT min(log_date) FROM log_detl")).at(0, 0).toString();
}

// The deletion record names the period and the choices, "[不限]" for none, as the client's does.
QString pruneObject(const LogFilter& filter) {
    const auto choice = [](const QString& value) {
        return value.isEmpty() ? QStringLiteral("[不限]") : value;
    };
    // Six fields joined by '|': start and end date, then business type, operation, computer and
    // operator.
    return QStringList{filter.startDate,
                       filter.endDate,
                       choice(filter.businessChar),
                       choice(filter.operationCode),
                       choice(filter.computer),
                       choice(filter.operatorId)}
        .join(QLatin1Char('|'));
}

// The deletion failed already; a rollback that fails on a lost connection has nothing more to say.
void rollBackQuietly(db::Engine& engine) {
    try {
        engine.rollback();
    } catch (const std::exception&) {
        return;
    }
}

void writePruneLog(db::Engine& engine, const LogFilter& filter) {
    // The filter text takes the position where writePasswordLog puts the operator number.
    db::ProcContext call(engine, {QString::fromLatin1(auditlog::RowsDeleted), QVariant(),
                                  QSysInfo::machineHostName(), QVariant(), QVariant(), QVariant(), QVariant(),
                                  pruneObject(filter), QVariant(), QStringLiteral("vellum-admin prune-log")});
    schema::procedures().call(QStringLiteral("xt_log_detl"), call);
}

} // namespace

QString pruneLog(const QString& dsn, const QString& user, const QString& dbPassword, LogFilter filter,
                 const std::function<void(const QString&)>& progress) {
    // The end date is required and is checked before connecting, so a bad option fails without
    // reaching the server; the start date may be empty.
    const QDate end = QDate::fromString(filter.endDate, IsoDate);
    if (!end.isValid())
        throw std::runtime_error("--to needs a date as yyyy-mm-dd");
    if (!filter.startDate.isEmpty() && !QDate::fromString(filter.startDate, IsoDate).isValid())
        throw std::runtime_error("--from needs a date as yyyy-mm-dd");
    auto engine = db::openEngine(dsn, user, dbPassword, QDir::currentPath());
    // The age limit is measured against the server's date, not this machine's clock.
    const QDate today = serverDate(*engine);
    if (!LIB_LogDeletionAllowed(end, today))
        throw std::runtime_error(
            QStringLiteral("the log of the last year is kept: --to must lie more than %1 days "
                           "before the server's date %2; nothing was deleted")
                .arg(LogKeptDays)
                .arg(today.toString(IsoDate))
                .toStdString());
    if (filter.startDate.isEmpty())
        filter.startDate = oldestLogDate(*engine);
    QDate month = QDate::fromString(filter.startDate, IsoDate);
    // An invalid start, as from an empty table, or a start after the end deletes nothing and opens
    // no transaction.
    if (!month.isValid() || month > end)
        return QStringLiteral("Deleted 0 log rows: none up to %1.").arg(filter.endDate);
    db::SqlTranslator translator(engine->dialect());
    qint64 deleted = 0;
    engine->begin();
    try {
        // Each pass covers one calendar month, clipped to the end date. Start 2021-01-15 and end
        // 2021-03-10 give 2021-01-15 to 01-31, 02-01 to 02-28, then 03-01 to 03-10. The next month
        // is counted from day 1, so a mid-month start does not carry its day forward.
        for (; month <= end; month = QDate(month.year(), month.month(), 1).addMonths(1)) {
            LogFilter part = filter;
            part.startDate = month.toString(IsoDate);
            part.endDate =
                std::min(end, QDate(month.year(), month.month(), month.daysInMonth())).toString(IsoDate);
            // The statement built for one month's filter is adapted to the engine's dialect, and
            // the count execute returns is added to the total.
            const qint64 rows = engine->execute(translator.translate(LIB_LogDeletionSql(part)));
            deleted += rows;
            progress(
                QStringLiteral("%1 to %2: %3 rows to delete").arg(part.startDate, part.endDate).arg(rows));
        }
        // The single deletion record is written after every month, in the same transaction, and
        // names the whole period of filter.
        writePruneLog(*engine, filter);
        engine->commit();
    } catch (const std::exception& e) {
        // A rollback that throws is swallowed, so the error rethrown is still the one that stopped
        // the deletion.
        rollBackQuietly(*engine);
        throw std::runtime_error(std::string(e.what()) + "; nothing was deleted");
    }
    // When no start date was given, filter.startDate now holds the oldest log date.
    return QStringLiteral("Deleted %1 log rows from %2 to %3.")
        .arg(deleted)
        .arg(filter.startDate, filter.endDate);
}

QString clientVersionText() {
    return LIB_ClientVersionText();
}

void requireRootPassword(const QString& rootPassword) {
    // Both "" and "   " are refused.
    if (rootPassword.trimmed().isEmpty())
        throw std::runtime_error("ROOT's password must not be empty or blanks only; nothing was changed");
}

bool holdsSchema(const QString& dsn, const QString& user, const QString& password) {
    const auto parsed = db::Dsn::parse(dsn, QDir::currentPath());
    // QFileInfo gives size 0 both for a missing file and for an empty one. Returning before
    // openEngine is what leaves such a file as it was.
    if (!parsed || (parsed->kind == db::Dsn::Kind::SQLite && QFileInfo(parsed->path).size() == 0))
        return false;
    return schema::holdsOurSchema(*db::openEngine(dsn, user, password, QDir::currentPath()));
}

InitResult initDatabase(const QString& dsn, const QString& user, const QString& password,
                        const QString& rootPassword, bool withDemoData) {
    // A DSN that does not parse counts as holding nothing. So with an empty ROOT password, a bad
    // DSN fails on the password before the DSN check below.
    if (!holdsSchema(dsn, user, password))
        requireRootPassword(rootPassword);
    const auto parsed = db::Dsn::parse(dsn, QDir::currentPath());
    if (!parsed)
        throw std::runtime_error(
            QStringLiteral("\"%1\" is not a DSN (sqlite:PATH or postgresql://HOST:PORT/DB)")
                .arg(dsn)
                .toStdString());
    // The folder of a new SQLite file is made first, for example DAT for sqlite:DAT/vellum.db.
    if (parsed->kind == db::Dsn::Kind::SQLite)
        QDir().mkpath(QFileInfo(parsed->path).absolutePath());
    auto engine = db::openEngine(dsn, user, password, QDir::currentPath(), true);
    schema::InstallOptions options;
    options.versionText = LIB_ClientVersionText();
    options.rootPasswordHash = LIB_HashPassword(rootPassword);
    options.withDemoData = withDemoData;
    // The demo operators get ROOT's hash, which is why demoReport says they share the password.
    options.demoPasswordHash = options.rootPasswordHash;
    options.computerName = QSysInfo::machineHostName();
    const auto outcome = schema::installSchema(*engine, options);
    // Only Created returns created = true; demoReport relies on that to tell whether a generated
    // password is now in force.
    switch (outcome) {
    case schema::InstallOutcome::AlreadyCurrent:
        return {false, QStringLiteral("The database already holds schema version %1; nothing changed.")
                           .arg(schema::SchemaVersion)};
    case schema::InstallOutcome::Upgraded:
        return {false,
                QStringLiteral("The database is upgraded to schema version %1.").arg(schema::SchemaVersion)};
    case schema::InstallOutcome::Created:
        break;
    }
    return {true, QStringLiteral("Schema version %1 created.").arg(schema::SchemaVersion)};
}

InitResult createDemoFolder(const QString& folderPath, const QString& rootPassword) {
    requireRootPassword(rootPassword);
    // A relative folderPath is made absolute against the current directory.
    const QDir dir(QFileInfo(folderPath).absoluteFilePath());
    if (QFileInfo::exists(dir.filePath(QStringLiteral("vellum.ini"))))
        throw std::runtime_error(QStringLiteral("%1 already holds vellum.ini; nothing changed")
                                     .arg(dir.absolutePath())
                                     .toStdString());
    const QString database = dir.filePath(QStringLiteral("DAT/vellum.db"));
    // An empty file is no database of this program either; it is not opened, so it stays as it is.
    if (QFileInfo::exists(database) &&
        (QFileInfo(database).size() == 0 ||
         !schema::holdsOurSchema(*db::openEngine(QStringLiteral("sqlite:") + database, {}, {}, dir.path()))))
        throw std::runtime_error(QStringLiteral("%1 is not a database of this program; nothing changed")
                                     .arg(database)
                                     .toStdString());
    // The folders are made only after both checks pass, so a refused folder stays unchanged.
    for (const char* sub : DemoFolders) {
        if (!dir.mkpath(QLatin1String(sub)))
            throw std::runtime_error(
                QStringLiteral("cannot create %1").arg(dir.filePath(QLatin1String(sub))).toStdString());
    }
    // Each file is read from the program's resources under :/cfg/ and written to the same relative
    // path under CFG, after its folder, such as CFG/sys, is made. A file missing from the
    // resources throws.
    for (const char* shipped : {"MarcInfo.ini", "sys/ruleedit.txt", "sys/TableOptimize.txt"}) {
        QFile file(QStringLiteral(":/cfg/") + QLatin1String(shipped));
        if (!file.open(QIODevice::ReadOnly) ||
            !dir.mkpath(
                QFileInfo(dir.filePath(QStringLiteral("CFG/") + QLatin1String(shipped))).absolutePath()))
            throw std::runtime_error(std::string(shipped) + " is missing from the program");
        writeFile(dir.filePath(QStringLiteral("CFG/") + QLatin1String(shipped)), file.readAll());
    }
    // The database is set up before vellum.ini is written, so a failure here leaves no vellum.ini
    // behind and the command can be run again. An existing database of this schema is kept or
    // upgraded.
    const auto result = initDatabase(QStringLiteral("sqlite:") + database, {}, {}, rootPassword, true);
    writeFile(dir.filePath(QStringLiteral("vellum.ini")), demoIni());
    return {result.created,
            QStringLiteral("Demo program folder %1 created (%2)").arg(dir.absolutePath(), result.message)};
}

QStringList demoReport(const InitResult& result, const QString& rootPassword, bool passwordGenerated) {
    QStringList lines{result.message};
    // A database that was already there keeps its own ROOT password, so a generated one is not
    // shown.
    if (!result.created)
        lines << QStringLiteral("The database was there already: ROOT's password stays as it was.");
    else if (passwordGenerated)
        lines << QStringLiteral("ROOT password (shown once; the demo operators share it): %1")
                     .arg(rootPassword);
    return lines;
}

void openCatalogueSession(const QString& dsn, const QString& user, const QString& password) {
    // The field names of MarcInfo.ini come along with the definitions: the shipped file serves.
    static QTemporaryDir cfg;
    QFile::copy(QStringLiteral(":/cfg/MarcInfo.ini"), cfg.filePath(QStringLiteral("MarcInfo.ini")));
    gEnv.dbName = dsn;
    gEnv.dbUser = user;
    gEnv.dbPassword = password;
    // Program is set to the working directory and Cfg to the temporary folder that holds the
    // shipped MarcInfo.ini.
    gEnv.folders[folder::Program] = QDir::currentPath() + QLatin1Char('/');
    gEnv.folders[folder::Cfg] = cfg.path() + QLatin1Char('/');
    identifyCommandLine();
    LIB_SetProcedureRegistry(&schema::procedures());
    // The first step that fails stops the rest; the message is whatever gLastErr holds, and it is
    // not cleared here.
    if (LIB_DB_Connect() != 0 || LoadMarcIndexDefinitions() != 0 || !ReloadPinyinWords())
        throw std::runtime_error(gLastErr.description.toStdString());
}

bool isRecordNumberOption(const QString& text) {
    // The pattern is anchored, so "12a" and eleven digits are refused; an empty value is accepted
    // before the pattern is tried.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,10}$"));
    return text.isEmpty() || digits.match(text).hasMatch();
}

QString describedRebuildScope(const RebuildScope& scope) {
    QStringList parts{QString::fromUtf8(marcFamily(scope.family).caption)};
    // The MARC kind is named only when the scope fixes one. An empty from and to name the whole
    // range; otherwise the range is "from-to", where either side may be empty, as in "100-".
    if (scope.kind)
        parts << (*scope.kind == MarcKind::USMARC ? QStringLiteral("USMARC") : QStringLiteral("CNMARC"));
    parts << (scope.from.isEmpty() && scope.to.isEmpty() ? QStringLiteral("全部")
                                                         : scope.from + QLatin1Char('-') + scope.to);
    return parts.join(QLatin1Char(' '));
}

RebuildIndexReport rebuildIndex(const RebuildScope& scope, const RebuildEvents& events) {
    QElapsedTimer clock;
    clock.start();
    // An empty result means the selection failed; the reason is taken from gLastErr.
    const auto records = SelectRebuildRecords(scope);
    if (!records)
        throw std::runtime_error(gLastErr.description.toStdString());
    RebuildIndexReport report;
    report.selected = static_cast<qsizetype>(records->size());
    report.outcome = RebuildIndexes(scope.family, *records, events);
    report.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    // The log row takes the scope text, the done count and the refused count, whether or not any
    // record was refused.
    LIB_WriteJobLog(joblog::IndexRebuild, describedRebuildScope(scope), report.outcome.done,
                    report.outcome.refused);
    return report;
}

QString jobSummary(const QString& job, qsizetype done, qsizetype refused, double seconds) {
    // A zero duration gives a rate of 0 instead of a division by zero. For example, 300 records in
    // 1.5 s print "1.5 s, 200 records/s".
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    return QStringLiteral("%1: %2 records done, %3 refused, %4 s, %5 records/s")
        .arg(job)
        .arg(done)
        .arg(refused)
        .arg(seconds, 0, 'f', 1)
        .arg(rate, 0, 'f', 0);
}

QString lossReport(const BatchOutcome& outcome, const QString& resumeFrom, const QString& resumeOptions) {
    QString report = BatchLossMessage(outcome, resumeFrom);
    // The resume options are added only when the command has them; the loss message itself comes
    // from BatchLossMessage.
    if (!resumeOptions.isEmpty())
        report += QStringLiteral("\nresume with %1").arg(resumeOptions);
    return report;
}

} // namespace vellum::admin
