#include "RecordIndex.h"

#include "Transaction.h"
#include "basLibCommon.h"

namespace {

PinyinDictionary sessionPinyin;
bool sessionPinyinLoaded = false;

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

QString deleteSql(const char* table, const char* keyColumn, const QString& number) {
    return QStringLiteral("DELETE FROM %1 WHERE %2=").arg(latin(table), latin(keyColumn).toUpper()) +
           LIB_SQLStr(number);
}

bool writeLcClasses(const QString& number, const std::vector<LcClassRow>& rows) {
    if (LIB_DB_Execute(deleteSql("lc_class", "marc_rec_no", number), 0) != 0)
        return false;
    for (const LcClassRow& row : rows) {
        gstrSQL = QStringLiteral("INSERT INTO lc_class(marc_rec_no,lc,cls,value) VALUES(") +
                  LIB_SQLStr(number) + QLatin1Char(',') + LIB_SQLStr(row.lc) + QLatin1Char(',') +
                  LIB_SQLStr(row.cls) + QLatin1Char(',') + LIB_SQLStr(row.value) + QLatin1Char(')');
        if (LIB_DB_Execute(gstrSQL, 0) != 0)
            return false;
    }
    return true;
}

bool writeIndex(const IndexPlan& plan, const PinyinDictionary& pinyin, const QString& number,
                const MarcRecord& record) {
    const MarcFamilyDefinition& f = marcFamily(plan.family);
    const RecordKeys keys = ExtractIndexKeys(record, plan, pinyin);
    gstrSQL = deleteSql(f.indexTable, f.keyColumn, number);
    if (LIB_DB_Execute(gstrSQL, 0) != 0)
        return false;
    if (plan.lcClass && !writeLcClasses(number, keys.lcClasses))
        return false;
    gstrSQL = IndexProcedureCall(plan.family, number, keys.keys);
    return gstrSQL.isEmpty() || LIB_DB_CallProc(gstrSQL, 0) == 0;
}

std::optional<MarcKind> storedKind(MarcFamily family, const QString& number) {
    const MarcFamilyDefinition& f = marcFamily(family);
    SelectResult rows;
    gstrSQL =
        QStringLiteral("SELECT marc_type FROM %1 WHERE %2=").arg(latin(f.headerTable), latin(f.keyColumn)) +
        LIB_SQLStr(number);
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return std::nullopt;
    return marcKindOfType(rows.textView(2, 0));
}

} // namespace

QString UnistrLiteral(QStringView text) {
    QString out = QStringLiteral("unistr('");
    out.reserve(text.size() * 5 + 10);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != '\\' && u != '\'')
            out += c;
        else
            out += QLatin1Char('\\') + QString::number(u, 16).rightJustified(4, QLatin1Char('0')).toUpper();
    }
    out += QStringLiteral("')");
    return out;
}

QString IndexProcedureCall(MarcFamily family, const QString& recordNumber,
                           const std::vector<IndexKey>& keys) {
    if (keys.empty())
        return {};
    QString call = latin(marcFamily(family).indexProcedure) + QLatin1Char(' ') + LIB_SQLStr(recordNumber);
    for (const IndexKey& k : keys) {
        call += QLatin1Char(',') + LIB_SQLStr(k.group) + QLatin1Char(',') + LIB_SQLStr(k.key) +
                QLatin1Char(',') + UnistrLiteral(k.value) + QLatin1Char(',') +
                (k.number ? QString::number(*k.number) : QStringLiteral("NULL"));
    }
    return call;
}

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
    const auto work = [&] { return writeIndex(plan, pinyin, recordNumber, record); };
    return gblnInTrans ? work() : LIB_DB_InTransaction(work, FailureReport::Silent);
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
