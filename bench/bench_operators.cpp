// The operator editor on a large organisation: 2,000 operators, 1,000 workstations and 5,000
// locations in 25 branches. Opening the editor on an operator (goal: under 300 ms) and saving a
// system user, one row per module, workstation and location (goal: under 1 s). The embedded engine
// always; PostgreSQL too when VELLUM_BENCH_PG_DSN names an administrative database of a server where
// the user may create databases (the benchmark makes and keeps "vellum_bench_operators").
#include "BenchSession.h"
#include "Engine.h"
#include "basLibCommon.h"
#include "operators/frmUserEdit.h"

#include <QCheckBox>
#include <benchmark/benchmark.h>

namespace {

constexpr int Operators = 2000;
constexpr int Workstations = 1000;
constexpr int Locations = 5000;
constexpr int Branches = 25;
const QString DatabaseName = QStringLiteral("vellum_bench_operators");
const QString Saved = QStringLiteral("0001");

void fill(vellum::db::Engine& engine) {
    engine.begin();
    for (int b = 1; b <= Branches; ++b)
        engine.execute(
            QStringLiteral("INSERT INTO branch (branch_id, branch_name) VALUES (?, ?)"),
            {QStringLiteral("%1").arg(b, 5, 10, QLatin1Char('0')), QStringLiteral("分馆%1").arg(b)});
    for (int l = 0; l < Locations; ++l)
        engine.execute(
            QStringLiteral("INSERT INTO location_lst (location, location_name, branch_id) VALUES (?, ?, ?)"),
            {QStringLiteral("L%1").arg(l, 5, 10, QLatin1Char('0')), QStringLiteral("馆藏地%1").arg(l),
             QStringLiteral("%1").arg(l % Branches + 1, 5, 10, QLatin1Char('0'))});
    for (int w = 0; w < Workstations; ++w)
        engine.execute(
            QStringLiteral("INSERT INTO loca_comp_lst (comp_name, comp_ip, location) VALUES (?, ?, ?)"),
            {QStringLiteral("PC-%1").arg(w, 4, 10, QLatin1Char('0')),
             QStringLiteral("10.0.%1.%2").arg(w / 250).arg(w % 250),
             QStringLiteral("L%1").arg(w, 5, 10, QLatin1Char('0'))});
    for (int o = 0; o < Operators; ++o)
        engine.execute(QStringLiteral("INSERT INTO lib_worker (wkr_no, wkr_name, wkr_dept, code1, wkr_flag) "
                                      "VALUES (?, ?, ?, ?, '1')"),
                       {QStringLiteral("%1").arg(o, 4, 10, QLatin1Char('0')), QStringLiteral("用户%1").arg(o),
                        QStringLiteral("小组%1").arg(o % 40), QStringLiteral("12")});
    engine.commit();
}

// False when the engine is not available; the benchmark is then skipped.
bool useEngine(bool server) {
    if (!server) {
        static BenchDatabase embedded(DatabaseName, fill);
        benchUseDsn(embedded.dsn(), embedded.folder());
    } else {
        const QString adminDsn = qEnvironmentVariable("VELLUM_BENCH_PG_DSN");
        if (adminDsn.isEmpty())
            return false;
        static BenchDatabase database(adminDsn, DatabaseName, fill);
        benchUseDsn(database.dsn(), database.folder());
    }
    gstrOperNo = QStringLiteral("ROOT");
    return true;
}

void BM_OperatorEditorOpen(benchmark::State& state) {
    if (!useEngine(state.range(0) != 0)) {
        state.SkipWithError("VELLUM_BENCH_PG_DSN not set");
        return;
    }
    for (auto _ : state) {
        frmUserEdit editor(ModalEditor::Modify, {Saved});
        if (!editor.load())
            state.SkipWithError("the editor did not open");
    }
}

void BM_OperatorSaveSystemUser(benchmark::State& state) {
    if (!useEngine(state.range(0) != 0)) {
        state.SkipWithError("VELLUM_BENCH_PG_DSN not set");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        frmUserEdit editor(ModalEditor::Modify, {Saved});
        if (!editor.load())
            state.SkipWithError("the editor did not open");
        editor.findChild<QCheckBox*>(QStringLiteral("chkSystem"))->setChecked(true);
        state.ResumeTiming();
        editor.accept();
        if (editor.result() != QDialog::Accepted)
            state.SkipWithError("the save failed");
    }
}

} // namespace

// Each on the embedded engine (server:0) and on PostgreSQL (server:1).
void onBothEngines(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("server")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly();
}

BENCHMARK(BM_OperatorEditorOpen)->Apply(onBothEngines);
BENCHMARK(BM_OperatorSaveSystemUser)->Apply(onBothEngines);
