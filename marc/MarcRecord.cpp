/*
 * Reads and writes MARC records in ISO 2709 form. fromIso2709 checks the leader, the directory and
 * every field's bounds and terminator before decoding the field data as UTF-8. toIso2709 lays the
 * fields back out, recomputing the directory, the leader's length and base address, and its fixed
 * counts. MarcField holds a field as its tag plus one string of indicators and delimited
 * subfields, which its accessors read. A parsed record keeps its directory's field order, while
 * addField inserts by tag; problemWriting reports the same limits that make toIso2709 return an
 * empty array.
 */
#include "MarcRecord.h"

#include "EscapeText.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace {

constexpr qsizetype LeaderLength = 24;
constexpr qsizetype EntryLength = 12;
constexpr qsizetype TagLength = 3;
constexpr qsizetype FieldLengthDigits = 4;
constexpr qsizetype FieldStartDigits = 5;
constexpr qsizetype RecordLengthDigits = 5;
// Leader positions 12 to 16 hold the base address, written with RecordLengthDigits digits.
constexpr qsizetype BaseAddressPosition = 12;
constexpr qsizetype IndicatorCount = 2;
constexpr qsizetype MaxFieldLength = 9999;
constexpr int MaxNumericTag = 999;
// Indicator count, subfield code count; then the entry map: length digits, start digits, two unused.
constexpr char IndicatorAndCodeCounts[] = "22";
constexpr char EntryMap[] = "4500";

