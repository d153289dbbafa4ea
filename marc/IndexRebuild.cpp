/*
 * Rebuilds the indexes of a list of records in batches. SelectRebuildRecords builds the list from
 * the header table, and RebuildIndexes hands it to a Rebuild object. For each batch, Rebuild reads
 * the record texts with one select on the data table, parses each text into a MarcRecord and
 * passes it, with the plan for its MARC kind, to RebuildRecordIndex. Each record ends as done, as
 * refused (reported through RebuildEvents::refused), or, when the session or disk is lost, as the
 * point where the run stops. The plans are built from gMarcIndex, so the index definitions must be
 * loaded before a run.
 */
#include "IndexRebuild.h"

#include "BatchRun.h"
#include "DbCalls.h"
#include "ErrorReport.h"
#include "RecordIndex.h"
#include "basLibCommon.h"

#include <map>

namespace {

// Records read per select while rebuilding.
constexpr qsizetype ReadBatch = 200;
// The upper bound that selectSql puts on the number range when scope.to is empty.
const QString HighestNumber = QStringLiteral("9999999999");
// Appended to every data column read in a batch, so that no trailing blank of a piece is trimmed.
const QString Sentinel = QStringLiteral("|");

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

// A marc_type condition is made only for bibliographic scopes that name a kind; otherwise the
// result is empty and no kind filter applies.
QString kindCondition(const RebuildScope& scope) {
    if (!scope.kind || scope.family != MarcFamily::Bibliographic)
        return {};
    return *scope.kind == MarcKind::USMARC ? QStringLiteral(" marc_type='U' ")
                                           : QStringLiteral(" marc_type='C' ");
}

QString selectSql(const RebuildScope& scope) {
    const MarcFamilyDefinition& f = marcFamily(scope.family);
    const QString key = latin(f.keyColumn);
    const QString kind = kindCondition(scope);
    QString sql = QStringLiteral("SELECT %1,marc_type FROM %2 ").arg(key, latin(f.headerTable));
    // The select takes one of two shapes. With no range there is at most a WHERE on the kind. With
    // a range there are key bounds with the kind ANDed on: from "12" with an empty to gives
    // key>=MarcRecordNumber("12") AND key<=HighestNumber.
    if (scope.from.isEmpty() && scope.to.isEmpty()) {
        if (!kind.isEmpty())
            sql += QStringLiteral(" WHERE ") + kind;
    } else {
        const QString low = MarcRecordNumber(scope.from);
        const QString high = scope.to.isEmpty() ? HighestNumber : MarcRecordNumber(scope.to);
        sql += QStringLiteral("WHERE  ") + key + QStringLiteral(">=") + LIB_SQLStr(low) +
               QStringLiteral(" AND ") + key + QStringLiteral("<=") + LIB_SQLStr(high);
        if (!kind.isEmpty())
            sql += QStringLiteral(" AND ") + kind;
    }
    return sql + QStringLiteral(" ORDER BY ") + key;
}

// The record texts of the records from first to last, read in one select.
std::optional<std::map<QString, QString>> readTexts(const MarcFamilyDefinition& f, const QString& first,
                                                    const QString& last) {
    QStringList columns{latin(f.keyColumn)};
    for (const char* c : f.dataColumns)
        columns << QStringLiteral("%1 || %2").arg(latin(c), LIB_SQLStr(Sentinel));
    SelectResult rows;
    // Ordering by data_serial within a key puts a record's several data rows in sequence, so their
    // pieces join into the record text in that order.
    if (!dbSelect(QStringLiteral("SELECT %1 FROM %2 WHERE %3>=%4 AND %3<=%5 ORDER BY %3, data_serial")
                      .arg(columns.join(QLatin1Char(',')), latin(f.dataTable), latin(f.keyColumn),
                           LIB_SQLStr(first), LIB_SQLStr(last)),
                  rows))
        return std::nullopt;
    // The key comes first; every column after it is a piece of the record text.
    const int keyColumn = rows.fieldIndex(latin(f.keyColumn));
    std::map<QString, QString> texts;
    for (const SelectRecord& row : rows.records()) {
        QString& text = texts[row.text(keyColumn)];
        for (int column = keyColumn + 1; column < rows.fieldCount(); ++column) {
            const QStringView piece = row.textView(column);
            // Removes the appended Sentinel; the min keeps an empty piece from being chopped by
            // more than its size.
            text += piece.chopped(std::min<qsizetype>(1, piece.size()));
        }
    }
    return texts;
}

class Rebuild {
public:
    // Both plans are built once per run: m_plans[0] serves CNMARC records and m_plans[1] USMARC,
    // matching the index chosen in rebuild. m_events is held by reference, so the events object
    // must outlive the run.
    Rebuild(MarcFamily family, const RebuildEvents& events)
        : m_family(family),
          m_events(events), m_plans{IndexPlan::build(gMarcIndex, family, MarcKind::CNMARC),
                                    IndexPlan::build(gMarcIndex, family, MarcKind::USMARC)} {}

