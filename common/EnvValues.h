#pragma once

#include <QVariant>

// The numbers LIB_GetEnv answers; 6 and any other number give an empty value.
namespace envcode {
inline constexpr int ServerDateTime = 0; // read afresh and kept in gEnv.serverDateTime
inline constexpr int ServerDate = 1;
inline constexpr int ServerTime = 2;
inline constexpr int WorkstationLocation = 3;
inline constexpr int OperatorNo = 4;
inline constexpr int StoredPassword = 5;
inline constexpr int ServerYear = 7;
inline constexpr int LogFileWanted = 8; // whether LIB_DB_ShowError also writes the daily log file
inline constexpr int ServerDateSpaceTime = 9;
// The folders, in this order: note that TMP comes before CFG and LOG.
inline constexpr int ProgramFolder = 10;
inline constexpr int BinFolder = 11;
inline constexpr int DocFolder = 12;
inline constexpr int TmpFolder = 13;
inline constexpr int CfgFolder = 14;
inline constexpr int LogFolder = 15;
inline constexpr int DatFolder = 16;
inline constexpr int BaseParamFolder = 17;
inline constexpr int CardParamFolder = 18;
inline constexpr int TemplateFolder = 19;
inline constexpr int Z3950Folder = 20;
} // namespace envcode

// A run-time value by number (see envcode); the server's date and time are read afresh each time.
QVariant LIB_GetEnv(int n);
