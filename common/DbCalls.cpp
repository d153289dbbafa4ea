/*
 * Thin wrappers over the session routines: each stores its statement in gstrSQL before passing
 * that same variable on, and turns the routine's zero return into true.
 */
#include "DbCalls.h"

#include "basLibCommon.h"

bool dbSelect(const QString& sql, SelectResult& rows) {
    gstrSQL = sql;
    return LIB_DB_Select(gstrSQL, rows) == 0;
}

bool dbSelectWide(const QString& sql, SelectResult& rows) {
    gstrSQL = sql;
    return LIB_DB_SelectDumpCols(gstrSQL, rows) == 0;
}

bool dbExecute(const QString& sql) {
    gstrSQL = sql;
    return LIB_DB_Execute(gstrSQL, 0) == 0;
}

bool dbExecuteBound(const QString& sql, const QVariantList& binds) {
    gstrSQL = sql;
    return LIB_DB_ExecuteBound(gstrSQL, binds) == 0;
}

bool dbCall(const QString& call) {
    gstrSQL = call;
    return LIB_DB_CallProc(gstrSQL, 0) == 0;
}
