#pragma once

#include <QString>

// The operator "ROOT" holds every right.
inline constexpr const char* RootOperator = "ROOT";

// True when the operator holds the function right (four digits such as "6000"); otherwise shows
// "ECM504" and returns false.
bool LIB_CheckRight(const QString& code);
// The same test without the message.
bool LIB_HasRight(const QString& code);

// This machine's network name as the system reports it.
QString LIB_ComputerName();
// Tests pose as another machine; an empty name gives the system's own back.
void LIB_SetComputerNameForTests(const QString& name);
