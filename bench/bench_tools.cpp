// The repair jobs of the maintenance tools, each row in its own transaction: marking 10,000 lent
// copies (job 3, which changes nothing on a second run, so every iteration does the same work), and
// giving 2,000 copies upper-case property numbers with their result files (job 5, the copies made
// anew, untimed, before each run). The embedded engine always; PostgreSQL too when
// VELLUM_BENCH_PG_DSN names an administrative database of a server where the user may create
// databases (the benchmark makes and keeps "vellum_bench_tools").
#include "BenchSession.h"
#include "Engine.h"
#include "OraObjects.h"
#include "RepairJobs.h"
#include "basLibCommon.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Loans = 10000;
constexpr int LowerCaseCopies = 2000;
const QString DatabaseName = QStringLiteral("vellum_bench_tools");
const QString Record = QStringLiteral("0000000001");

void addCopy(vellum::db::Engine& engine, const QString& propNo) {
    engine.execute(QStringLiteral("INSERT INTO indi_acct (prop_no, bar_code, marc_rec_no) VALUES (?, ?, ?)"),
                   {propNo, QStringLiteral("B") + propNo.toUpper(), Record});
    engine.execute(QStringLiteral("INSERT INTO item (prop_no, book_lend_flag) VALUES (?, '0')"), {propNo});
}

// A reader with 10,000 loans of copies of the demo's first record.
void fill(vellum::db::Engine& engine) {
    engine.begin();
    for (int n = 0; n < Loans; ++n) {
        const QString propNo = QStringLiteral("L%1").arg(n, 7, 10, QLatin1Char('0'));
        addCopy(engine, propNo);
        engine.execute(QStringLiteral("INSERT INTO lend_lst (prop_no, cert_id) VALUES (?, '2023010101')"),
                       {propNo});
    }
    engine.commit();
}

// The program folder, whose temporary folder job 5 writes to; empty when the engine is not available.
QString useEngine(bool server) {
    if (!server) {
        static BenchDatabase embedded(DatabaseName, fill, true);
        benchUseDsn(embedded.dsn(), embedded.folder());
        return embedded.folder();
    }
    const QString adminDsn = qEnvironmentVariable("VELLUM_BENCH_PG_DSN");
    if (adminDsn.isEmpty())
        return {};
    static BenchDatabase database(adminDsn, DatabaseName, fill, true);
    benchUseDsn(database.dsn(), database.folder());
    return database.folder();
}

BatchOutcome runJob(const RepairJob& job, const BatchHooks& hooks = {}) {
    const auto rows = LIB_RepairJobRows(job);
    if (!rows)
        return {};
    return BatchRun(hooks).run(*rows, job.work);
}

void BM_RepairLentCopies(benchmark::State& state) {
    if (useEngine(state.range(0) != 0).isEmpty()) {
        state.SkipWithError("VELLUM_BENCH_PG_DSN not set");
        return;
    }
    const RepairJob& job = repairJobs()[repairjob::LentCopies];
    for (auto _ : state) {
        if (runJob(job).succeeded < Loans)
            state.SkipWithError("rows failed");
    }
    state.SetItemsProcessed(state.iterations() * Loans);
}

void BM_RepairPropertyNumbers(benchmark::State& state) {
    const QString folder = useEngine(state.range(0) != 0);
    if (folder.isEmpty()) {
        state.SkipWithError("VELLUM_BENCH_PG_DSN not set");
        return;
    }
    const RepairJob& job = repairJobs()[repairjob::PropertyNumbersToUpper];
    for (auto _ : state) {
        state.PauseTiming();
        vellum::db::Engine& engine = gOraDatabase->engine();
        engine.begin();
        engine.execute(QStringLiteral("DELETE FROM item WHERE prop_no LIKE 'P%'"));
        engine.execute(QStringLiteral("DELETE FROM indi_acct WHERE prop_no LIKE 'P%'"));
        for (int n = 0; n < LowerCaseCopies; ++n)
            addCopy(engine, QStringLiteral("p%1").arg(n, 7, 10, QLatin1Char('0')));
        engine.commit();
        ConversionFiles files;
        if (!files.open(folder))
            state.SkipWithError("no result files");
        state.ResumeTiming();
        if (runJob(job, files.hooks()).succeeded < LowerCaseCopies)
            state.SkipWithError("rows failed");
    }
    state.SetItemsProcessed(state.iterations() * LowerCaseCopies);
}

} // namespace

// Each on the embedded engine (server:0) and on PostgreSQL (server:1).
void onBothEnginesOnce(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_RepairLentCopies)->Apply(onBothEnginesOnce);
BENCHMARK(BM_RepairPropertyNumbers)->Apply(onBothEnginesOnce);
