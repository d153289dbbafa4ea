#pragma once

#include <functional>

// Reads vellum.ini from the program folder after building the folder table: the server profile, its
// database, user, password and session settings, and the package limits. Skipped lines and settings
// out of their range (which keep their defaults) are noted in the day's log. Returns 0, or -1 with a
// run-time error recorded when the file cannot be read.
short LIB_ReadIni();
// Loads the message catalogue and the system parameters into gEnv; an empty catalogue stops the start.
short LIB_LoadSysData();

// Closes the database session; a failure to close is shown.
void LIB_CloseSession();
// Ends the program: closes the session and leaves at once. Tests replace the way out.
void LIB_Exit(int status = 0);
using ExitHandler = std::function<void(int status)>;
void LIB_SetExitHandler(ExitHandler handler);
