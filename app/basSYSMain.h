#pragma once

#include <QString>
#include <QStringList>

class frmSysLogo;

// The start-up sequence. Returns true when the login window is in charge; false when a step failed:
// its message was shown and the session closed, and the caller ends the program.
bool SubMain(frmSysLogo& logo, const QStringList& arguments);

// The command line as one text: the arguments after the program name, joined by blanks.
QString LIB_CommandLineText(const QStringList& arguments);
// Operator and password entries from "OPERATOR/PASSWORD" (no "/" fills only the operator).
std::pair<QString, QString> LIB_SplitLoginArgument(const QString& commandLine);

// Overwrites the password of an "OPERATOR/PASSWORD" command line in the process's own argument memory,
// so that the process list no longer shows it. Call after the arguments were read.
void LIB_HideCommandLinePassword(int argc, char** argv);

// The updater's file and the updater itself; failures are ignored.
void LIB_StartUpdater();
