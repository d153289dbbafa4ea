#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

// The catalogue jobs of vellum-admin, for night runs: MARC import and export and the call-number
// rebuilds. Each connects the shared session the client uses, runs the same routines as the
// client's windows, shows its progress on a terminal and ends with one summary line.
namespace vellum::admin {

// Adds the options these commands read.
void addCatalogueOptions(QCommandLineParser& parser);
// The help lines of these commands.
QString catalogueCommandsHelp();

// Runs the command args[0] names, one of import-marc, export-marc, rebuild-circ-types and
// rebuild-max-serial. Returns the exit status: 0 when every record or call number went through, 1
// when some were refused or the run failed, 2 for a usage error.
int runCatalogueCommand(const QCommandLineParser& parser, const QStringList& args);

} // namespace vellum::admin
