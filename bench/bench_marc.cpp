// Catalogue records: (a) parsing and key extraction of 100,000 CNMARC records of 25 fields in memory
// (goal: at least 100,000 records a second); (b) rebuilding the index of 100,000 stored records of
// about 25 fields and 20 keys, one transaction per record, beside the same deletes and inserts done by
// the engine alone (goals: on SQLite at least half the engine's rate and 420 records a second; on
// PostgreSQL over a Unix socket at least 900 records a second). PostgreSQL runs when
// VELLUM_BENCH_PG_DSN names an administrative database of a server where the user may create
// databases (the benchmark makes and keeps "vellum_bench_marc").
#include "BenchRecords.h"
#include "BenchSession.h"
#include "Engine.h"
#include "IndexKeys.h"
#include "IndexRebuild.h"
#include "MarcIndexDefinitions.h"
#include "OraObjects.h"
#include "RecordIndex.h"
#include "RuntimeEnv.h"
#include "SchemaInstaller.h"
#include "basLibCommon.h"
#include "procedures/RowProcedures.h"

#include <QUrl>
#include <QUrlQuery>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Every benchmark here reports iterations times this many items, and the rebuild counts a run as
// complete only when it did exactly this many records.
constexpr int Records = 100000;
constexpr int FirstNumber = BenchFirstRecordNumber;
// Records whose keys the engine-alone runs cycle through: the same rows and sizes, made once.
constexpr int KeyPool = 1000;
// Records per insertRows call while loading: 100,000 records make 200 batches, all inside the one
// transaction that loadRecords opens.
constexpr int LoadBatch = 500;
const QString ServerDatabaseName = QStringLiteral("vellum_bench_marc");

// Encodes every benchmark record to ISO 2709 ahead of time, so the parse benchmark times decoding
// and key extraction only.
std::vector<QByteArray> recordBytes() {
    std::vector<QByteArray> records;
    records.reserve(Records);
    for (int i = 0; i < Records; ++i)
        records.push_back(benchRecord(i).toIso2709());
    return records;
}

// The demo definitions: the bibliographic CNMARC groups and the abbreviated index in mode "A".
MarcIndexDefinitions demoDefinitions() {
    MarcIndexDefinitions d;
    // Stores one group under use in the first group table, growing the list when needed; set(0, 2,
    // ...) on an empty list makes three slots, and the default slot 1 is filled by the next call.
    const auto set = [&](size_t use, size_t group, const char* fields, const char* stopwords) {
        auto& groups = d.groups[0][use];
        if (groups.size() <= group)
            groups.resize(group + 1);
        groups[group] = {QStringLiteral("g"), QString::fromLatin1(stopwords), QString::fromLatin1(fields)};
    };
    set(0, 2, "A", "0");
    set(0, 1, "200a", "0");
    set(0, 3, "701a,702a", "0");
    set(1, 1, "200a,200a+200e,510a,512a,517a,540a", "1");
    set(1, 3, "200f,200g,701a,702a,711a,712a", "0");
    set(1, 4, "606a,600a,601a,607a,610a", "0");
    set(1, 5, "690a,692a,694a", "0");
    set(1, 6, "010a", "0");
    set(1, 8, "210c", "1");
    set(1, 9, "225a,410a", "1");
    set(1, 11, "905d", "0");
    d.stopwords = {{QStringLiteral("的"), QStringLiteral("0")}, {QStringLiteral("of"), QStringLiteral("1")}};
    return d;
}

