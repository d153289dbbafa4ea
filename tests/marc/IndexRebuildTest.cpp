/*
 * Checks rebuilding MARC index tables on a MarcSessionTest database for each engine: choosing
 * records by scope, rolling back only the record that fails, stopping when asked or when the
 * session is lost, and matching the installed demo index rows. Stale marker rows in marc_idx show
 * which records a run replaced, and a trigger can make marc_idx refuse one record's rows.
 * RebuildIndexes reports through RebuildEvents. beforeRecord gets the record number and the count
 * left, including that record, and stops the run by returning false. refused gets the number and
 * reason of a record rolled back.
 */
#include "IndexRebuild.h"

#include "DbCalls.h"
#include "Engine.h"
#include "MarcSessionTest.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class IndexRebuild : public MarcSessionTest {
protected:
    // Each record number gets "U" or "C" by kind. A failed selection fails the expectation and
    // gives an empty list.
    QStringList numbers(const RebuildScope& scope) {
        const auto records = SelectRebuildRecords(scope);
        EXPECT_TRUE(records) << gLastErr.description.toStdString();
        QStringList out;
        for (const RebuildRecord& r : records.value_or(std::vector<RebuildRecord>{}))
            out << r.number + (r.kind == MarcKind::USMARC ? QStringLiteral("U") : QStringLiteral("C"));
        return out;
    }

    // Index rows a rebuild would replace, one per record, so that a record left alone shows.
    void markStaleRows() {
        // One marker row per record in group 99 with key 'stale'; a record whose markers remain
        // was not rebuilt.
        for (const QString& n : column(QStringLiteral("SELECT marc_rec_no FROM marc")))
            ASSERT_TRUE(dbExecute(QStringLiteral("INSERT INTO marc_idx (marc_rec_no, marc_idx_grp, idx_key) "
                                                 "VALUES (%1, '99', 'stale')")
                                      .arg(LIB_SQLStr(n))));
    }

    QStringList staleRecords() {
        return column(
            QStringLiteral("SELECT marc_rec_no FROM marc_idx WHERE idx_key='stale' ORDER BY marc_rec_no"));
    }

    // The index table refuses the rows of one record, as a full tablespace would.
    void refuseIndexRowsOf(const QString& number) {
        const auto engine = database->connect();
        // PostgreSQL needs a plpgsql function for the trigger. The other branch uses the embedded
        // engine's RAISE(ABORT) trigger. Either way, the insert of any index row for that record
        // fails.
        if (database->isPostgres()) {
            engine->execute(
                QStringLiteral("CREATE FUNCTION refuse_idx() RETURNS trigger LANGUAGE plpgsql AS $$ "
                               "BEGIN RAISE EXCEPTION 'no room for the index'; END $$"));
            engine->execute(QStringLiteral("CREATE TRIGGER refuse_idx BEFORE INSERT ON marc_idx FOR EACH ROW "
                                           "WHEN (NEW.marc_rec_no = '%1') EXECUTE FUNCTION refuse_idx()")
                                .arg(number));
        } else {
            engine->execute(
                QStringLiteral("CREATE TRIGGER refuse_idx BEFORE INSERT ON marc_idx WHEN "
                               "NEW.marc_rec_no = '%1' BEGIN SELECT RAISE(ABORT, 'no room for the "
                               "index'); END")
                    .arg(number));
        }
    }
};