    RebuildOutcome run(const std::vector<RebuildRecord>& records) {
        const auto total = static_cast<qsizetype>(records.size());
        // Batches go by position in the list, so 450 records give 0-199, 200-399 and 400-449. Each
        // batch's texts are read for the number range from its first record to its last, which
        // relies on the list being in ascending number order, as SelectRebuildRecords returns it.
        for (qsizetype from = 0; from < total && !m_outcome.stopped; from += ReadBatch) {
            const qsizetype to = std::min(total, from + ReadBatch);
            const auto texts = readTexts(marcFamily(m_family), records[static_cast<size_t>(from)].number,
                                         records[static_cast<size_t>(to - 1)].number);
            for (qsizetype i = from; i < to && !m_outcome.stopped; ++i) {
                const RebuildRecord& r = records[static_cast<size_t>(i)];
                // remaining counts this record too: the first of 450 reports 450 and the last
                // reports 1.
                if (m_events.beforeRecord && !m_events.beforeRecord(r.number, total - i)) {
                    m_outcome.stopped = true;
                    break;
                }
                // When the batch's select failed, every record of the batch is refused with the
                // same gLastErr text, unless a lost session ends the run at the first of them. A
                // record missing from the map gets an empty text and is refused in rebuild.
                if (!texts && !lost(r.number, total - i))
                    refuse(r.number, gLastErr.description);
                else if (texts)
                    rebuild(r, texts->count(r.number) ? texts->at(r.number) : QString(), total - i);
            }
        }
        return m_outcome;
    }

private:
    void rebuild(const RebuildRecord& r, const QString& text, qsizetype left) {
        if (text.isEmpty()) {
            refuse(r.number, QStringLiteral("记录没有数据行"));
            return;
        }
        QString error;
        const auto record = MarcRecord::fromText(CleanRecordText(text), &error);
        if (!record) {
            refuse(r.number, error);
            return;
        }
        const IndexPlan& plan = m_plans[r.kind == MarcKind::CNMARC ? 0 : 1];
        // A failed index write is checked for a lost session first, so such a failure stops the
        // run instead of counting as a refusal.
        if (!RebuildRecordIndex(plan, SessionPinyin(), r.number, *record)) {
            if (!lost(r.number, left))
                refuse(r.number, gLastErr.description);
            return;
        }
        ++m_outcome.done;
    }

    void refuse(const QString& number, const QString& reason) {
        ++m_outcome.refused;
        if (m_events.refused)
            m_events.refused(number, reason);
    }

    // A lost session or disk ends the run at this record, which was rolled back; true when it did.
    bool lost(const QString& number, qsizetype left) {
        if (!LIB_DB_SessionOrDiskLost(gLastErr.oraNumber))
            return false;
        m_outcome.stopped = true;
        m_outcome.lost = true;
        m_outcome.resumeFrom = number;
        m_outcome.left = left;
        m_outcome.lostReason = gLastErr.description;
        // The database text is already kept in lostReason before gLastErr is reset.
        gLastErr = {};
        return true;
    }

    MarcFamily m_family;
    const RebuildEvents& m_events;
    std::array<IndexPlan, 2> m_plans;
    RebuildOutcome m_outcome;
};

} // namespace

// Each row's marc_type picks the record's kind through marcKindOfType, also for families other
// than bibliographic.
std::optional<std::vector<RebuildRecord>> SelectRebuildRecords(const RebuildScope& scope) {
    SelectResult rows;
    if (!dbSelect(selectSql(scope), rows))
        return std::nullopt;
    const int keyColumn = rows.fieldIndex(latin(marcFamily(scope.family).keyColumn));
    const int typeColumn = rows.fieldIndex(u"marc_type");
    std::vector<RebuildRecord> records;
    records.reserve(static_cast<size_t>(rows.recordCount()));
    for (const SelectRecord& row : rows.records())
        records.push_back({row.text(keyColumn), marcKindOfType(row.textView(typeColumn))});
    return records;
}

RebuildOutcome RebuildIndexes(MarcFamily family, const std::vector<RebuildRecord>& records,
                              const RebuildEvents& events) {
    return Rebuild(family, events).run(records);
}
