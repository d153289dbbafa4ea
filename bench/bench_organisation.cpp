// Opening the organisation windows and saving a new location over a large organisation:
// 5,000 locations in 50 virtual branches and 10 campuses, 1,000 workstations, on the embedded engine.
#include "AppVersion.h"
#include "CodeCache.h"
#include "MessageService.h"
#include "OraObjects.h"
#include "PasswordHash.h"
#include "RuntimeEnv.h"
#include "SchemaInstaller.h"
#include "basLibCommon.h"
#include "organisation/frmCampus.h"
#include "organisation/frmComputer.h"
#include "organisation/frmLocation.h"
#include "organisation/frmLocationSort.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Sizes of the seeded organisation; with 5,000 locations the codes run from L0000 to L4999.
constexpr int Locations = 5000;
constexpr int VirtualBranches = 50;
constexpr int Campuses = 10;
constexpr int Workstations = 1000;

// Zero-pads n in decimal to at least width characters, so numbered(7, 4) gives "0007"; wider
// numbers are kept whole.
QString numbered(int n, int width) {
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

struct OrganisationDatabase {
    QTemporaryDir dir;
    // Relies on dir being declared, and so built, before this member.
    QString dsn = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("organisation.db"));
    ScriptedMessageService messages;

    OrganisationDatabase() {
        auto engine = vellum::db::openEngine(dsn, {}, {}, dir.path(), true);
        vellum::schema::InstallOptions options;
        options.versionText = LIB_ClientVersionText();
        options.rootPasswordHash = LIB_HashPassword(QStringLiteral("bench"));
        vellum::schema::installSchema(*engine, options);
        engine->begin();
        // Campus codes skip 04: c runs from 1 to 9 and gives 01, 02, 03, then 05 through 10.
        for (int c = 1; c < Campuses; ++c)
            engine->execute(QStringLiteral("INSERT INTO campus (campus_code, campus_name) VALUES (?, ?)"),
                            {numbered(c < 4 ? c : c + 1, 2), QStringLiteral("校区%1").arg(c)});
        for (int g = 1; g <= VirtualBranches; ++g)
            engine->execute(QStringLiteral("INSERT INTO loca_group (group_id, group_name) VALUES (?, ?)"),
                            {numbered(g, 4), QStringLiteral("虚拟分馆%1").arg(g)});
        // Location i is L plus four digits. For i = 123 it is L0123 with property 03 and virtual
        // branch 0024, and it is its own lend, return and fine location.
        for (int i = 0; i < Locations; ++i) {
            const QString code = QStringLiteral("L%1").arg(numbered(i, 4));
            engine->execute(
                QStringLiteral("INSERT INTO location_lst (location, location_name, location_property, "
                               "group_id, lend_location, ret_location, fine_location) "
                               "VALUES (?,?,?,?,?,?,?)"),
                {code, QStringLiteral("馆藏地%1").arg(i), numbered(i % 4, 2),
                 numbered(i % VirtualBranches + 1, 4), code, code, code});
            // One sort row per location; i = 123 gives operation type 3 and sequence 020, since
            // 123 / 6 = 20.
            engine->execute(
                QStringLiteral("INSERT INTO location_sort (location, oper_type, sequence) VALUES (?, ?, ?)"),
                {code, QString::number(i % 6), numbered(i / 6 % 1000, 3)});
        }
        for (int w = 0; w < Workstations; ++w)
            engine->execute(
                QStringLiteral("INSERT INTO loca_comp_lst (comp_name, comp_ip, location) VALUES (?, ?, ?)"),
                {QStringLiteral("PC-%1").arg(numbered(w, 4)),
                 QStringLiteral("10.0.%1.%2").arg(w / 250).arg(w % 250),
                 QStringLiteral("L%1").arg(numbered(w * 5, 4))});
        // All seed rows go in one transaction, committed once.
        engine->commit();
        // Drops the setup engine before connect() opens the session layer's own connection to the
        // same file.
        engine.reset();
        // Registers the member service and the procedures globally; the static lifetime of this
        // object keeps messages valid.
        setMessageService(&messages);
        LIB_SetProcedureRegistry(&vellum::schema::procedures());
    }

    // The benchmarks of the session layer use a database of their own; each benchmark here
    // connects to this one first.
    void connect() {
        // Clears whatever session an earlier benchmark left before pointing the environment at
        // this database.
        LIB_DB_Close();
        gOraDatabase = nullptr;
        gOraSession.reset();
        gEnv.dbName = dsn;
        LIB_BuildFolderTable(dir.path());
        // Any failure to connect or to load the code cache aborts the whole run through qFatal.
        if (LIB_DB_Connect() != 0 || LoadCodeCache() != 0)
            qFatal("cannot connect: %s", qPrintable(gLastErr.description));
        gstrOperNo = QStringLiteral("ROOT");
        gEnv.computerName = QStringLiteral("BENCH");
    }
};

OrganisationDatabase& organisation() {
    // Built on the first call only, but connect() still runs on every call, so each benchmark
    // starts with a fresh session.
    static OrganisationDatabase db;
    db.connect();
    return db;
}

template <typename Window> void openWindow(benchmark::State& state) {
    organisation();
    // Each iteration times both the construction and the destruction of a window. Passing the
    // isDirty result keeps the construction from being optimised away.
    for (auto _ : state) {
        Window window;
        benchmark::DoNotOptimize(window.isDirty());
    }
}

void BM_OpenLocationWindow(benchmark::State& state) {
    openWindow<frmLocation>(state);
}

void BM_OpenCampusWindow(benchmark::State& state) {
    openWindow<frmCampus>(state);
}

void BM_OpenLocationSortWindow(benchmark::State& state) {
    openWindow<frmLocationSort>(state);
}

void BM_OpenComputerWindow(benchmark::State& state) {
    openWindow<frmComputer>(state);
}

void BM_SaveNewLocation(benchmark::State& state) {
    organisation();
    frmLocation window;
    // Google Benchmark runs this function more than once on the same database.
    static int next = 0;
    for (auto _ : state) {
        // Selecting T0001, starting a new entry and filling it are untimed; only Save is measured.
        state.PauseTiming();
        window.select(QStringLiteral("T0001"));
        window.subOperate(QStringLiteral("New"));
        const QString code = QStringLiteral("N%1").arg(numbered(next++, 5));
        window.panel()->field(LocationPanel::Code)->setText(code);
        window.panel()->field(LocationPanel::Name)->setText(QStringLiteral("新馆藏地") + code);
        emit window.panel()->edited(LocationPanel::Name);
        state.ResumeTiming();
        window.subOperate(QStringLiteral("Save"));
        // A window still editing after Save did not save, which ends the benchmark with an error.
        if (window.isEditing()) {
            state.SkipWithError("save failed");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_OpenLocationWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCampusWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLocationSortWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenComputerWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNewLocation)->Unit(benchmark::kMillisecond);
