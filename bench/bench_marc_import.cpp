// Catalogue import (c): import-marc of 100,000 CNMARC records of about 25 fields and 20 keys from one
// ISO 2709 file, each record decoded, stored through the save routine and indexed in its own
// transaction, beside the same database work done by the engine alone: for each record the number,
// the header, the data rows and the index rows, in one transaction (goal: at least half the engine's
// rate). On SQLite; each run starts from a fresh database with the demo definitions.
#include "BatchRun.h"
#include "BenchRecords.h"
#include "BenchSession.h"
#include "IndexKeys.h"
#include "MarcCatalogue.h"
#include "MarcIndexDefinitions.h"
#include "RecordIndex.h"
#include "basLibCommon.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The import must store exactly this many records for a run to count, and items are reported per
// record.
constexpr int Records = 100000;
// Records whose rows the engine-alone run cycles through: the same rows and sizes, made once.
constexpr int RowPool = 1000;
// Three marc_data columns per row, so the engine-alone loop steps through the flat piece list
// three at a time.
constexpr int DataColumns = 3;

// Writes every benchmark record's ISO 2709 bytes back to back into one file in a temporary
// directory; path is declared after dir, so dir exists when path is initialised. A file that
// cannot be opened ends the process.
struct ImportFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("records.mrc"));
    ImportFile() {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        for (int i = 0; i < Records; ++i)
            file.write(benchRecord(i).toIso2709());
    }
};

const ImportFile& importFile() {
    // Static, so the file is written once and kept for the whole process.
    static const ImportFile file;
    return file;
}

// A fresh database with the demo definitions, the session on it with the definitions loaded.
void useFreshDatabase(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("import.db"));
    benchCreateDatabase(path, true);
    benchUseDatabase(path);
    LoadMarcIndexDefinitions();
    ReloadPinyinWords();
}

void BM_ImportMarc(benchmark::State& state) {
    // Writes the file before the timed loop so its creation is not timed.
    importFile();
    for (auto _ : state) {
        // Making the database and loading the definitions are left out of the timing.
        state.PauseTiming();
        const QTemporaryDir dir;
        useFreshDatabase(dir);
        state.ResumeTiming();
        // Counts records the import refuses; any refusal, like a shortfall in stored records,
        // marks the run.
        qsizetype refused = 0;
        const MarcImportJob job = PrepareMarcImport(
            {importFile().path}, {.kind = MarcKind::CNMARC, .encoding = {}},
            CatalogueStore(MarcFamily::Bibliographic, MarcKind::CNMARC, QStringLiteral("01")),
            [&](const BatchRow&, const QString&) { ++refused; });
        const BatchOutcome outcome = BatchRun().run(job.rows, job.work);
        if (outcome.succeeded != Records || refused != 0)
            state.SkipWithError(
                qPrintable(QStringLiteral("%1 records stored").arg(outcome.succeeded - refused)));
    }
    state.SetItemsProcessed(state.iterations() * Records);
}

// What the save routine writes for one record, for the engine-alone run.
struct StoredRows {
    QStringList pieces; // the data columns, in row order
    std::vector<IndexKey> keys;
};

// Uses gMarcIndex and the session word list, so it must run after useFreshDatabase has loaded
// them.
std::vector<StoredRows> storedRows() {
    const IndexPlan plan = IndexPlan::build(gMarcIndex, MarcFamily::Bibliographic, MarcKind::CNMARC);
    std::vector<StoredRows> pool;
    for (int i = 0; i < RowPool; ++i) {
        const MarcRecord record = benchRecord(i);
        pool.push_back({MarcPieces(record.toText()), ExtractIndexKeys(record, plan, SessionPinyin()).keys});
    }
    return pool;
}

// Owns one connection and every statement it prepared, finalizing them before closing; failures
// mark the benchmark run rather than stop it.
class Sqlite {
public:
    Sqlite(const QString& path, benchmark::State& state) : m_state(state) {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        exec("PRAGMA synchronous = NORMAL");
        exec("PRAGMA journal_mode = WAL");
    }
    ~Sqlite() {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;

    void exec(const char* sql) { check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr)); }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr));
        m_statements.push_back(statement);
        return statement;
    }
    // Binds the texts (an empty one as null), runs the statement and resets it.
    void run(sqlite3_stmt* statement, const std::vector<QByteArray>& texts) {
        for (size_t i = 0; i < texts.size(); ++i) {
            const int column = static_cast<int>(i) + 1;
            if (texts[i].isEmpty())
                sqlite3_bind_null(statement, column);
            else
                sqlite3_bind_text(statement, column, texts[i].constData(), -1, SQLITE_TRANSIENT);
        }
        // Steps until no row is left, so a SELECT is read to the end and its rows discarded;
        // SQLITE_DONE then passes the check.
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(statement);
        check(rc);
        sqlite3_reset(statement);
    }
    // Rows changed by the latest statement, read right after the counter update.
    int changes() const { return sqlite3_changes(m_db); }