void BM_ParseAndExtractKeys(benchmark::State& state) {
    // Built once on the first run and kept for later runs, before the timed loop starts.
    static const std::vector<QByteArray> records = recordBytes();
    // The plan comes from the demo definitions rather than from gMarcIndex, so this benchmark
    // needs no database or loaded session.
    const IndexPlan plan = IndexPlan::build(demoDefinitions(), MarcFamily::Bibliographic, MarcKind::CNMARC);
    PinyinDictionary pinyin;
    pinyin.setWords({{QStringLiteral("图书馆"), QStringLiteral("tu shu guan")},
                     {QStringLiteral("数据库"), QStringLiteral("shu ju ku")}});
    size_t keys = 0;
    for (auto _ : state) {
        for (const QByteArray& bytes : records) {
            const auto record = MarcRecord::fromIso2709(bytes);
            // One failed parse marks the whole benchmark as errored and stops it, leaving the
            // counters unset.
            if (!record) {
                state.SkipWithError("a record did not parse");
                return;
            }
            keys += ExtractIndexKeys(*record, plan, pinyin).keys.size();
        }
    }
    state.SetItemsProcessed(state.iterations() * Records);
    // keys adds up over every iteration, so dividing by all records processed gives the mean; for
    // example 2,000,000 keys in one iteration of 100,000 records reports 20.
    state.counters["keys/record"] =
        static_cast<double>(keys) / static_cast<double>(state.iterations() * Records);
}

// ---- stored records --------------------------------------------------------------------------------

QString recordNumber(int i) {
    // Zero-pads to ten characters, so a sum of 1234 gives "0000001234"; longer numbers are kept
    // whole, since rightJustified does not truncate by default.
    return QString::number(FirstNumber + i).rightJustified(10, QLatin1Char('0'));
}

// The index rows of a record as the rebuild writes them, for the engine-alone runs.
struct KeyRows {
    // One key list per pooled record; of wraps the index, so record 1500 gets the keys of record
    // 500 and each list serves a hundred records.
    std::vector<std::vector<IndexKey>> pool;
    const std::vector<IndexKey>& of(int i) const { return pool[static_cast<size_t>(i % KeyPool)]; }
};

const KeyRows& keyRows() {
    // Built once from gMarcIndex and the session word list, so the first call must come after
    // useEngine has loaded both; later reloads leave the pool as it is.
    static const KeyRows rows = [] {
        KeyRows k;
        const IndexPlan plan = IndexPlan::build(gMarcIndex, MarcFamily::Bibliographic, MarcKind::CNMARC);
        for (int i = 0; i < KeyPool; ++i)
            k.pool.push_back(ExtractIndexKeys(benchRecord(i), plan, SessionPinyin()).keys);
        return k;
    }();
    return rows;
}

// Loads the records, so that every timed run reads and indexes alike.
void loadRecords(vellum::db::Engine& engine) {
    // Used as the fill routine of both benchmark databases; the whole load is one transaction,
    // committed after the last batch.
    engine.begin();
    for (int from = 0; from < Records; from += LoadBatch) {
        std::vector<QVariantList> headers;
        std::vector<QVariantList> data;
        for (int i = from; i < std::min(Records, from + LoadBatch); ++i) {
            headers.push_back({recordNumber(i), QStringLiteral("C"), QStringLiteral("01")});
            const QStringList pieces = MarcPieces(benchRecord(i).toText());
            // MarcPieces gives a flat list, three pieces to a data row, with serial counting rows
            // from 1; value returns an empty string past the end, so a partial last row gets empty
            // columns.
            for (qsizetype p = 0, serial = 1; p < pieces.size(); p += 3, ++serial)
                data.push_back(
                    {recordNumber(i), serial, pieces.value(p), pieces.value(p + 1), pieces.value(p + 2)});
        }
        vellum::schema::insertRows(
            engine, QStringLiteral("marc"),
            {QStringLiteral("marc_rec_no"), QStringLiteral("marc_type"), QStringLiteral("doc_type_code")},
            headers);
        vellum::schema::insertRows(engine, QStringLiteral("marc_data"),
                                   {QStringLiteral("marc_rec_no"), QStringLiteral("data_serial"),
                                    QStringLiteral("marc01"), QStringLiteral("marc02"),
                                    QStringLiteral("marc03")},
                                   data);
    }
    engine.commit();
}

