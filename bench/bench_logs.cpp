// The operation log at its size after years of use: 5,000,000 rows over three years up to yesterday,
// 47 operation types, 200 operators, 50 workstations, written set-based by the engine itself. Searching
// one operator over one month (goal: under 200 ms), the statistics over the last year (goal: under
// 2 s) and deleting the oldest year (goal: under 60 s), through the log windows. The embedded engine
// always; PostgreSQL too when VELLUM_BENCH_PG_DSN names an administrative database of a server where
// the user may create databases (the benchmark makes and keeps "vellum_bench_logs").
#include "BenchSession.h"
#include "Engine.h"
#include "EnvValues.h"
#include "LogCriteria.h"
#include "MessageService.h"
#include "SelectResultModel.h"
#include "basLibCommon.h"
#include "logs/frmLogSearch.h"
#include "logs/frmLogStat.h"
#include "logs/frmToolLog.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 LogRows = 5'000'000;
constexpr int LogDays = 3 * 365;
constexpr int Operators = 200;
constexpr int OperationTypes = 47; // 60001 .. 60047
constexpr int Workstations = 50;
const QString DatabaseName = QStringLiteral("vellum_bench_logs");
const QString SearchedOperator = QStringLiteral("W042");

QDate firstLogDay() {
    return QDate::currentDate().addDays(-LogDays);
}

// Fills the named values into SQL that has % signs of its own.
QString withValues(QString sql) {
    const std::pair<const char*, QString> values[] = {
        {"{LAST_ROW}", QString::number(LogRows - 1)},
        {"{FIRST_DAY}", firstLogDay().toString(QStringLiteral("yyyy-MM-dd"))},
        {"{DAYS}", QString::number(LogDays)},
        {"{ROWS}", QString::number(LogRows)},
        {"{TYPES}", QString::number(OperationTypes)},
        {"{OPERATORS}", QString::number(Operators)},
        {"{LAST_OPERATOR}", QString::number(Operators - 1)},
        {"{WORKSTATIONS}", QString::number(Workstations)},
    };
    for (const auto& [name, value] : values)
        sql.replace(QLatin1String(name), value);
    return sql;
}

// Row i falls on day i * DAYS / ROWS, so the rows arrive in date order as a real log's do; the type,
// operator and workstation spread over their ranges.
const char* const SqliteFill[] = {
    "INSERT INTO lib_worker (wkr_no, wkr_name, wkr_flag) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
    "SELECT i + 1 FROM n WHERE i < {LAST_OPERATOR}) SELECT printf('W%03d', i), '用户' || i, '1' FROM n",
    "INSERT INTO log_detl (log_date, log_time, log_type, wkr_no, computer, location_name, data1) "
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {LAST_ROW}) "
    "SELECT date('{FIRST_DAY}', '+' || (i * {DAYS} / {ROWS}) || ' days'), "
    "printf('%02d:%02d:%02d', (i / 3600) % 24, (i / 60) % 60, i % 60), "
    "printf('600%02d', (i * 31) % {TYPES} + 1), printf('W%03d', (i * 13) % {OPERATORS}), "
    "printf('PC-%02d', i % {WORKSTATIONS}), '中文图书流通库', 'x' || i FROM n",
};
const char* const PostgresFill[] = {
    "INSERT INTO lib_worker (wkr_no, wkr_name, wkr_flag) SELECT 'W' || lpad(i::text, 3, '0'), '用户' || i, "
    "'1' FROM generate_series(0, {LAST_OPERATOR}) AS i",
    "INSERT INTO log_detl (log_date, log_time, log_type, wkr_no, computer, location_name, data1) "
    "SELECT to_char(date '{FIRST_DAY}' + (i * {DAYS} / {ROWS})::int, 'YYYY-MM-DD'), "
    "to_char(make_time(((i / 3600) % 24)::int, ((i / 60) % 60)::int, i % 60), 'HH24:MI:SS'), "
    "'600' || lpad(((i * 31) % {TYPES} + 1)::text, 2, '0'), 'W' || lpad(((i * 13) % {OPERATORS})::text, 3, "
    "'0'), "
    "'PC-' || lpad((i % {WORKSTATIONS})::text, 2, '0'), '中文图书流通库', 'x' || i "
    "FROM generate_series(0::bigint, {LAST_ROW}) AS i",
};

void fill(vellum::db::Engine& engine) {
    const bool embedded = engine.dialect() == vellum::db::Dialect::SQLite;
    engine.begin();
    for (const char* statement : embedded ? SqliteFill : PostgresFill)
        engine.execute(withValues(QString::fromUtf8(statement)));
    engine.commit();
    // The planner's statistics, and on the server the visibility map that index-only scans need.
    engine.execute(embedded ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE log_detl"));
}

// False when the engine is not available; the benchmark is then skipped.
bool useEngine(benchmark::State& state) {
    if (state.range(0) == 0) {
        static BenchDatabase embedded(DatabaseName, fill);
        benchUseDsn(embedded.dsn(), embedded.folder());
    } else {
        const QString adminDsn = qEnvironmentVariable("VELLUM_BENCH_PG_DSN");
        if (adminDsn.isEmpty()) {
            state.SkipWithError("VELLUM_BENCH_PG_DSN not set");
            return false;
        }
        static BenchDatabase database(adminDsn, DatabaseName, fill);
        benchUseDsn(database.dsn(), database.folder());
    }
    gstrOperNo = QStringLiteral("ROOT");
    return true;
}

void choose(QComboBox* list, const QString& value) {
    list->setCurrentIndex(list->findText(value, Qt::MatchStartsWith));
}

void setPeriod(LogCriteria& criteria, const QDate& start, const QDate& end) {
    criteria.startDate()->setDate(start);
    criteria.endDate()->setDate(end);
}

void BM_LogSearchOneOperatorOneMonth(benchmark::State& state) {
    if (!useEngine(state))
        return;
    frmLogSearch search;
    const QDate month = firstLogDay().addDays(LogDays / 2);
    setPeriod(*search.criteria(), month, month.addMonths(1).addDays(-1));
    choose(search.criteria()->worker(), SearchedOperator);
    for (auto _ : state) {
        if (!search.search() || search.results().rowCount() == 0)
            state.SkipWithError("the search found nothing");
    }
    state.counters["rows"] = search.results().rowCount();
}

void BM_LogStatisticsOneYear(benchmark::State& state) {
    if (!useEngine(state))
        return;
    frmLogStat statistics;
    const QDate today = QDate::currentDate();
    setPeriod(*statistics.criteria(), today.addYears(-1), today);
    for (auto _ : state) {
        if (!statistics.search() || statistics.results().rowCount() == 0)
            state.SkipWithError("the statistics counted nothing");
    }
    state.counters["groups"] = statistics.results().rowCount();
}

// Runs once per engine: the oldest year is gone afterwards.
void BM_LogPruneOldestYear(benchmark::State& state) {
    if (!useEngine(state))
        return;
    ScriptedMessageService answers;
    setMessageService(&answers);
    frmToolLog tool;
    setPeriod(*tool.criteria(), firstLogDay(), firstLogDay().addDays(364));
    for (auto _ : state) {
        answers.answerNext(MsgOk);
        if (!tool.deleteRows())
            state.SkipWithError("the deletion failed");
    }
    setMessageService(nullptr);
}

void onBothEngines(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_LogSearchOneOperatorOneMonth)->Apply(onBothEngines);
BENCHMARK(BM_LogStatisticsOneYear)->Apply(onBothEngines);
BENCHMARK(BM_LogPruneOldestYear)->Apply(onBothEngines)->Iterations(1);
