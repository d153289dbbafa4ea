// Figures for the rule combinations on the embedded engine, over 2,000 combinations: the manager
// opened, and one "Up", which stores the whole list again (goal: each under 500 ms); and the rule
// matcher answering look-ups (goal: at least 200,000 a second).
#include "BenchSession.h"
#include "OraObjects.h"
#include "RuleMatcher.h"
#include "ToolbarKeys.h"
#include "circulation/frmRule.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Combinations is the number of rows stored and matched; Lookups queries make up one timed round
// of the matcher benchmark.
constexpr int Combinations = 2000;
constexpr int Lookups = 100000;
const QStringList Locations = {"ZWLT", "WWLT", "NHLT", "YXLT", "GJS", "SKYL", "KJYL", "DZYL"};

// A realistic spread: mostly one location and a few types, some "*" and some departments.
RuleCombination combination(int i) {
    // pick(stride, count) gives a two-digit code from 01 to count that changes every stride
    // indices; for example, i = 7 gives pick(1, 5) = 03 and pick(2, 5) = 04.
    const auto pick = [i](int stride, int count) {
        return QStringLiteral("%1").arg((i / stride) % count + 1, 2, 10, QLatin1Char('0'));
    };
    // The second, third and fourth values turn to "*" when i is divisible by 5, 3 and 4
    // respectively; the last is a department only when i is divisible by 7. For example, i = 0 has
    // "*" in those three and department 01.
    return {QStringLiteral("0000000001"), i % 5 == 0 ? QStringLiteral("*") : Locations[i % Locations.size()],
            i % 3 == 0 ? QStringLiteral("*") : pick(1, 5) + QLatin1Char(',') + pick(2, 5),
            i % 4 == 0 ? QStringLiteral("*") : pick(3, 7),
            i % 7 == 0 ? QStringLiteral("0%1").arg(i % 8 + 1) : QStringLiteral("*")};
}

struct CombinationDatabase {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("rules.db"));

    // Built once through useCombinationDatabase. All inserts share one transaction, so the 2,000
    // rows cost one commit.
    CombinationDatabase() {
        benchCreateDatabase(path);
        auto engine = vellum::db::openEngine(QStringLiteral("sqlite:") + path, {}, {}, dir.path(), true);
        engine->begin();
        engine->execute(
            QStringLiteral("INSERT INTO circ_rule (rule_no, rule_name) VALUES ('0000000001', '测试规则')"));
        // Row keys are the index plus one, padded to five digits: 00001 to 02000.
        for (int i = 0; i < Combinations; ++i) {
            const RuleCombination c = combination(i);
            engine->execute(
                QStringLiteral("INSERT INTO rule_comp (no, rule_no, loca_code_c, circ_type_code_c, "
                               "redr_type_code_c, r_dep_id) VALUES (?,?,?,?,?,?)"),
                {QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')), c.ruleNo, c.locations, c.circTypes,
                 c.readerTypes, c.departments});
        }
        engine->commit();
    }
};

void useCombinationDatabase() {
    // The static makes building the file a one-time cost outside the timed loops. The session is
    // re-pointed on every call because other benchmarks in the same binary may have switched it.
    static CombinationDatabase db;
    benchUseDatabase(db.path);
}

void BM_RuleCombinationsOpen(benchmark::State& state) {
    useCombinationDatabase();
    for (auto _ : state) {
        // Constructing the window is the timed work; passing rowCount to DoNotOptimize keeps the
        // window from being discarded.
        frmRule window;
        benchmark::DoNotOptimize(window.rowCount());
    }
}

void BM_RuleCombinationsUpSavesAllRows(benchmark::State& state) {
    useCombinationDatabase();
    frmRule window;
    for (auto _ : state) {
        // Resets the selection before each Up, so every iteration starts from the same row.
        window.setCurrentRow(Combinations / 2);
        window.subOperate(toolbar::Up);
    }
    // Reports how many rows each save covered.
    state.counters["rows"] = window.rowCount();
}

void BM_RuleMatcherLookups(benchmark::State& state) {
    std::vector<RuleCombination> rows;
    for (int i = 0; i < Combinations; ++i)
        rows.push_back(combination(i));
    // The matcher is built outside the timed loop, so only match calls are measured.
    const RuleMatcher matcher(rows);
    std::vector<RuleQuery> queries;
    for (int i = 0; i < Lookups; ++i) {
        // The codes cycle with periods 7, 5 and 8, and a department is given only for odd i, so
        // the queries mix many combinations.
        queries.push_back({QStringLiteral("%1").arg(i % 7 + 1, 2, 10, QLatin1Char('0')),
                           QStringLiteral("%1").arg(i % 5 + 1, 2, 10, QLatin1Char('0')),
                           Locations[i % Locations.size()],
                           i % 2 ? QStringLiteral("0%1").arg(i % 8 + 1) : QString()});
    }
    // Counting the matches and passing the total to DoNotOptimize keeps the match calls from being
    // removed.
    int found = 0;
    for (auto _ : state) {
        for (const RuleQuery& query : queries)
            found += matcher.match(query).has_value() ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    // One item is one look-up, so the reported rate compares directly with the per-second goal.
    state.SetItemsProcessed(state.iterations() * Lookups);
}

} // namespace

BENCHMARK(BM_RuleCombinationsOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RuleCombinationsUpSavesAllRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RuleMatcherLookups)->Unit(benchmark::kMillisecond);