// Writes the pooled key rows for every record so the index table starts out as a rebuild would
// leave it; at 20 keys a record, a batch is flushed every 1,000 records.
void fillIndex(vellum::db::Engine& engine) {
    engine.begin();
    std::vector<QVariantList> rows;
    for (int i = 0; i < Records; ++i) {
        for (const IndexKey& k : keyRows().of(i))
            rows.push_back({recordNumber(i), k.group, k.key, k.value});
        if (rows.size() >= 20000 || i == Records - 1) {
            vellum::schema::insertRows(engine, QStringLiteral("marc_idx"),
                                       {QStringLiteral("marc_rec_no"), QStringLiteral("marc_idx_grp"),
                                        QStringLiteral("idx_key"), QStringLiteral("idx_value")},
                                       rows);
            rows.clear();
        }
    }
    engine.commit();
}

BenchDatabase& embedded() {
    static BenchDatabase db(QStringLiteral("marc"), loadRecords, true);
    return db;
}

// Returns null while VELLUM_BENCH_PG_DSN is empty; the database object is made on the first call
// with it set and reused afterwards, even if the variable changes.
BenchDatabase* server() {
    const QString adminDsn = qEnvironmentVariable("VELLUM_BENCH_PG_DSN");
    if (adminDsn.isEmpty())
        return nullptr;
    static BenchDatabase db(adminDsn, ServerDatabaseName, loadRecords, true);
    return &db;
}

// Points the session at the engine's database with the definitions and the word list loaded, and
// index rows in place; false when the engine is not available.
bool useEngine(bool onServer) {
    const BenchDatabase* db = onServer ? server() : &embedded();
    if (db == nullptr)
        return false;
    const QString& dsn = db->dsn();
    const bool fresh = gEnv.dbName != dsn;
    benchUseDsn(dsn, db->folder());
    // Definitions and words are reloaded on every call, and before the fill below, which extracts
    // keys with them.
    LoadMarcIndexDefinitions();
    ReloadPinyinWords();
    if (fresh) {
        auto engine = vellum::db::openEngine(dsn, {}, {}, db->folder());
        // The index is filled only when the session switches databases and marc_idx is empty, so a
        // kept server database that already holds rows is used as it stands.
        if (engine->query(QStringLiteral("SELECT count(*) FROM marc_idx")).at(0, 0).toLongLong() == 0)
            fillIndex(*engine);
    }
    return true;
}

void BM_RebuildIndex(benchmark::State& state) {
    if (!useEngine(state.range(0) != 0)) {
        state.SkipWithError("VELLUM_BENCH_PG_DSN not set");
        return;
    }
    for (auto _ : state) {
        // A failed selection becomes an empty list, which the check below then reports since
        // nothing was done.
        const auto records = SelectRebuildRecords({.family = MarcFamily::Bibliographic,
                                                   .kind = {},
                                                   .from = recordNumber(0),
                                                   .to = recordNumber(Records - 1)});
        const RebuildOutcome outcome =
            RebuildIndexes(MarcFamily::Bibliographic, records.value_or(std::vector<RebuildRecord>{}), {});
        if (outcome.done != Records)
            state.SkipWithError(qPrintable(
                QStringLiteral("%1 records done: %2").arg(outcome.done).arg(gLastErr.description)));
    }
    state.SetItemsProcessed(state.iterations() * Records);
}

// SQLITE_DONE is accepted because stepping a DELETE or INSERT ends with it, and SQLITE_OK comes
// from sqlite3_exec; an error marks the run but does not stop the loop.
void sqliteCheck(int rc, sqlite3* db, benchmark::State& state) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        state.SkipWithError(sqlite3_errmsg(db));
}

// Times the rebuild's deletes and inserts on a direct SQLite connection to the same file, reusing
// two statements prepared once and reset after each step.
void sqliteEngineAlone(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(embedded().sqlitePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM marc_idx WHERE marc_rec_no = ?", -1, &del, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO marc_idx (marc_rec_no, marc_idx_grp, idx_key, idx_value, idx_num) "
                       "VALUES (?,?,?,?,?)",
                       -1, &ins, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < Records; ++i) {
            const QByteArray number = recordNumber(i).toUtf8();
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            // SQLITE_TRANSIENT makes SQLite copy the text at bind time.
            sqlite3_bind_text(del, 1, number.constData(), -1, SQLITE_TRANSIENT);
            sqliteCheck(sqlite3_step(del), db, state);
            sqlite3_reset(del);
            for (const IndexKey& k : keyRows().of(i)) {
                const QByteArray group = k.group.toUtf8();
                const QByteArray key = k.key.toUtf8();
                const QByteArray value = k.value.toUtf8();
                sqlite3_bind_text(ins, 1, number.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 2, group.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 3, key.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 4, value.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_null(ins, 5);
                sqliteCheck(sqlite3_step(ins), db, state);
                sqlite3_reset(ins);
            }
            sqliteCheck(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, state);
        }
    }
    sqlite3_finalize(del);
    sqlite3_finalize(ins);
    sqlite3_close(db);
}

