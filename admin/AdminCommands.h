#pragma once

#include "BatchRun.h"
#include "IndexRebuild.h"
#include "LogFilter.h"

#include <QString>
#include <functional>

namespace vellum::admin {

// The operator the operation log names for a job run from the command line, where nobody logs in
// (log_detl.wkr_no holds ten characters).
inline constexpr const char* CommandLineOperator = "ADMIN-CLI";

// Where the tool takes ROOT's password from: VELLUM_ROOT_PASSWORD, else a prompt; never the command line.
using PasswordSource = std::function<QString()>;

struct InitResult {
    bool created = false;
    QString message;
};

// ROOT's password may not be empty or blanks only, for init and demo alike; throws otherwise.
void requireRootPassword(const QString& rootPassword);

// Whether the database a DSN names already holds this program's schema, of this version or of one init
// upgrades: then init needs no ROOT password. A missing SQLite file holds nothing and stays missing.
bool holdsSchema(const QString& dsn, const QString& user, const QString& password);

// Creates the schema in the database a DSN names (a new SQLite file is allowed here), or brings an older
// one up to this version; ROOT's password is needed only to create.
InitResult initDatabase(const QString& dsn, const QString& user, const QString& password,
                        const QString& rootPassword, bool withDemoData);

// Lays out a demo program folder: vellum.ini, the folders, MarcInfo.ini and an SQLite database with
// the schema, the seed rows and the demo data. A database already in DAT is kept when it holds this
// schema; any other file there is refused before anything in the folder changes.
InitResult createDemoFolder(const QString& folderPath, const QString& rootPassword);

// What demo prints: its message, and a password it chose only when that password is now in force.
QStringList demoReport(const InitResult& result, const QString& rootPassword, bool passwordGenerated);

// Sets an operator's password (stored as its salted hash) and writes the operation-log row of a
// modified operator, in one transaction; throws when the operator does not exist.
QString setOperatorPassword(const QString& dsn, const QString& user, const QString& dbPassword,
                            const QString& operatorNumber, const QString& newPassword);

// Makes a PostgreSQL database one whose server enforces the operators' rights (ServerRoles.h), or brings
// it up to date, in one transaction; returns the report for the administrator, with the guest's login and
// the one-time passwords given out now. Throws for any other engine or on failure, nothing changed.
QString secureDatabase(const QString& dsn, const QString& user, const QString& dbPassword);

QString clientVersionText();

// Opens the shared session on a DSN for a catalogue job and loads the index definitions and the
// word list; throws when the database cannot be reached.
void openCatalogueSession(const QString& dsn, const QString& user, const QString& password);

struct RebuildIndexReport {
    qsizetype selected = 0;
    RebuildOutcome outcome;
    double seconds = 0;
};

// Whether an option's value can be a record number: empty, or one to ten digits.
bool isRecordNumberOption(const QString& text);

// The records of an index rebuild as the operation log names them.
QString describedRebuildScope(const RebuildScope& scope);

// Rebuilds the index of the records of a scope on an open catalogue session and writes the run's
// operation-log row; throws when the records cannot be selected.
RebuildIndexReport rebuildIndex(const RebuildScope& scope, const RebuildEvents& events);

// The one line that ends a catalogue job: records done, refused, seconds, records a second.
QString jobSummary(const QString& job, qsizetype done, qsizetype refused, double seconds);

// What a command-line job says when it stopped at a lost session or disk: the message of the windows,
// and the options that resume it when the command has them.
QString lossReport(const BatchOutcome& outcome, const QString& resumeFrom, const QString& resumeOptions = {});

// The session of the program folder ($VELLUM_HOME), opened as the client opens it: its vellum.ini, its
// folders, the messages and system parameters; the constructor throws when any step fails. The session
// ends with the object, before the program's own end takes the database drivers away. A database user
// given here (with VELLUM_DB_PASSWORD) stands in for vellum.ini's, whose guest login reads only.
class ProgramSession {
public:
    explicit ProgramSession(const QString& databaseUser = {});
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;
};

// What a long command tells as it goes: progress and failed rows (the terminal's error stream).
using ProgressSink = std::function<void(const QString& line)>;

struct CommandResult {
    bool allSucceeded = false;
    QString summary;
};

// Runs repair job number 1 to 5 (the maintenance tools' pick list, in order) on the program session: each row
// in its own transaction, a failed row reported and skipped, progress now and then, a summary at the end
// and the run's operation-log row. A lost session or disk stops the job there.
// The property-number job writes "success.txt" and "fail.txt" in the temporary folder. stopRequested is
// asked between rows. Throws for an unknown job, or when its rows or files cannot be had.
CommandResult runRepairJob(int jobNumber, const ProgressSink& report,
                           const std::function<bool()>& stopRequested);

// Sets the yearly circulation counters to zero in one transaction, on the program session, and writes
// the run's operation-log row.
CommandResult resetYearCounters();
// Log pruning for night jobs: deletes what the filter selects as the client's bulk deletion does (the
// last year kept, deletion records never deleted, one deletion record written), month by month inside
// one transaction, telling progress each month (rows to delete: nothing is deleted before the commit).
// An empty start date starts at the oldest row. Returns the summary line; throws, with nothing deleted
// and saying so, on a refusal or failure.
QString pruneLog(const QString& dsn, const QString& user, const QString& dbPassword, LogFilter filter,
                 const std::function<void(const QString&)>& progress);

} // namespace vellum::admin
