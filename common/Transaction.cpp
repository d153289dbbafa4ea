/*
 * Wraps one unit of work in begin and commit and rolls back on any failure. Because of
 * short-circuit evaluation, work is skipped when begin fails and commit is skipped when work
 * returns false.
 */
#include "Transaction.h"

#include "BusyPointer.h"
#include "ErrorReport.h"
#include "basLibCommon.h"

bool LIB_DB_InTransaction(const std::function<bool()>& work, FailureReport report) {
    LIB_SetBusyPointer(true);
    const bool committed = LIB_DB_BeginTrans() == 0 && work() && LIB_DB_CommitTrans() == 0;
    if (!committed) {
        LIB_DB_Rollback();
        if (report == FailureReport::Shown)
            LIB_DB_ShowError();
    }
    LIB_SetBusyPointer(false);
    return committed;
}