// Callers must keep from + count inside bytes. Any byte that is not an ASCII digit refuses the
// whole number.
std::optional<qsizetype> readDigits(QByteArrayView bytes, qsizetype from, qsizetype count) {
    qsizetype value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char c = bytes[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// digits(42, 4) gives "0042"; a value longer than width is not cut.
QByteArray digits(qsizetype value, qsizetype width) {
    return QByteArray::number(value).rightJustified(width, '0');
}

// Numeric tags share one string each: a record's tags cost no allocation.
QString tagText(QByteArrayView bytes) {
    static const std::array<QString, MaxNumericTag + 1> numeric = [] {
        std::array<QString, MaxNumericTag + 1> tags;
        for (int i = 0; i <= MaxNumericTag; ++i)
            tags[static_cast<size_t>(i)] = QString::number(i).rightJustified(TagLength, QLatin1Char('0'));
        return tags;
    }();
    // Three digits read at most 999, so every numeric tag has a slot; a tag with any other byte is
    // built from its Latin-1 bytes.
    const auto n = readDigits(bytes, 0, TagLength);
    return n ? numeric[static_cast<size_t>(*n)] : QString::fromLatin1(bytes);
}

// Data of four ASCII characters and one CJK character takes 4 + 3 + 1 = 8 written bytes.
qsizetype writtenLength(const MarcField& field) {
    return field.data().toUtf8().size() + 1; // with its terminator
}

std::optional<MarcRecord> refuse(QString* error, const QString& reason) {
    if (error != nullptr)
        *error = reason;
    return std::nullopt;
}

} // namespace

MarcField MarcField::withSubfields(const QString& tag, QChar ind1, QChar ind2,
                                   const std::vector<std::pair<QChar, QString>>& subfields) {
    // The indicators come first, then each subfield as delimiter, code and value: tag "245" with
    // indicators '1' and '0' and the subfield (a, "Title") gives the data "10", a delimiter, then
    // "aTitle".
    QString data;
    data += ind1;
    data += ind2;
    for (const auto& [code, value] : subfields) {
        data += QChar(marcchar::SubfieldDelimiter);
        data += code;
        data += value;
    }
    return {tag, data};
}

bool MarcField::isControl() const {
    // Any three-character tag that starts with "00" counts, whether numeric or not.
    return m_tag.size() == TagLength && m_tag.startsWith(QLatin1String("00"));
}

QChar MarcField::indicator(int which) const {
    const qsizetype at = which - 1;
    // which is 1 or 2. A blank comes back for a control field, for any other number, for data too
    // short, or for a delimiter where the indicator would be.
    if (isControl() || at < 0 || at >= IndicatorCount || at >= m_data.size() ||
        m_data[at] == QChar(marcchar::SubfieldDelimiter))
        return QLatin1Char(' ');
    return m_data[at];
}

std::vector<MarcSubfield> MarcField::subfields() const {
    std::vector<MarcSubfield> out;
    forEachSubfield([&](const MarcSubfield& s) { out.push_back(s); });
    return out;
}

QStringView MarcField::subfield(QChar code) const {
    // Only the first subfield with the code counts; when there is none, the result is a null view.
    QStringView found;
    bool seen = false;
    forEachSubfield([&](const MarcSubfield& s) {
        if (!seen && s.code == code) {
            found = s.value;
            seen = true;
        }
    });
    return found;
}

int MarcTagNumber(QStringView text) {
    // Only the first three characters are read: "0451" gives 45 and "24a" gives -1. tagNumber
    // requires exactly three characters.
    if (text.size() < TagLength)
        return -1;
    int n = 0;
    for (const QChar c : text.first(TagLength)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

int MarcField::tagNumber() const {
    return m_tag.size() == TagLength ? MarcTagNumber(m_tag) : -1;
}

MarcRecord::MarcRecord() : m_leader(LeaderLength, QLatin1Char(' ')) {}

void MarcRecord::setLeader(const QString& leader) {
    // Cut or padded with blanks to 24 characters, which keeps the fixed positions that toIso2709
    // rewrites in range.
    m_leader = leader.left(LeaderLength).leftJustified(LeaderLength, QLatin1Char(' '));
}

std::optional<MarcRecord> MarcRecord::fromIso2709(QByteArrayView bytes, QString* error) {
    const qsizetype size = bytes.size();
    if (size <= LeaderLength)
        return refuse(error, QStringLiteral("头标区损坏：记录只有%1个字节").arg(size));
    const auto recordLength = readDigits(bytes, 0, RecordLengthDigits);
    if (!recordLength)
        return refuse(error, QStringLiteral("头标区损坏：第1-5位不是记录长度"));
    const auto base = readDigits(bytes, BaseAddressPosition, RecordLengthDigits);
    if (!base)
        return refuse(error, QStringLiteral("头标区损坏：第13-17位不是数据基地址"));
    // The stated length must match the byte count exactly, so bytes trailing after the record are
    // refused too.
    if (*recordLength != size)
        return refuse(error, QStringLiteral("记录长度不符：头标区记为%1个字节，记录实有%2个字节")
                                 .arg(*recordLength)
                                 .arg(size));
    if (bytes[size - 1] != char(marcchar::RecordTerminator))
        return refuse(error, QStringLiteral("记录末尾没有记录结束符"));
    // The base must leave room for the leader before it and for data after it, and the byte just
    // before it must end the directory.
    if (*base <= LeaderLength || *base >= size)
        return refuse(error, QStringLiteral("数据基地址%1超出记录范围").arg(*base));
    if (bytes[*base - 1] != char(marcchar::FieldTerminator))
        return refuse(error, QStringLiteral("目次区没有在数据基地址%1处结束").arg(*base));
    // The directory lies between the leader and that terminator: base 61 gives 36 bytes, which is
    // three entries.
    const qsizetype directoryLength = *base - 1 - LeaderLength;
    if (directoryLength % EntryLength != 0)
        return refuse(error,
                      QStringLiteral("目次区长度%1不是%2的整数倍").arg(directoryLength).arg(EntryLength));

    MarcRecord record;
    record.m_leader = QString::fromLatin1(bytes.first(LeaderLength));
    record.m_fields.reserve(static_cast<size_t>(directoryLength / EntryLength));
    const qsizetype dataEnd = size - 1;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    for (qsizetype entry = LeaderLength; entry < *base - 1; entry += EntryLength) {
        const QString tag = tagText(bytes.sliced(entry, TagLength));
        const auto length = readDigits(bytes, entry + TagLength, FieldLengthDigits);
        const auto start = readDigits(bytes, entry + TagLength + FieldLengthDigits, FieldStartDigits);
        if (!length || !start)
            return refuse(error, QStringLiteral("字段%1的目次项损坏").arg(LIB_EscapeControls(tag)));
        // Starts are relative to the base. The length includes the field terminator, and the field
        // must end before the record terminator at dataEnd.
        const qsizetype from = *base + *start;
        if (*length < 1 || from + *length > dataEnd)
            return refuse(error, QStringLiteral("字段%1的位置超出记录范围").arg(LIB_EscapeControls(tag)));
        if (bytes[from + *length - 1] != char(marcchar::FieldTerminator))
            return refuse(error,
                          QStringLiteral("字段%1长度不符：末尾没有字段结束符").arg(LIB_EscapeControls(tag)));
        // The terminator is left out of the field data. The leader is read as Latin-1, but field
        // data must be valid UTF-8 or the whole record is refused.
        QString data = utf8.decode(bytes.sliced(from, *length - 1));
        if (utf8.hasError())
            return refuse(error,
                          QStringLiteral("字段%1含有不是UTF-8编码的字节").arg(LIB_EscapeControls(tag)));
        record.m_fields.emplace_back(tag, std::move(data));
    }
    return record;
}

std::optional<MarcRecord> MarcRecord::fromText(const QString& text, QString* error) {
    // The lengths in the leader and directory are then UTF-8 byte counts of the text, not counts
    // of its characters.
    return fromIso2709(text.toUtf8(), error);
}

qsizetype MarcRecord::iso2709Length() const {
    // One field of 9 written bytes gives 24 + 2 + 12 + 9 = 47.
    qsizetype total = LeaderLength + 1 + 1; // the directory's and the record's terminators
    for (const MarcField& f : m_fields)
        total += EntryLength + writtenLength(f);
    return total;
}

std::optional<QString> MarcRecord::problemWriting() const {
    for (const MarcField& f : m_fields) {
        if (f.tag().size() != TagLength)
            return QStringLiteral("字段标识“%1”不是三个字符").arg(LIB_EscapeControls(f.tag()));
        const qsizetype length = writtenLength(f);
        if (length > MaxFieldLength)
            return QStringLiteral("字段%1有%2个字节，超过上限%3")
                .arg(f.tag())
                .arg(length)
                .arg(MaxFieldLength);
    }
    // This is the same total that toIso2709 compares against MarcMaxRecordLength.
    if (const qsizetype total = iso2709Length(); total > MarcMaxRecordLength)
        return QStringLiteral("记录有%1个字节，超过上限%2").arg(total).arg(MarcMaxRecordLength);
    return std::nullopt;
}

QByteArray MarcRecord::toIso2709() const {
    QByteArray directory;
    QByteArray data;
    directory.reserve(static_cast<qsizetype>(m_fields.size()) * EntryLength + 1);
    for (const MarcField& f : m_fields) {
        // start is the field's offset from the base address, which is the value its directory
        // entry records.
        const qsizetype start = data.size();
        data += f.data().toUtf8();
        data += char(marcchar::FieldTerminator);
        // Failures give an empty array with no reason; problemWriting gives the reason.
        if (f.tag().size() != TagLength || data.size() - start > MaxFieldLength)
            return {};
        directory += f.tag().toLatin1();
        directory += digits(data.size() - start, FieldLengthDigits);
        directory += digits(start, FieldStartDigits);
    }
    directory += char(marcchar::FieldTerminator);
    data += char(marcchar::RecordTerminator);

    const qsizetype base = LeaderLength + directory.size();
    if (base + data.size() > MarcMaxRecordLength)
        return {};
    QByteArray leader = m_leader.toLatin1();
    // Only leader positions 0-4, 10-11, 12-16 and 20-23 are rewritten; the rest keep m_leader. One
    // field of 9 written bytes gives a base of 37 and a record length of 47.
    leader.replace(0, RecordLengthDigits, digits(base + data.size(), RecordLengthDigits));
    leader.replace(10, 2, IndicatorAndCodeCounts);
    leader.replace(BaseAddressPosition, RecordLengthDigits, digits(base, RecordLengthDigits));
    leader.replace(20, 4, EntryMap);
    return leader + directory + data;
}

const MarcField* MarcRecord::field(QStringView tag) const {
    // Returns the first field with the tag, or nullptr. The pointer becomes invalid after any
    // later change to the field list.
    const auto it =
        std::find_if(m_fields.begin(), m_fields.end(), [&](const MarcField& f) { return f.tag() == tag; });
    return it == m_fields.end() ? nullptr : &*it;
}

void MarcRecord::addField(MarcField field) {
    auto at = m_fields.end();
    // Walks back only past fields with greater tags, so a new field goes after any field with the
    // same tag. Adding 500 to 001, 245, 650 puts it before 650. Tags compare as strings.
    while (at != m_fields.begin() && std::prev(at)->tag() > field.tag())
        --at;
    m_fields.insert(at, std::move(field));
}

void MarcRecord::replaceField(MarcField field) {
    // Only the first field with the tag is replaced; later repeats of the tag stay.
    for (MarcField& existing : m_fields) {
        if (existing.tag() == field.tag()) {
            existing = std::move(field);
            return;
        }
    }
    addField(std::move(field));
}

qsizetype MarcRecord::removeFields(QStringView tag) {
    // Returns the number of fields removed.
    return std::erase_if(m_fields, [&](const MarcField& f) { return f.tag() == tag; });
}