private:
    void check(int rc) {
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            m_state.SkipWithError(sqlite3_errmsg(m_db));
    }

    benchmark::State& m_state;
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

void BM_ImportEngineAlone(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const QTemporaryDir dir;
        useFreshDatabase(dir);
        const std::vector<StoredRows> pool = storedRows();
        // The session's connection is closed before this run opens its own on the same file.
        LIB_DB_Close();
        Sqlite db(dir.filePath(QStringLiteral("import.db")), state);
        // The statements below cover the numbering: read the highest number, bump the counter,
        // create the counter row when none exists, then read it back.
        sqlite3_stmt* highest = db.prepare("SELECT max(marc_rec_no) FROM marc");
        sqlite3_stmt* bump =
            db.prepare("UPDATE marc_rec_counter SET last_no = last_no + 1 WHERE family = 'marc'");
        sqlite3_stmt* counter =
            db.prepare("INSERT INTO marc_rec_counter (family, last_no) VALUES ('marc', ?)");
        sqlite3_stmt* next = db.prepare("SELECT last_no FROM marc_rec_counter WHERE family = 'marc'");
        sqlite3_stmt* header = db.prepare(
            "INSERT INTO marc (marc_rec_no, marc_type, doc_type_code, lang_code, country_code, "
            "marc_use_flag, cata_oper, cata_date, create_oper, create_date, opac_flag, catalog_level) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
        sqlite3_stmt* serial =
            db.prepare("SELECT coalesce(max(data_serial),0) FROM marc_data WHERE marc_rec_no = ?");
        sqlite3_stmt* data = db.prepare(
            "INSERT INTO marc_data (marc_rec_no, data_serial, marc01, marc02, marc03) VALUES (?,?,?,?,?)");
        sqlite3_stmt* clear = db.prepare("DELETE FROM marc_idx WHERE marc_rec_no = ?");
        sqlite3_stmt* key = db.prepare(
            "INSERT INTO marc_idx (marc_rec_no, marc_idx_grp, idx_key, idx_value) VALUES (?,?,?,?)");
        state.ResumeTiming();
        for (int i = 0; i < Records; ++i) {
            const StoredRows& rows = pool[static_cast<size_t>(i % RowPool)];
            // The same ten-character zero-padded number as the stored benchmark records, built as
            // bytes.
            const QByteArray number = QByteArray::number(BenchFirstRecordNumber + i).rightJustified(10, '0');
            db.exec("BEGIN");
            db.run(highest, {});
            db.run(bump, {});
            // No row changed means there is no counter row yet; it is then made from this record's
            // number, and every later record's bump finds it.
            if (db.changes() == 0)
                db.run(counter, {number});
            db.run(next, {});
            // The twelve header values in column order; none is empty, so none is bound as null.
            db.run(header, {number, "C", "01", "CHI", "CN", "1", "ROOT", "2026-12-13", "ROOT", "2026-12-13",
                            "1", "1"});
            // The serial lookup's result is discarded; data rows are numbered from 1 directly.
            db.run(serial, {number});
            for (qsizetype p = 0, row = 1; p < rows.pieces.size(); p += DataColumns, ++row)
                db.run(data, {number, QByteArray::number(row), rows.pieces.value(p).toUtf8(),
                              rows.pieces.value(p + 1).toUtf8(), rows.pieces.value(p + 2).toUtf8()});
            // Clears any index rows before writing the record's keys.
            db.run(clear, {number});
            for (const IndexKey& k : rows.keys)
                db.run(key, {number, k.group.toUtf8(), k.key.toUtf8(), k.value.toUtf8()});
            db.exec("COMMIT");
        }
    }
    state.SetItemsProcessed(state.iterations() * Records);
}

} // namespace

// Each run makes its own fresh database, so one iteration is one full import of 100,000 records.
BENCHMARK(BM_ImportEngineAlone)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ImportMarc)->Unit(benchmark::kSecond)->Iterations(1);
