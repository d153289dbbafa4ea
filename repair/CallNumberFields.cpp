/*
 * Rewrites one bibliographic record's call-number fields from its call_no_lst rows.
 * LIB_RewriteCallNumberFields reads the stored record and takes its kind from the header's first
 * value. It fetches the call numbers and resolves the field spec from the kind's system parameter.
 * It then parses the text, swaps the fields and saves. Each helper records its own error, so the
 * caller only returns false.
 */
#include "CallNumberFields.h"

#include "DbCalls.h"
#include "MarcStore.h"
#include "RuntimeEnv.h"
#include "basLibCommon.h"

namespace {

constexpr int ChineseCallNumberField = 18;
constexpr int UsCallNumberField = 19;
const QString Chinese = QStringLiteral("C");
const QString Us = QStringLiteral("U");

// Nothing when the query fails, an empty list when the record has no call numbers. The ORDER BY
// fixes the order in which the new fields are added.
std::optional<QStringList> callNumbersOf(const QString& number) {
    SelectResult rows;
    if (!dbSelect(QStringLiteral("SELECT call_no FROM call_no_lst WHERE marc_rec_no=") + LIB_SQLStr(number) +
                      QStringLiteral(" ORDER BY cls_id,call_no"),
                  rows))
        return std::nullopt;
    QStringList callNumbers;
    for (const SelectRecord& row : rows.records())
        callNumbers << row.text(u"call_no");
    return callNumbers;
}

struct FieldSpec {
    QString tag;
    QChar code;
};

// The call-number field of a record kind from its system parameter; nothing, with the error recorded,
// when the parameter names no tag and subfield.
std::optional<FieldSpec> callNumberFieldOf(bool chinese) {
    const QString spec =
        LIB_GetSysPara(chinese ? ChineseCallNumberField : UsCallNumberField).toString().trimmed();
    // Only the first three and the last character count, so "905a" and "905 $a" both give tag
    // "905" and code 'a'. A trimmed spec shorter than four characters is refused.
    if (spec.size() >= 4)
        return FieldSpec{spec.left(3), spec.back()};
    LIB_RecordRunTimeError(
        runtimeerr::InvalidCall,
        QStringLiteral("the call-number field \"%1\" names no tag and subfield").arg(spec));
    return std::nullopt;
}

std::optional<MarcRecord> parsedRecord(const StoredMarc& stored) {
    QString problem;
    std::optional<MarcRecord> record = MarcRecord::fromText(stored.text, &problem);
    if (!record)
        LIB_RecordRunTimeError(runtimeerr::InvalidCall,
                               QStringLiteral("record %1: %2").arg(stored.number, problem));
    return record;
}

// The indicators are blank. A Chinese field gets subfield a with the library identifier before the
// call-number subfield.
MarcField callNumberField(const FieldSpec& spec, const QString& callNumber, bool chinese) {
    std::vector<std::pair<QChar, QString>> subfields;
    if (chinese)
        subfields.emplace_back(QLatin1Char('a'), LIB_GetSysPara(syspara::UnionCatalogueIds).toString());
    subfields.emplace_back(spec.code, callNumber);
    return MarcField::withSubfields(spec.tag, QLatin1Char(' '), QLatin1Char(' '), subfields);
}

} // namespace

bool LIB_RewriteCallNumberFields(const BatchRow& row) {
    const QString number = row.value(0);
    const std::optional<StoredMarc> stored =
        ReadMarcRecord(MarcFamily::Bibliographic, number, sessionMarcReadMode());
    if (!stored)
        return false;
    const QString marcType = stored->header.value(0).trimmed();
    if (stored->text.isEmpty() || (marcType != Chinese && marcType != Us))
        return true;
    const std::optional<QStringList> callNumbers = callNumbersOf(number);
    if (!callNumbers)
        return false;
    if (callNumbers->isEmpty())
        return true;
    const bool chinese = marcType == Chinese;
    const std::optional<FieldSpec> spec = callNumberFieldOf(chinese);
    // Parsing is skipped when the spec failed; either failure has already recorded its error.
    std::optional<MarcRecord> record = spec ? parsedRecord(*stored) : std::nullopt;
    if (!record)
        return false;
    // Removing first keeps a second run from duplicating the fields.
    record->removeFields(spec->tag);
    for (const QString& callNumber : *callNumbers)
        record->addField(callNumberField(*spec, callNumber, chinese));
    return SaveMarcRecord(MarcFamily::Bibliographic,
                          {.number = number, .header = stored->header, .record = *record})
        .has_value();
}
