#pragma once

#include "SelectResult.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The program-wide location lists shared by the organisation windows: the full list (every column
// the location panel shows, ordered by code) and the short list of the code cache.

const SelectResult& locationFullList();
// Reloads the full list and the cache's location entries; 0 or -1 as the session routines.
short reloadLocationLists();

// The record of a location code in the full list, valid until the next reload; nothing when absent.
std::optional<SelectRecord> locationRecord(const QString& code);
// Location names by code, from the full list.
QHash<QString, QString> locationNamesByCode();
