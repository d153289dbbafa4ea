/*
 * Lists the yearly counter resets as caption and statement pairs, and runs a chosen subset of them
 * silently inside one transaction. The caller reports failures itself.
 */
#include "YearCounters.h"

#include "DbCalls.h"
#include "Transaction.h"
#include "basLibCommon.h"

#include <algorithm>

const std::vector<YearCounter>& yearCounters() {
    // A function-local static builds the list once and keeps its order fixed, so callers can
    // identify counters by index.
    static const std::vector<YearCounter> counters{
        {QStringLiteral("复本年流通次数"), QStringLiteral("UPDATE item SET year_circ_times = 0")},
        {QStringLiteral("索书号年流通次数"), QStringLiteral("UPDATE call_no_lst SET year_circ_times = 0")},
        {QStringLiteral("索书号年阅览次数"), QStringLiteral("UPDATE call_no_lst SET year_read_times = 0")},
        {QStringLiteral("索书号年预约次数"), QStringLiteral("UPDATE call_no_lst SET year_preg_times = 0")},
        {QStringLiteral("读者年借阅册数"), QStringLiteral("UPDATE reader SET year_lend_qty = 0")},
    };
    return counters;
}

bool LIB_ResetYearCounters(const std::vector<int>& chosen) {
    return LIB_DB_InTransaction(
        [&chosen] {
            const auto& counters = yearCounters();
            // The loop follows the list, not chosen, so statements run in list order whatever
            // order chosen has. Duplicate or out-of-range indexes have no effect, and an empty
            // choice commits an empty transaction.
            for (int i = 0; i < static_cast<int>(counters.size()); ++i) {
                if (std::find(chosen.begin(), chosen.end(), i) == chosen.end())
                    continue;
                // Returning false makes LIB_DB_InTransaction roll back every reset already run.
                if (!dbExecute(counters[static_cast<std::size_t>(i)].statement))
                    return false;
            }
            return true;
        },
        FailureReport::Silent);
}
