#pragma once

#include <QString>

// How LIB_WriteLogFile opens the day's file.
namespace logmode {
inline constexpr short Append = 0;
inline constexpr short Truncate = 1;
} // namespace logmode

// Writes one dated line to the day's log file in the log folder. A file that cannot be opened is
// recorded in gLastErr (kind LogFile); returns 0 or -1.
short LIB_WriteLogFile(const QString& text, short mode);
