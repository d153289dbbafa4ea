// Figures for the list windows on the embedded engine: a one-character search of the pinyin word
// list over 300,000 words (goal: shown within 100 ms) and the publisher list of 50,000 rows opened
// and searched to its last row (goal: under 300 ms).
#include "BenchSession.h"
#include "OraObjects.h"
#include "codes/frmPress.h"
#include "codes/frmWord.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Row counts of the two lists.
constexpr int Words = 300000;
constexpr int Publishers = 50000;
// The first characters of the words: about 600 words begin with each.
constexpr int FirstCharacters = 500;
// U+4E00 is the first code point of the CJK Unified Ideographs block; every generated character is
// an offset from it.
constexpr char32_t FirstIdeograph = 0x4E00;

// The offsets used here are at most 2999, so each result is a single character from that block.
QString ideograph(quint32 offset) {
    const char32_t code = FirstIdeograph + offset;
    return QString::fromUcs4(&code, 1);
}

struct ListDatabase {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("lists.db"));

    ListDatabase() {
        benchCreateDatabase(path);
        auto engine = vellum::db::openEngine(QStringLiteral("sqlite:") + path, {}, {}, dir.path(), true);
        engine->begin();
        // A fixed seed makes every run build the same word list, so figures compare across runs.
        QRandomGenerator random(20261213);
        for (int i = 1; i <= Words; ++i) {
            // The first character comes from only 500 offsets and the 1 to 5 that follow from
            // 3000, so words are 2 to 6 characters long and many share a first character.
            QString word = ideograph(random.bounded(FirstCharacters));
            const int length = 1 + static_cast<int>(random.bounded(5));
            for (int c = 0; c < length; ++c)
                word += ideograph(random.bounded(3000));
            engine->execute(QStringLiteral("INSERT INTO word_lst (id, zw, py) VALUES (?,?,?)"),
                            {QString::number(i), word, QStringLiteral("pin yin %1").arg(i)});
        }
        // Publisher codes run from 7-100000 to 7-149999, so the last row inserted holds the code
        // the list benchmark searches for.
        for (int i = 0; i < Publishers; ++i) {
            engine->execute(QStringLiteral("INSERT INTO press (press_code, press_name, press_address, "
                                           "country_code, reg_date) VALUES (?,?,?,?,?)"),
                            {QStringLiteral("7-%1").arg(100000 + i), QStringLiteral("测试出版社%1").arg(i),
                             QStringLiteral("北京"), QStringLiteral("CN"), QStringLiteral("2026-12-13")});
        }
        engine->commit();
    }
};

void useListDatabase() {
    // Static, so the 350,000 inserts happen once per process and outside any timed loop.
    static ListDatabase db;
    benchUseDatabase(db.path);
}

void BM_WordListOneCharacterSearch(benchmark::State& state) {
    useListDatabase();
    frmWord window;
    window.show();
    // Offset 7 is among the 500 first characters, so the search matches roughly 600 words.
    const QString first = ideograph(7);
    qint64 listed = 0;
    for (auto _ : state) {
        if (!window.SearchWord(first))
            state.SkipWithError("search failed");
        // Processing the events queued by the search before reading the row count puts that work
        // inside the timing.
        QApplication::processEvents();
        listed = window.rowCount();
    }
    // Every iteration searches the same character, so the last iteration's count stands for all of
    // them.
    state.counters["words listed"] = static_cast<double>(listed);
}

void BM_PublisherListOpenAndSearchToTheLastRow(benchmark::State& state) {
    useListDatabase();
    // The code of the last inserted publisher: 7-149999.
    const QString last = QStringLiteral("7-%1").arg(100000 + Publishers - 1);
    for (auto _ : state) {
        // The window is built inside the loop, so opening it is part of every measured round.
        frmPress window;
        window.show();
        window.searchField()->setText(last);
        window.subOperate(QStringLiteral("Search"));
        QApplication::processEvents();
        // The search must end on the last row; anything else marks the run as failed.
        if (window.currentRow() != window.rowCount() - 1)
            state.SkipWithError("the last row was not found");
    }
}

} // namespace

BENCHMARK(BM_WordListOneCharacterSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PublisherListOpenAndSearchToTheLastRow)->Unit(benchmark::kMillisecond);
