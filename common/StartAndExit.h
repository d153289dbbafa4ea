#pragma once

#include <functional>

// Reads vellum.ini from the program folder after building the folder table: the server profile, its
// database, user, password and session settings. Returns 0, or -1 with a run-time error recorded.
short LIB_ReadIni();
// Loads the message catalogue and the system parameters into gEnv; an empty catalogue stops the start.
short LIB_LoadSysData();

// Ends the program: closes the session and leaves at once. Tests replace the way out.
void LIB_Exit(int status = 0);
using ExitHandler = std::function<void(int status)>;
void LIB_SetExitHandler(ExitHandler handler);
