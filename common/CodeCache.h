#pragma once

#include "SelectResult.h"

#include <QString>
#include <array>

// The in-memory copies of the shared code tables, loaded at start-up; entries are numbered 1 to 25.
namespace cache {
inline constexpr int CircRule = 1;
inline constexpr int RuleComp = 2;
inline constexpr int Location = 3;
inline constexpr int StatType = 4;
inline constexpr int LocationShort = 5;
inline constexpr int CircType = 6;
inline constexpr int CircTypeSort = 7;
inline constexpr int Classification = 8;
inline constexpr int ClsGroup = 9;
inline constexpr int StatTemplate = 10;
inline constexpr int DocType = 11;
inline constexpr int Carrier = 12;
inline constexpr int GetMode = 13;
inline constexpr int Language = 14;
inline constexpr int Country = 15;
inline constexpr int ReaderType = 16;
inline constexpr int LendGrade = 17;
inline constexpr int Violation = 18;
inline constexpr int Worker = 19;
inline constexpr int CloseDay = 20;
inline constexpr int OpenTime = 21;
inline constexpr int Department = 22;
inline constexpr int LocationGroup = 23;
inline constexpr int GroupRule = 24;
inline constexpr int LimitType = 25;
inline constexpr int Count = 25;
} // namespace cache

extern std::array<SelectResult, cache::Count + 1> gCodeCache;

// The statement that fills one entry.
QString codeCacheQuery(int entry);

short LoadCodeCache();
short LIB_ReloadCodeCache(int entry);
// Cache entry 8 after the classification schemes change.
short LIB_RefreshClassificationCache();

// Lookups: the name of a code, "" when the code is not cached.
QString LIB_GetLocationName(const QString& code);
QString LIB_GetDepName(const QString& code);
QString LIB_GetDocTypeName(const QString& code);
QString LIB_GetReaderTypeName(const QString& code);
QString LIB_GetCircTypeName(const QString& code);
QString LIB_GetClsName(const QString& code);
// Grid row (from 2) of a code in the document-type and classification entries; -1 when absent.
qsizetype LIB_GetDocTypeRow(const QString& code);
qsizetype LIB_GetClsRow(const QString& code);
