#pragma once

#include <functional>

// What a failed unit of work does besides rolling back.
enum class FailureReport {
    Shown,  // LIB_DB_ShowError reports the last error
    Silent, // the caller reports it in its own words
};

// Runs work inside one transaction: begin, work, commit. When any step fails (work returns
// false, or the begin or the commit fails) the transaction is rolled back whole and, unless
// silent, the last error is reported. The busy pointer shows while it runs.
// Returns true only when the commit went through.
bool LIB_DB_InTransaction(const std::function<bool()>& work, FailureReport report = FailureReport::Shown);