TEST_P(IndexRebuild, ScopeSelectsFamilyKindAndPaddedRange) {
    struct Case {
        RebuildScope scope;
        QStringList expected;
    } cases[] = {
        {{.family = MarcFamily::Bibliographic, .kind = {}, .from = {}, .to = {}},
         {"0000000001C", "0000000002C", "0000000003C", "0000000004C", "0000000005C", "0000000006C",
          "0000000007U", "0000000008U", "0000000009U"}},
        {{.family = MarcFamily::Bibliographic, .kind = MarcKind::USMARC, .from = {}, .to = {}},
         {"0000000007U", "0000000008U", "0000000009U"}},
        {{.family = MarcFamily::Bibliographic, .kind = MarcKind::CNMARC, .from = "5", .to = "0000000007"},
         {"0000000005C", "0000000006C"}},
        {{.family = MarcFamily::Bibliographic, .kind = {}, .from = "7", .to = {}},
         {"0000000007U", "0000000008U", "0000000009U"}},
        {{.family = MarcFamily::Bibliographic, .kind = {}, .from = "123", .to = {}}, {}},
        {{.family = MarcFamily::Authority, .kind = {}, .from = {}, .to = "1"}, {"0000000001C"}},
        {{.family = MarcFamily::Order, .kind = {}, .from = {}, .to = {}}, {"0000000001C"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numbers(c.scope), c.expected)
            << c.scope.from.toStdString() << "-" << c.scope.to.toStdString();
}

TEST_P(IndexRebuild, AFailingRecordRollsBackAloneAndTheRunGoesOn) {
    // Record 1 gets a leader base address of 999 so that it cannot be read, record 3 is refused by
    // the trigger, and beforeRecord says stop at record 6.
    markStaleRows();
    const QString keysOf3 =
        QStringLiteral("SELECT idx_key FROM marc_idx WHERE marc_rec_no='0000000003' ORDER BY idx_id");
    const QStringList before = column(keysOf3);
    ASSERT_TRUE(dbExecute(QStringLiteral("UPDATE marc_data SET marc01 = replace(marc01, '00698nam0 2200241', "
                                         "'00698nam0 2200999') WHERE marc_rec_no = '0000000001'")));
    refuseIndexRowsOf(QStringLiteral("0000000003"));
    std::vector<std::pair<QString, QString>> refused;
    QStringList seen;
    RebuildEvents events;
    events.beforeRecord = [&](const QString& number, qsizetype remaining) {
        seen << QStringLiteral("%1:%2").arg(number).arg(remaining);
        return number != QLatin1String("0000000006");
    };
    events.refused = [&](const QString& number, const QString& reason) {
        refused.emplace_back(number, reason);
    };
    const auto records =
        SelectRebuildRecords({.family = MarcFamily::Bibliographic, .kind = {}, .from = {}, .to = {}});
    ASSERT_TRUE(records);

    const RebuildOutcome outcome = RebuildIndexes(MarcFamily::Bibliographic, *records, events);

    // Done are 2, 4 and 5. Records 1 and 3 are refused, and 6 is asked about, so it appears in
    // seen, then stops the run.
    EXPECT_EQ(outcome.done, 3);
    EXPECT_EQ(outcome.refused, 2);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(seen, QStringList({"0000000001:9", "0000000002:8", "0000000003:7", "0000000004:6",
                                 "0000000005:5", "0000000006:4"}));
    ASSERT_EQ(refused.size(), 2U);
    EXPECT_EQ(refused[0].first, QStringLiteral("0000000001"));
    // Reading failures give a reason naming the bad base address.
    EXPECT_TRUE(refused[0].second.contains(QStringLiteral("数据基地址999")))
        << refused[0].second.toStdString();
    EXPECT_EQ(refused[1].first, QStringLiteral("0000000003"));
    // A database error gives a reason beginning "ORA-" on each engine tested.
    EXPECT_TRUE(refused[1].second.startsWith(QStringLiteral("ORA-"))) << refused[1].second.toStdString();
    // The refused records keep their old rows whole; the stop leaves the rest as they were.
    EXPECT_EQ(staleRecords(), QStringList({"0000000001", "0000000003", "0000000006", "0000000007",
                                           "0000000008", "0000000009"}));
    // The trigger rolled back record 3 whole, so its keys are exactly those from before.
    EXPECT_EQ(column(keysOf3), before);
    // Record 4 was rebuilt: its stale row is gone and group 01 holds its three keys.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM marc_idx WHERE marc_rec_no='0000000004' AND "
                                    "marc_idx_grp='01'")),
              QStringList{"3"});
    // No transaction is left open after the run.
    EXPECT_FALSE(gblnInTrans);
}