// Clears the result in every case; both command and row results count as success.
bool pgOk(PGresult* result, benchmark::State& state) {
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        state.SkipWithError(PQresultErrorMessage(result));
    PQclear(result);
    return ok;
}

void pgEngineAlone(benchmark::State& state) {
    // Turns the DSN URL into libpq key-value form: host and port from query items, the user from
    // the user name, and the database from the path without its leading slash, so
    // "/vellum_bench_marc" gives vellum_bench_marc.
    const QUrl url(server()->dsn());
    const QString conninfo =
        QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
            .arg(QUrlQuery(url).queryItemValue(QStringLiteral("host")),
                 QUrlQuery(url).queryItemValue(QStringLiteral("port")), url.path().mid(1), url.userName());
    PGconn* pg = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(pg) != CONNECTION_OK) {
        state.SkipWithError(PQerrorMessage(pg));
        PQfinish(pg);
        return;
    }
    // Named statements live on this connection, so they are prepared once before the timed loop.
    pgOk(PQprepare(pg, "del", "DELETE FROM marc_idx WHERE marc_rec_no = $1", 1, nullptr), state);
    pgOk(PQprepare(pg, "ins",
                   "INSERT INTO marc_idx (marc_rec_no, marc_idx_grp, idx_key, idx_value, idx_num) "
                   "VALUES ($1,$2,$3,$4,$5)",
                   5, nullptr),
         state);
    for (auto _ : state) {
        for (int i = 0; i < Records; ++i) {
            const QByteArray number = recordNumber(i).toUtf8();
            pgOk(PQexec(pg, "BEGIN"), state);
            const char* delArgs[] = {number.constData()};
            pgOk(PQexecPrepared(pg, "del", 1, delArgs, nullptr, nullptr, 0), state);
            for (const IndexKey& k : keyRows().of(i)) {
                const QByteArray group = k.group.toUtf8();
                const QByteArray key = k.key.toUtf8();
                const QByteArray value = k.value.toUtf8();
                // The null fifth value sends SQL NULL for idx_num.
                const char* args[] = {number.constData(), group.constData(), key.constData(),
                                      value.constData(), nullptr};
                pgOk(PQexecPrepared(pg, "ins", 5, args, nullptr, nullptr, 0), state);
            }
            pgOk(PQexec(pg, "COMMIT"), state);
        }
    }
    PQfinish(pg);
}

void BM_EngineAloneDeletesInserts(benchmark::State& state) {
    const bool onServer = state.range(0) != 0;
    if (!useEngine(onServer)) {
        state.SkipWithError("VELLUM_BENCH_PG_DSN not set");
        return;
    }
    // Builds the key pool here if fillIndex has not already, so the first timed record does not
    // pay for it.
    keyRows();
    if (onServer)
        pgEngineAlone(state);
    else
        sqliteEngineAlone(state);
    state.SetItemsProcessed(state.iterations() * Records);
}

} // namespace

BENCHMARK(BM_ParseAndExtractKeys)->Unit(benchmark::kMillisecond);
// Each on the embedded engine (server:0) and on PostgreSQL (server:1), one pass over the records.
BENCHMARK(BM_RebuildIndex)
    ->ArgName("server")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
// One wall-clock pass: the work is in the database, so real time rather than CPU time is what
// compares.
BENCHMARK(BM_EngineAloneDeletesInserts)
    ->ArgName("server")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
