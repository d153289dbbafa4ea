/*
 * Registers six procedures for each of the three record families in Families: record-number
 * allocation, header insert and update, data deletion, and bulk inserts of data pieces and of
 * index keys. Each procedure is a closure holding its family's entry, which it passes to a shared
 * implementation, so the families differ only in table and column names. Record numbers come from
 * one marc_rec_counter row per family, which is kept above the highest key stored in the header
 * table.
 */
#include "Procedures.h"
#include "RowProcedures.h"

#include <array>
#include <limits>

namespace vellum::schema {

namespace {

// The record tables of one family as the procedures write them.
struct RecordTables {
    const char* suffix;          // "marc" in SP_reg_marc_number, Insert_Marc, insert_marc_data, ...
    const char* procedureSuffix; // "Marc" in Insert_Marc, Update01_Marc and BM_DeleteMarc
    // The table that holds one header row per record, keyed by the key column.
    const char* header;
    const char* key;
    const char* data;
    // The three columns that each data row fills, in order. insertData takes its row width from
    // this size.
    std::array<const char*, 3> dataColumns;
    const char* index;
    // The header columns after the key, separated by commas. registerFamily splits them to define
    // the arguments of the Insert and Update procedures.
    const char* headerColumns;
};

constexpr std::array<RecordTables, 3> Families{{
    {"marc",
     "Marc",
     "marc",
     "marc_rec_no",
     "marc_data",
     {"marc01", "marc02", "marc03"},
     "marc_idx",
     "marc_type,doc_type_code,lang_code,country_code,marc_use_flag,cata_oper,cata_date,create_oper,create_"
     "date,"
     "opac_flag,catalog_level"},
    {"au_marc",
     "AUMarc",
     "au_marc",
     "au_marc_rec_no",
     "au_marc_data",
     {"au_marc_01", "au_marc_02", "au_marc_03"},
     "au_marc_idx",
     "marc_type,doc_type_code,lang_code,country_code,marc_use_flag,cata_oper,cata_date"},
    {"asord_marc",
     "AsordMarc",
     "asord_marc",
     "asord_marc_rec_no",
     "asord_marc_data",
     {"asord_marc01", "asord_marc02", "asord_marc03"},
     "asord_marc_idx",
     "marc_type,doc_type_code,lang_code,country_code"},
}};

// Record numbers are zero-padded to this width, so 42 becomes 0000000042.
constexpr int RecordNumberWidth = 10;
constexpr int IndexKeyArguments = 4; // group, key, displayed value, number
// The upper argument bound of the variable-length procedures.
constexpr int ManyArguments = std::numeric_limits<int>::max();

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

// An argument whose text is empty becomes NULL. Any other value keeps its own type.
QVariant storedText(const db::ProcContext& call, qsizetype i) {
    const QVariant v = call.arg(i);
    return v.toString().isEmpty() ? QVariant() : v;
}

// Only the record number is checked. The error names the data table and the key column in upper
// case, for example (MARC_DATA.MARC_REC_NO).
void requireRecordNumber(const db::ProcContext& call, const RecordTables& t) {
    if (call.text(0).trimmed().isEmpty())
        db::raiseApplicationError(db::ora::CannotInsertNull,
                                  QStringLiteral("cannot insert NULL into (%1.%2)")
                                      .arg(latin(t.data).toUpper(), latin(t.key).toUpper()));
}

// The next record number: one past both the last one handed out and the highest stored, so that
// records loaded by other means are never numbered twice. The counter row is locked until commit.
void nextRecordNumber(db::ProcContext& call, const RecordTables& t) {
    db::Engine& engine = call.engine();
    const QString family = latin(t.header);
    // max over an empty header table is NULL, which converts to 0, so the first number handed out
    // is 1 (0000000001).
    const qint64 highest =
        engine.query(QStringLiteral("SELECT max(%1) FROM %2").arg(latin(t.key), latin(t.header)))
            .at(0, 0)
            .toLongLong();
    const qint64 bumped = engine.execute(
        QStringLiteral("UPDATE marc_rec_counter SET last_no = last_no + 1 WHERE family = ?"), {family});
    // execute returns the number of affected rows. Zero means the family has no counter row yet,
    // so one is created at highest + 1 and read back below as the number.
    if (bumped == 0)
        engine.execute(QStringLiteral("INSERT INTO marc_rec_counter (family, last_no) VALUES (?, ?)"),
                       {family, highest + 1});
    qint64 next =
        engine.query(QStringLiteral("SELECT last_no FROM marc_rec_counter WHERE family = ?"), {family})
            .at(0, 0)
            .toLongLong();
    // This catches a counter that lags the table. A counter bumped to 7 with highest key 12 gives
    // 13, and 13 is written back so the next call bumps to 14.
    if (next <= highest) {
        next = highest + 1;
        engine.execute(QStringLiteral("UPDATE marc_rec_counter SET last_no = ? WHERE family = ?"),
                       {next, family});
    }
    call.setOutput(0, QString::number(next).rightJustified(RecordNumberWidth, QLatin1Char('0')));
}

void deleteData(db::ProcContext& call, const RecordTables& t) {
    call.engine().execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(latin(t.data), latin(t.key)),
                          {call.arg(0)});
}

// The pieces after the record number fill the three data columns of successive rows.
void insertData(db::ProcContext& call, const RecordTables& t) {
    requireRecordNumber(call, t);
    // New rows continue the record's data_serial. If serials up to 4 are stored, the new rows get
    // 5, 6 and so on; a record without data rows starts at 1.
    const qint64 serial =
        call.engine()
            .query(QStringLiteral("SELECT coalesce(max(data_serial),0) FROM %1 WHERE %2 = ?")
                       .arg(latin(t.data), latin(t.key)),
                   {call.arg(0)})
            .at(0, 0)
            .toLongLong();
    const auto perRow = static_cast<qsizetype>(t.dataColumns.size());
    std::vector<QVariantList> rows;
    // Pieces are taken three at a time from argument 1, and a short last group is padded with
    // NULL. Seven pieces give rows (1–3), (4–6) and (7, NULL, NULL). The record number alone gives
    // no rows.
    for (qsizetype piece = 1; piece < call.argumentCount(); piece += perRow) {
        QVariantList row{call.arg(0), serial + 1 + static_cast<qint64>(rows.size())};
        for (qsizetype c = 0; c < perRow; ++c)
            row << (piece + c < call.argumentCount() ? storedText(call, piece + c) : QVariant());
        rows.push_back(row);
    }
    QStringList columns{latin(t.key), QStringLiteral("data_serial")};
    for (const char* c : t.dataColumns)
        columns << latin(c);
    insertRows(call.engine(), latin(t.data), columns, rows);
}

// The record number, then group, key, displayed value and number of each key.
void insertIndexKeys(db::ProcContext& call, const RecordTables& t) {
    requireRecordNumber(call, t);
    // The key arguments must come in whole groups of four after the record number. Nine arguments
    // pass; ten raise PLS-00306 with the procedure's upper-case name.
    if ((call.argumentCount() - 1) % IndexKeyArguments != 0)
        db::raiseApplicationError(db::ora::PlsqlError,
                                  QStringLiteral("PLS-00306: wrong number or types of arguments in call to "
                                                 "'INSERT_%1_IDX'")
                                      .arg(latin(t.suffix).toUpper()));
    std::vector<QVariantList> rows;
    for (qsizetype i = 1; i < call.argumentCount(); i += IndexKeyArguments) {
        const QVariant number = call.arg(i + 3);
        // idx_num is NULL for an empty text. Otherwise it is the text converted to an integer,
        // which Qt gives as 0 when the text is not numeric.
        rows.push_back({call.arg(0), call.arg(i), storedText(call, i + 1), storedText(call, i + 2),
                        number.toString().isEmpty() ? QVariant() : QVariant(number.toLongLong())});
    }
    insertRows(call.engine(), latin(t.index),
               {latin(t.key), QStringLiteral("marc_idx_grp"), QStringLiteral("idx_key"),
                QStringLiteral("idx_value"), QStringLiteral("idx_num")},
               rows);
}

void registerFamily(db::ProcedureRegistry& registry, const RecordTables& t) {
    const QString suffix = latin(t.suffix);
    const QString procedureSuffix = latin(t.procedureSuffix);
    // Insert takes the key and then the header columns. Update takes the header columns and then
    // the key, which is addUpdateProcedure's order of new values before keys.
    const QStringList header = latin(t.headerColumns).split(QLatin1Char(','));
    registry.add(QStringLiteral("SP_reg_%1_number").arg(suffix), 1, 1,
                 [&t](db::ProcContext& call) { nextRecordNumber(call, t); });
    addInsertProcedure(registry, QStringLiteral("Insert_%1").arg(suffix), latin(t.header),
                       QStringList{latin(t.key)} + header);
    addUpdateProcedure(registry, QStringLiteral("Update01_%1").arg(suffix), latin(t.header), header,
                       {latin(t.key)});
    // Only the data rows are deleted; the header and index rows are left as they are.
    registry.add(QStringLiteral("BM_Delete%1").arg(procedureSuffix), 1, 1,
                 [&t](db::ProcContext& call) { deleteData(call, t); });
    // The minimum is one argument, so a call with only the record number inserts nothing.
    registry.add(QStringLiteral("insert_%1_data").arg(suffix), 1, ManyArguments,
                 [&t](db::ProcContext& call) { insertData(call, t); });
    registry.add(QStringLiteral("INSERT_%1_IDX").arg(suffix), 1, ManyArguments,
                 [&t](db::ProcContext& call) { insertIndexKeys(call, t); });
}

} // namespace

void registerMarcProcedures(db::ProcedureRegistry& registry) {
    for (const RecordTables& t : Families)
        registerFamily(registry, t);
}

} // namespace vellum::schema