// Every index row of the three families and lc_class, record by record.
QStringList indexRows(IndexRebuild& t) {
    QStringList rows;
    for (const MarcFamily family : {MarcFamily::Bibliographic, MarcFamily::Authority, MarcFamily::Order}) {
        // The table and key column differ by family and come from its definition.
        const MarcFamilyDefinition& f = marcFamily(family);
        rows += t.column(QStringLiteral("SELECT %1 || '|' || marc_idx_grp || '|' || idx_key || '|' || "
                                        "coalesce(idx_value, '') || '|' || coalesce(idx_num, -1) FROM %2 "
                                        "ORDER BY %1, idx_id")
                             .arg(QLatin1String(f.keyColumn), QLatin1String(f.indexTable)));
    }
    rows +=
        t.column(QStringLiteral("SELECT marc_rec_no || '|' || lc || '|' || cls || '|' || value FROM lc_class "
                                "ORDER BY marc_rec_no, lc_id"));
    return rows;
}

// The server kills the session (the embedded engine's session is ended) before the third record: the
// run stops there with the record to resume from, and no record is refused for it.
TEST_P(IndexRebuild, ALostSessionStopsTheRunAtTheRecordToResumeFrom) {
    markStaleRows();
    RebuildEvents events;
    QStringList refused;
    // Only record 3 triggers the loss; every other record continues.
    events.beforeRecord = [&](const QString& number, qsizetype) {
        if (number != QLatin1String("0000000003"))
            return true;
        if (database->isPostgres()) {
            // The pid of this session's backend, killed through database->connect().
            const QString pid = column(QStringLiteral("SELECT pg_backend_pid()")).value(0);
            database->connect()->query(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
        } else {
            LIB_DB_EndSession();
        }
        return true;
    };
    events.refused = [&](const QString& number, const QString&) { refused << number; };
    const auto records =
        SelectRebuildRecords({.family = MarcFamily::Bibliographic, .kind = {}, .from = {}, .to = {}});
    ASSERT_TRUE(records);

    const RebuildOutcome outcome = RebuildIndexes(MarcFamily::Bibliographic, *records, events);

    // The loss is reported apart from refusals. Records 1 and 2 are done, 3 is where to resume,
    // and left counts every record not done.
    EXPECT_TRUE(outcome.lost);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.done, 2);
    EXPECT_EQ(outcome.refused, 0);
    EXPECT_EQ(outcome.resumeFrom, QStringLiteral("0000000003"));
    EXPECT_EQ(outcome.left, static_cast<qsizetype>(records->size()) - 2);
    EXPECT_FALSE(outcome.lostReason.isEmpty());
    EXPECT_TRUE(refused.isEmpty());
    // Records 1 and 2 were committed before the loss, so their markers are gone.
    const auto stale = database->connect()->query(
        QStringLiteral("SELECT count(*) FROM marc_idx WHERE idx_key='stale' AND marc_rec_no < '0000000003'"));
    EXPECT_EQ(stale.at(0, 0).toInt(), 0);
}

TEST_P(IndexRebuild, TheDemoIndexRowsAreWhatTheRebuildWrites) {
    // The rows installed with the demo data, taken before any rebuild.
    const QStringList installed = indexRows(*this);
    for (const MarcFamily family : {MarcFamily::Bibliographic, MarcFamily::Authority, MarcFamily::Order}) {
        const auto records = SelectRebuildRecords({.family = family, .kind = {}, .from = {}, .to = {}});
        ASSERT_TRUE(records);
        // With no events, nothing stops the run, and every record must be done with none refused.
        const RebuildOutcome outcome = RebuildIndexes(family, *records, {});
        EXPECT_EQ(outcome.refused, 0);
        EXPECT_EQ(outcome.done, static_cast<qsizetype>(records->size()));
    }
    // The rebuild wrote exactly the installed rows, with the same order, values and numbers.
    EXPECT_EQ(indexRows(*this), installed);
    // The MARC 21 record in Chinese: its 880 fields give keys beside the romanised ones.
    const QStringList record9 = installed.filter(QStringLiteral("0000000009|"));
    for (const char* row :
         {"0000000009|01|hong lou meng yan jiu|Hong lou meng yan jiu /|-1",
          "0000000009|01|红楼梦研究|红楼梦研究 /|-1", "0000000009|03|wang lin|Wang, Lin.|-1",
          "0000000009|03|王林|王林.|-1", "0000000009|10|2018|2018.|2018",
          "0000000009|08|中华书局|中华书局,|-1", "0000000009|PL|2727|PL2727.S2"})
        EXPECT_TRUE(record9.contains(QString::fromUtf8(row))) << row;
}

INSTANTIATE_TEST_SUITE_P(Engines, IndexRebuild, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
