#pragma once

#include "IndexRebuild.h"

#include <QString>
#include <functional>

namespace vellum::admin {

// Where the tool takes ROOT's password from: VELLUM_ROOT_PASSWORD, else a prompt; never the command line.
using PasswordSource = std::function<QString()>;

struct InitResult {
    bool created = false;
    QString message;
};

// ROOT's password may not be empty or blanks only, for init and demo alike; throws otherwise.
void requireRootPassword(const QString& rootPassword);

// Creates the schema in the database a DSN names (a new SQLite file is allowed here).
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

QString clientVersionText();

// Opens the shared session on a DSN for a catalogue job and loads the index definitions and the
// word list; throws when the database cannot be reached.
void openCatalogueSession(const QString& dsn, const QString& user, const QString& password);

struct RebuildIndexReport {
    qsizetype selected = 0;
    RebuildOutcome outcome;
    double seconds = 0;
};

// Rebuilds the index of the records of a scope on an open catalogue session; throws when the
// records cannot be selected.
RebuildIndexReport rebuildIndex(const RebuildScope& scope, const RebuildEvents& events);

// The one line that ends a catalogue job: records done, refused, seconds, records a second.
QString jobSummary(const QString& job, qsizetype done, qsizetype refused, double seconds);
// Opens the session of the program folder ($VELLUM_HOME) as the client does: its vellum.ini, its folders,
// the messages and system parameters. Throws when any step fails.
void openProgramSession();

// What a long command tells as it goes: progress and failed rows (the terminal's error stream).
using ProgressSink = std::function<void(const QString& line)>;

struct CommandResult {
    bool allSucceeded = false;
    QString summary;
};

// Runs repair job number 1 to 5 (the maintenance tools' pick list, in order) on the open session: each row
// in its own transaction, a failed row reported and skipped, progress now and then, a summary at the end.
// The property-number job writes "success.txt" and "fail.txt" in the temporary folder. stopRequested is
// asked between rows. Throws for an unknown job, or when its rows or files cannot be had.
CommandResult runRepairJob(int jobNumber, const ProgressSink& report,
                           const std::function<bool()>& stopRequested);

// Sets the yearly circulation counters to zero in one transaction, on the open session.
CommandResult resetYearCounters();

} // namespace vellum::admin
