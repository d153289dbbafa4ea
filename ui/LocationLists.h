#pragma once

#include "SelectResult.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The program-wide location lists shared by the organisation windows: the full list (every column
// the location panel shows, ordered by code) and the short list of the code cache.
namespace loclist {
// Columns 0 to 11 of the full list are the location panel's fields 0 to 11; the others follow.
enum Column { Code = 0, Name = 1, Branch = 5, Group = 14 };
} // namespace loclist

const SelectResult& locationFullList();
// Reloads the full list and the cache's location entries; 0 or -1 as the session routines.
short reloadLocationLists();

// The row (from 2) of a location code in the full list; -1 when absent.
qsizetype locationRow(const QString& code);
// Location names by code, from the full list.
QHash<QString, QString> locationNamesByCode();
