#pragma once

#include "SelectResult.h"

#include <QString>
#include <QVariantList>

// The database calls as windows and jobs make them. Each one keeps its statement in gstrSQL, where
// the error report finds it, and says whether it went through; a failure is recorded in gLastErr as
// the session routines record it, for the caller to report or to pass on.
bool dbSelect(const QString& sql, SelectResult& rows);
// A select whose national-character columns arrive dumped and are decoded, as LIB_DB_SelectDumpCols reads
// them.
bool dbSelectWide(const QString& sql, SelectResult& rows);
bool dbExecute(const QString& sql);
// Values bound to the statement's placeholders instead of written into it.
bool dbExecuteBound(const QString& sql, const QVariantList& binds);
// A stored procedure: its name, a blank, then its arguments ("xt_log_detl '60001','', ...").
bool dbCall(const QString& call);
