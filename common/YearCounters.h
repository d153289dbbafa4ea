#pragma once

#include <QString>
#include <vector>

// The yearly circulation counters that the circulation-data initialisation sets back to zero, in order.
struct YearCounter {
    QString caption;
    QString statement;
};
const std::vector<YearCounter>& yearCounters();

// Sets the chosen counters (by their place in yearCounters) to zero in one transaction, in order. The
// first failing statement rolls them all back and returns false with the error recorded, unreported.
bool LIB_ResetYearCounters(const std::vector<int>& chosen);
