#pragma once

#include "IndexKeys.h"
#include "MarcStore.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// Which records an index rebuild covers: one family, for bibliographic records optionally one MARC
// kind, and all records or a range of record numbers (typed numbers are zero-padded).
struct RebuildScope {
    MarcFamily family = MarcFamily::Bibliographic;
    std::optional<MarcKind> kind;
    QString from; // empty with to empty: all records; empty alone: from the first
    QString to;   // empty alone: to the last
};

struct RebuildRecord {
    QString number;
    MarcKind kind;
};

// The records of a scope in ascending number order; nothing when the select fails.
std::optional<std::vector<RebuildRecord>> SelectRebuildRecords(const RebuildScope& scope);

struct RebuildEvents {
    // Before each record, with the number of records left (this one included); false stops the run.
    std::function<bool(const QString& number, qsizetype remaining)> beforeRecord;
    // A record that could not be rebuilt, with the reason; the run goes on.
    std::function<void(const QString& number, const QString& reason)> refused;
};

struct RebuildOutcome {
    qsizetype done = 0;
    qsizetype refused = 0;
    bool stopped = false;
    // The session or the database's disk was lost: the run stopped at record resumeFrom, which is
    // undone like the `left` records after it; lostReason is the database's text.
    bool lost = false;
    QString resumeFrom{};
    qsizetype left = 0;
    QString lostReason{};
};

// Rebuilds the index of each record, each in its own transaction: a failure rolls back that record
// only, except that a lost session or disk ends the run there. Uses the loaded index definitions and
// the session's word list.
RebuildOutcome RebuildIndexes(MarcFamily family, const std::vector<RebuildRecord>& records,
                              const RebuildEvents& events);
