#include "RecordIndex.h"

#include "DbCalls.h"
#include "OraObjects.h"
#include "Transaction.h"
#include "basLibCommon.h"

namespace {

PinyinDictionary sessionPinyin;
bool sessionPinyinLoaded = false;

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

QString deleteSql(const char* table, const char* keyColumn, const QString& number) {
    return QStringLiteral("DELETE FROM %1 WHERE %2=").arg(latin(table), latin(keyColumn)) +
           LIB_SQLStr(number);
}

// An empty text is stored as NULL, as the index procedures store it.
QString textLiteral(const QString& text) {
    return text.isEmpty() ? QStringLiteral("NULL") : LIB_SQLStr(text);
}

// One INSERT of many rows, each a list of literals, so that the statement stands alone.
QString insertSql(const QString& head, const std::vector<QStringList>& rows) {
    QStringList values;
    values.reserve(static_cast<qsizetype>(rows.size()));
    for (const QStringList& row : rows)
        values << QLatin1Char('(') + row.join(QLatin1Char(',')) + QLatin1Char(')');
    return head + QStringLiteral(" VALUES ") + values.join(QLatin1Char(','));
}

QString insertKeysSql(const MarcFamilyDefinition& f, const QString& number,
                      const std::vector<IndexKey>& keys) {
    const QString recordNumber = LIB_SQLStr(number);
    std::vector<QStringList> rows;
    rows.reserve(keys.size());
    for (const IndexKey& k : keys)
        rows.push_back({recordNumber, textLiteral(k.group), textLiteral(k.key), textLiteral(k.value),
                        k.number ? QString::number(*k.number) : QStringLiteral("NULL")});
    return insertSql(QStringLiteral("INSERT INTO %1 (%2,marc_idx_grp,idx_key,idx_value,idx_num)")
                         .arg(latin(f.indexTable), latin(f.keyColumn)),
                     rows);
}

QString insertLcClassesSql(const QString& number, const std::vector<LcClassRow>& classes) {
    const QString recordNumber = LIB_SQLStr(number);
    std::vector<QStringList> rows;
    rows.reserve(classes.size());
    for (const LcClassRow& row : classes)
        rows.push_back({recordNumber, textLiteral(row.lc), textLiteral(row.cls), textLiteral(row.value)});
    return insertSql(QStringLiteral("INSERT INTO lc_class (marc_rec_no,lc,cls,value)"), rows);
}

// The statements that replace a record's rows: every delete before the inserts.
QStringList replacementStatements(const IndexPlan& plan, const QString& number, const RecordKeys& keys) {
    const MarcFamilyDefinition& f = marcFamily(plan.family);
    QStringList statements{deleteSql(f.indexTable, f.keyColumn, number)};
    if (plan.lcClass) {
        statements << deleteSql("lc_class", "marc_rec_no", number);
        if (!keys.lcClasses.empty())
            statements << insertLcClassesSql(number, keys.lcClasses);
    }
    if (!keys.keys.empty())
        statements << insertKeysSql(f, number, keys.keys);
    return statements;
}

// The statements as one, each but the last as a data-modifying WITH item. All of them see the rows
// as they were before the statement, so the deletes never touch the new rows. On the server one
// statement is one round trip and atomic by itself.
QString asOneStatement(const QStringList& statements) {
    if (statements.size() == 1)
        return statements.front();
    QStringList steps;
    for (qsizetype i = 0; i + 1 < statements.size(); ++i)
        steps << QStringLiteral("step") + QString::number(i) + QStringLiteral(" AS (") + statements[i] +
                     QLatin1Char(')');
    return QStringLiteral("WITH ") + steps.join(QLatin1Char(',')) + QLatin1Char(' ') + statements.back();
}

bool onServer() {
    return gOraDatabase != nullptr && gOraDatabase->dialect() == vellum::db::Dialect::PostgreSQL;
}

QVariant nullIfEmpty(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The same rows as replacementStatements, row by row through statements prepared once.
bool replaceRowsBound(const IndexPlan& plan, const QString& number, const RecordKeys& keys) {
    const MarcFamilyDefinition& f = marcFamily(plan.family);
    const QString table = latin(f.indexTable);
    const QString keyColumn = latin(f.keyColumn);
    if (!dbExecuteBound(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(table, keyColumn), {number}))
        return false;
    if (plan.lcClass) {
        if (!dbExecuteBound(QStringLiteral("DELETE FROM lc_class WHERE marc_rec_no=?"), {number}))
            return false;
        for (const LcClassRow& row : keys.lcClasses)
            if (!dbExecuteBound(
                    QStringLiteral("INSERT INTO lc_class (marc_rec_no,lc,cls,value) VALUES (?,?,?,?)"),
                    {number, nullIfEmpty(row.lc), nullIfEmpty(row.cls), nullIfEmpty(row.value)}))
                return false;
    }
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2,marc_idx_grp,idx_key,idx_value,idx_num) VALUES (?,?,?,?,?)")
            .arg(table, keyColumn);
    for (const IndexKey& k : keys.keys)
        if (!dbExecuteBound(insert, {number, nullIfEmpty(k.group), nullIfEmpty(k.key), nullIfEmpty(k.value),
                                     k.number ? QVariant(*k.number) : QVariant()}))
            return false;
    return true;
}

// A round trip to the server costs far more than the work there, so there a record's rows are one
// statement, which needs no transaction of its own. The embedded engine has no round trips but parses
// every new statement text: there the rows go through statements prepared once, in one transaction.
bool writeIndex(const IndexPlan& plan, const PinyinDictionary& pinyin, const QString& number,
                const MarcRecord& record) {
    const RecordKeys keys = ExtractIndexKeys(record, plan, pinyin);
    if (onServer()) {
        return dbExecute(asOneStatement(replacementStatements(plan, number, keys)));
    }
    const auto work = [&] { return replaceRowsBound(plan, number, keys); };
    return gblnInTrans ? work() : LIB_DB_InTransaction(work, FailureReport::Silent);
}

std::optional<MarcKind> storedKind(MarcFamily family, const QString& number) {
    const MarcFamilyDefinition& f = marcFamily(family);
    SelectResult rows;
    if (!dbSelect(QStringLiteral("SELECT marc_type FROM %1 WHERE %2=")
                          .arg(latin(f.headerTable), latin(f.keyColumn)) +
                      LIB_SQLStr(number),
                  rows))
        return std::nullopt;
    const std::optional<SelectRecord> header = rows.first();
    return marcKindOfType(header ? header->text(u"marc_type") : QString());
}

} // namespace

const PinyinDictionary& SessionPinyin() {
    if (!sessionPinyinLoaded)
        ReloadPinyinWords();
    return sessionPinyin;
}

bool ReloadPinyinWords() {
    sessionPinyinLoaded = LoadPinyinWords(sessionPinyin);
    return sessionPinyinLoaded;
}

bool RebuildRecordIndex(const IndexPlan& plan, const PinyinDictionary& pinyin, const QString& recordNumber,
                        const MarcRecord& record) {
    return writeIndex(plan, pinyin, recordNumber, record);
}

bool RebuildRecordIndex(MarcFamily family, const QString& recordNumber, const MarcRecord& record,
                        MarcKind kind) {
    return RebuildRecordIndex(IndexPlan::build(gMarcIndex, family, kind), SessionPinyin(), recordNumber,
                              record);
}

bool RebuildRecordIndex(MarcFamily family, const QString& recordNumber, const MarcRecord& record) {
    const auto kind = storedKind(family, recordNumber);
    return kind && RebuildRecordIndex(family, recordNumber, record, *kind);
}
