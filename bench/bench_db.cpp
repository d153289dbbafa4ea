// Figures for the session layer on the embedded engine: reading a large result through
// LIB_DB_Select beside the engine alone, reading its records by column, and procedure calls per
// second inside one transaction.
#include "BenchSession.h"
#include "DbCalls.h"
#include "OraObjects.h"
#include "RuntimeEnv.h"
#include "basLibCommon.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The row count of bench_rows; each read benchmark reports this many items per iteration.
constexpr int Rows = 100000;
// Ten columns that mix text and numbers, read by every benchmark so that their figures compare.
constexpr const char* WideQuery = "SELECT c0, c1, c2, c3, c4, n5, n6, n7, c8, c9 FROM bench_rows";

struct BenchDatabase {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("bench.db"));

    // Created once through database(). The inserts share one transaction, so 100,000 rows cost a
    // single commit.
    BenchDatabase() {
        benchCreateDatabase(path);
        auto engine = vellum::db::openEngine(QStringLiteral("sqlite:") + path, {}, {}, dir.path(), true);
        engine->execute(
            QStringLiteral("CREATE TABLE bench_rows (c0 VARCHAR(20), c1 VARCHAR(60), c2 VARCHAR(20), "
                           "c3 VARCHAR(20), c4 VARCHAR(40), n5 NUMERIC(10), n6 NUMERIC(10,2), "
                           "n7 INTEGER, c8 VARCHAR(10), c9 VARCHAR(30))"));
        engine->begin();
        for (int i = 0; i < Rows; ++i) {
            // Each value follows i: an 8-digit key, a title with the number in it, a class number
            // cycling mod 997, and the numeric columns i, i * 1.25 and i mod 7. For example, row 8
            // has 10.00 in n6 and 1 in n7.
            engine->execute(QStringLiteral("INSERT INTO bench_rows VALUES (?,?,?,?,?,?,?,?,?,?)"),
                            {QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')),
                             QStringLiteral("中文图书题名 第%1册 ").arg(i),
                             QStringLiteral("TP311.%1").arg(i % 997), QStringLiteral("ROOT"),
                             QStringLiteral("总馆中文图书借阅室"), i, i * 1.25, i % 7, QStringLiteral("01"),
                             QStringLiteral("2026-12-13 10:00:00")});
        }
        engine->commit();
    }
};

BenchDatabase& database() {
    // The static builds the file on first use. benchUseDatabase runs on every call, so the session
    // points here even after another benchmark switched it.
    static BenchDatabase db;
    benchUseDatabase(db.path);
    return db;
}

void BM_SqliteEngineAlone(benchmark::State& state) {
    // Baseline: raw SQLite reading the same file read-only, with no session layer in between.
    sqlite3* db = nullptr;
    // Calling database() first makes sure the file exists before it is opened.
    sqlite3_open_v2(database().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        // Preparing and finalising inside the loop counts them in every round.
        sqlite3_prepare_v2(db, WideQuery, -1, &stmt, nullptr);
        size_t bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < 10; ++i) {
                // A text column adds its byte count, plus one when its text pointer is non-null;
                // other columns are fetched as doubles.
                if (sqlite3_column_type(stmt, i) == SQLITE_TEXT)
                    bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, i)) +
                             (sqlite3_column_text(stmt, i) != nullptr ? 1 : 0);
                else
                    benchmark::DoNotOptimize(sqlite3_column_double(stmt, i));
            }
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
    // One item is one row, so this figure and the session-layer figure compare directly.
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_LIB_DB_Select(benchmark::State& state) {
    database();
    for (auto _ : state) {
        SelectResult result;
        // A non-zero return marks the benchmark as failed, but the loop goes on.
        if (LIB_DB_Select(QString::fromLatin1(WideQuery), result) != 0)
            state.SkipWithError("select failed");
        benchmark::DoNotOptimize(result.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// Every record of a large result, two columns each: by name on every record, or by the columns looked
// up once as loops over many records do.
void readRecords(benchmark::State& state, bool columnsLookedUpOnce) {
    database();
    SelectResult result;
    // The select runs once, outside the timed loop; only reading the already fetched records is
    // measured.
    if (!dbSelect(QString::fromLatin1(WideQuery), result)) {
        state.SkipWithError("select failed");
        return;
    }
    // Positions resolved once here serve the looked-up-once variant; the by-name variant resolves
    // each name on every record.
    const int title = result.fieldIndex(u"c1");
    const int price = result.fieldIndex(u"n6");
    for (auto _ : state) {
        qsizetype characters = 0;
        double sum = 0;
        for (const SelectRecord& record : result.records()) {
            // Summing lengths and numbers gives the loop results to keep, so the reads are not
            // optimised away.
            characters += (columnsLookedUpOnce ? record.text(title) : record.text(u"c1")).size();
            sum += columnsLookedUpOnce ? record.number(price) : record.number(u"n6");
        }
        benchmark::DoNotOptimize(characters);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_RecordsReadByName(benchmark::State& state) {
    readRecords(state, false);
}

void BM_RecordsReadByColumnsLookedUpOnce(benchmark::State& state) {
    readRecords(state, true);
}

void BM_ProcedureCallsInOneTransaction(benchmark::State& state) {
    database();
    // ROOT and BENCH match the operator and workstation arguments written into the call text
    // below.
    gstrOperNo = QStringLiteral("ROOT");
    gEnv.computerName = QStringLiteral("BENCH");
    constexpr int CallsPerRound = 10000;
    for (auto _ : state) {
        // Each round's calls share one transaction that is rolled back at the end, so the log
        // table stays the same size between rounds.
        LIB_DB_BeginTrans();
        for (int i = 0; i < CallsPerRound; ++i) {
            // The second-to-last argument varies with i, so each call's row differs; a non-zero
            // return is reported as an error.
            if (LIB_DB_CallProc(
                    QStringLiteral("xt_log_detl '60026','ROOT','BENCH','总馆','','','','载体代码','%1',''")
                        .arg(i),
                    0) != 0)
                state.SkipWithError("call failed");
        }
        LIB_DB_Rollback();
    }
    state.SetItemsProcessed(state.iterations() * CallsPerRound);
}

} // namespace

BENCHMARK(BM_SqliteEngineAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LIB_DB_Select)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsReadByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsReadByColumnsLookedUpOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcedureCallsInOneTransaction)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The window benchmarks open windows; without a display they draw offscreen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Releases the global session here, while the QApplication still exists, rather than in static
    // destruction after main returns.
    gOraDatabase = nullptr;
    gOraSession.reset();
    return 0;
}
