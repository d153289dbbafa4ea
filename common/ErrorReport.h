#pragma once

#include <QString>

// Reports the last error (gLastErr) to the operator and clears it: the message that fits the error,
// a reconnection offered for a lost session, the full text to the daily log file and standard error.
// Returns -1 for a run-time error that is not reported, 0 otherwise.
short LIB_DB_ShowError();

// What a database error (its server text, "ORA-nnnnn: ...") says to the librarian, as the report shows
// it on one line: the field named by its caption (FieldCaptions) where the error names a column.
QString LIB_DB_ErrorText(const QString& serverText);

// Whether a database error of this number means the session or the database's disk is gone: nothing
// after it can succeed, so a long job stops there instead of failing every row left.
bool LIB_DB_SessionOrDiskLost(int oraNumber);
