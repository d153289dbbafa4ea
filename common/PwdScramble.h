#pragma once

#include <QString>

// The reversible scrambling of the database password kept in vellum.ini ("PWD"). It hides the
// password from a glance at the file; it is not encryption.
QString LIB_ScramblePassword(const QString& plain);
QString LIB_UnscramblePassword(const QString& scrambled);
