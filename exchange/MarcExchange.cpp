/*
 * Reads ISO 2709 MARC records out of a byte stream, checks their structure, converts their field
 * data to UTF-8 and writes records out as ISO 2709 or MARCXML. DecodeMarcRecord checks the leader
 * and directory, picks the character set from the bytes and the record's own declaration, decodes
 * each field with one FieldDecoder, reassembles the record with fresh lengths and rewrites its
 * declaration to say UTF-8. MarcFileReader cuts the stream into records by their declared lengths,
 * falling back to the next record terminator or the next place a plausible record starts when a
 * length is broken. MarcFileWriter passes ISO 2709 through after a structure check, or turns each
 * record into MARCXML with libyaz, and finish() must be called last to close the XML.
 */
#include "MarcExchange.h"

#include "EscapeText.h"
#include "Marc8.h"

#include <QIODevice>
#include <QStringDecoder>
#include <algorithm>
#include <vector>
#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/yaz-iconv.h>

namespace {

// The record terminator, field terminator and subfield delimiter of ISO 2709.
constexpr char RecordTerminator = '\x1d';
constexpr char FieldTerminator = '\x1e';
constexpr char SubfieldDelimiter = '\x1f';
constexpr qsizetype LeaderLength = 24;
constexpr qsizetype RecordLengthDigits = 5;
// The base address is also five digits, so RecordLengthDigits serves for both.
constexpr qsizetype BaseAddressAt = 12;
constexpr qsizetype CodingSchemeAt = 9;
// Leader positions 20-22 give the digits of a directory entry's length, start and implementation
// part.
constexpr qsizetype EntryMapAt = 20;
constexpr qsizetype TagLength = 3;
// The largest values five and four decimal digits can write, matching the "4500" entry map
// assemble writes.
constexpr qsizetype MaxRecordLength = 99999;
constexpr qsizetype MaxFieldLength = 9999;
constexpr qsizetype ReadChunk = qsizetype{1} << 20;
// CNMARC 100 $a: the two character sets at positions 26-29; "50" is ISO 10646 (UTF-8).
constexpr qsizetype CnmarcCharsetsAt = 26;
constexpr qsizetype CnmarcCharsetsLength = 4;
constexpr auto CnmarcUnicodeSet = "50";
constexpr auto CnmarcBasicLatinSet = "01"; // ISO 646
// Written over positions 26-29 when a CNMARC record is made UTF-8; it keeps the four-byte length.
constexpr auto CnmarcUtf8Charsets = "50  ";
// Leader position 9 of MARC 21: 'a' for UTF-8, a space for MARC-8.
constexpr char Marc21Utf8 = 'a';
constexpr char Marc21Marc8 = ' ';

struct FieldSlice {
    QByteArray tag;
    qsizetype start = 0;  // offset in the record
    qsizetype length = 0; // without the field terminator
};

struct Structure {
    std::vector<FieldSlice> fields;
    // Empty when the structure is sound; on an error, fields is empty.
    QString error;
};

// Bytes of the input as a message quotes them.
QString quoted(const QByteArray& bytes) {
    // Latin-1 turns each byte into one character before control characters are escaped.
    return LIB_EscapeControls(QString::fromLatin1(bytes));
}

// The decimal number written in `count` bytes at `at`; nothing when they are not all digits.
std::optional<qsizetype> numberAt(const QByteArray& bytes, qsizetype at, qsizetype count) {
    // Bytes past the end count as no number; example: "00123" gives 123.
    if (at + count > bytes.size())
        return std::nullopt;
    qsizetype value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9')
            return std::nullopt;
        value = value * 10 + (bytes[i] - '0');
    }
    return value;
}

// Checks run in order: size, leader numbers, declared length, final terminator, base address, then
// each directory entry; the first failure ends the check.
Structure checkStructure(const QByteArray& record) {
    Structure s;
    const qsizetype size = record.size();
    // A leader alone plus the directory's field terminator and the record terminator needs 26
    // bytes.
    if (size < LeaderLength + 2)
        return {{}, QStringLiteral("只有%1个字节，不足一条记录").arg(size)};
    const std::optional<qsizetype> declared = numberAt(record, 0, RecordLengthDigits);
    const std::optional<qsizetype> base = numberAt(record, BaseAddressAt, RecordLengthDigits);
    const std::optional<qsizetype> lengthDigits = numberAt(record, EntryMapAt, 1);
    const std::optional<qsizetype> startDigits = numberAt(record, EntryMapAt + 1, 1);
    const std::optional<qsizetype> implDigits = numberAt(record, EntryMapAt + 2, 1);
    // Entries need length and start digits, so zero for either is refused; the implementation part
    // may have zero digits.
    if (!declared || !base || !lengthDigits || !startDigits || !implDigits || *lengthDigits == 0 ||
        *startDigits == 0)
        return {{}, QStringLiteral("头标区“%1”损坏").arg(quoted(record.left(LeaderLength)))};
    if (*declared != size)
        return {
            {},
            QStringLiteral("记录长度不符：头标区记为%1个字节，记录实有%2个字节").arg(*declared).arg(size)};
    if (record.back() != RecordTerminator)
        return {{}, QStringLiteral("记录末尾没有记录结束符")};
    // Example: an entry map of "4500" gives entries of 3 + 4 + 5 + 0 = 12 bytes.
    const qsizetype entryLength = TagLength + *lengthDigits + *startDigits + *implDigits;
    // The directory must end with a field terminator right before the data and hold whole entries:
    // three 12-byte entries give a base of 24 + 36 + 1 = 61.
    if (*base <= LeaderLength || *base >= size || record[*base - 1] != FieldTerminator ||
        (*base - 1 - LeaderLength) % entryLength != 0)
        return {{}, QStringLiteral("数据基地址%1没有紧接在目次区之后").arg(*base)};
    // The index of the record terminator; every field must end before it.
    const qsizetype dataEnd = size - 1;
    for (qsizetype entry = LeaderLength; entry < *base - 1; entry += entryLength) {
        const QByteArray tag = record.mid(entry, TagLength);
        const std::optional<qsizetype> length = numberAt(record, entry + TagLength, *lengthDigits);
        const std::optional<qsizetype> start =
            numberAt(record, entry + TagLength + *lengthDigits, *startDigits);
        const QString where = QStringLiteral("字段%1（第%2个目次项）")
                                  .arg(quoted(tag))
                                  .arg((entry - LeaderLength) / entryLength + 1);
        // A length of zero is refused, since the length counts the field terminator.
        if (!length || !start || *length == 0)
            return {{}, where + QStringLiteral("：目次项损坏")};
        const qsizetype from = *base + *start;
        // The field's last byte, at from + length - 1, must lie before the record terminator.
        if (from + *length > dataEnd)
            return {{}, where + QStringLiteral("：位置超出记录范围")};
        if (record[from + *length - 1] != FieldTerminator)
            return {{}, where + QStringLiteral("：长度不符，末尾没有字段结束符")};
        // The stored length leaves out the terminator, which was checked above.
        s.fields.push_back({tag, from, *length - 1});
    }
    return s;
}

QByteArray fieldData(const QByteArray& record, const FieldSlice& field) {
    return record.mid(field.start, field.length);
}

// The content of CNMARC 100 $a, with its offset in the record; nothing without field 100 $a.
std::optional<std::pair<QByteArray, qsizetype>> cnmarcGeneralData(const QByteArray& record,
                                                                  const std::vector<FieldSlice>& fields) {
    for (const FieldSlice& field : fields) {
        // Only the first field 100 is read: if it lacks $a, nothing is returned even when a later
        // 100 has one.
        if (field.tag != "100")
            continue;
        const QByteArray data = fieldData(record, field);
        const qsizetype code = data.indexOf(QByteArray(1, SubfieldDelimiter) + 'a');
        if (code < 0)
            return std::nullopt;
        const qsizetype from = code + 2;
        const qsizetype next = data.indexOf(SubfieldDelimiter, from);
        // A next of -1 makes mid take the rest of the field; the offset is in the record, for
        // declareUtf8 to write at.
        return std::pair{data.mid(from, next < 0 ? -1 : next - from), field.start + from};
    }
    return std::nullopt;
}

// What a record says of its character set, and where.
struct Declaration {
    std::optional<MarcEncoding> encoding; // nothing when it names a set this program does not read
    QString where;                        // the declaration as it stands; empty when there is none
    bool basicLatinOnly = false;          // no character beyond ASCII is declared
};

// Without 100 $a, with one too short, or with blanks at 26-29, the record has no declaration and
// is read as UTF-8.
Declaration cnmarcDeclaration(const QByteArray& record, const std::vector<FieldSlice>& fields) {
    const auto general = cnmarcGeneralData(record, fields);
    if (!general || general->first.size() < CnmarcCharsetsAt + CnmarcCharsetsLength)
        return {MarcEncoding::Utf8, {}};
    const QByteArray sets = general->first.mid(CnmarcCharsetsAt, CnmarcCharsetsLength);
    if (sets.trimmed().isEmpty())
        return {MarcEncoding::Utf8, {}};
    const QString where = QStringLiteral("字段100 $a第26-29位“%1”").arg(quoted(sets));
    const QByteArray g0 = sets.left(2);
    const QByteArray g1 = sets.mid(2);
    // Either set being ISO 10646 makes the whole record UTF-8.
    if (g0 == CnmarcUnicodeSet || g1 == CnmarcUnicodeSet)
        return {MarcEncoding::Utf8, where};
    const auto basicLatinOrNone = [](const QByteArray& set) {
        return set == CnmarcBasicLatinSet || set.trimmed().isEmpty();
    };
    // ASCII alone is valid UTF-8, so basic Latin is read as UTF-8 and marked, for chooseEncoding
    // to refuse higher bytes.
    if (basicLatinOrNone(g0) && basicLatinOrNone(g1))
        return {MarcEncoding::Utf8, where, true};
    // Any other set code is read as GBK.
    return {MarcEncoding::Gbk, where};
}

Declaration declaration(const QByteArray& record, const std::vector<FieldSlice>& fields, MarcKind kind) {
    // Every kind other than USMARC is read as CNMARC.
    if (kind != MarcKind::USMARC)
        return cnmarcDeclaration(record, fields);
    const char scheme = record[CodingSchemeAt];
    const QString where = QStringLiteral("头标区第9位“%1”").arg(quoted(record.mid(CodingSchemeAt, 1)));
    // Only 'a' and a space are known; another byte yields no encoding but a where, which the
    // refusal quotes.
    switch (scheme) {
    case Marc21Utf8:
        return {MarcEncoding::Utf8, where};
    case Marc21Marc8:
        return {MarcEncoding::Marc8, where};
    default:
        return {std::nullopt, where};
    }
}

class YazConverter {
public:
    // m_cd stays null when libyaz cannot open the conversion; convert then fails for every field.
    explicit YazConverter(const char* from) : m_cd(yaz_iconv_open("UTF-8", from)) {}
    ~YazConverter() {
        if (m_cd)
            yaz_iconv_close(m_cd);
    }
    YazConverter(const YazConverter&) = delete;
    YazConverter& operator=(const YazConverter&) = delete;

    // The bytes in UTF-8; nothing when a sequence is not valid in the source set.
    std::optional<QByteArray> convert(const QByteArray& in) {
        if (!m_cd)
            return std::nullopt;
        // UTF-8 needs at most four bytes per source byte.
        QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
        // yaz_iconv takes a non-const input pointer but only advances it.
        char* inPtr = const_cast<char*>(in.constData());
        size_t inLeft = static_cast<size_t>(in.size());
        char* outPtr = out.data();
        size_t outLeft = static_cast<size_t>(out.size());
        // The second call, with no input, flushes any output the converter still holds.
        const bool converted =
            yaz_iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
            yaz_iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
        // The converter's state must not reach the next field.
        yaz_iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // Input left over means a sequence was cut or not converted.
        if (!converted || inLeft != 0)
            return std::nullopt;
        out.truncate(outPtr - out.data());
        return out;
    }

private:
    yaz_iconv_t m_cd;
};

// Decodes the fields of one record; made once per record, since opening a converter costs more
// than converting a field.
class FieldDecoder {
public:
    // Only GBK opens a converter, and decode dereferences it only for GBK.
    explicit FieldDecoder(MarcEncoding encoding) : m_encoding(encoding) {
        if (encoding == MarcEncoding::Gbk)
            m_converter.emplace("GBK");
    }

    std::optional<QByteArray> decode(const QByteArray& data) {
        // Reset so where() reports a position only when this field's MARC-8 decoding set one.
        m_badAt = -1;
        switch (m_encoding) {
        case MarcEncoding::Utf8: {
            // The bytes come back unchanged once checked; Stateless makes an incomplete sequence
            // at the field's end an error instead of waiting for more.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = utf8(data);
            return utf8.hasError() ? std::nullopt : std::optional<QByteArray>(data);
        }
        case MarcEncoding::Gbk:
            return m_converter->convert(data);
        case MarcEncoding::Marc8:
            return m_marc8.decode(data, &m_badAt);
        }
        return std::nullopt;
    }
    // Where the field just refused goes wrong, for the reason; empty when that is not known.
    QString where(const QByteArray& data) const {
        if (m_badAt < 0)
            return {};
        // Example: m_badAt 4 on a byte 0xE8 gives "（字段第5个字节，0xe8）".
        return QStringLiteral("（字段第%1个字节，0x%2）")
            .arg(m_badAt + 1)
            .arg(static_cast<unsigned char>(data[m_badAt]), 2, 16, QLatin1Char('0'));
    }

private:
    MarcEncoding m_encoding;
    std::optional<YazConverter> m_converter; // GBK
    // Kept for every field of the record, so characters already looked up are reused.
    Marc8Decoder m_marc8;
    qsizetype m_badAt = -1;
};

QString encodingName(MarcEncoding encoding) {
    switch (encoding) {
    case MarcEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case MarcEncoding::Gbk:
        return QStringLiteral("GBK");
    case MarcEncoding::Marc8:
        return QStringLiteral("MARC-8");
    }
    return {};
}

bool beyondAscii(const QByteArray& bytes) {
    return std::any_of(bytes.cbegin(), bytes.cend(), [](char byte) { return (byte & '\x80') != 0; });
}

// The whole record is checked at once; its leader and directory are ASCII.
bool validUtf8(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return !utf8.hasError();
}

QString declaredSetName(const Declaration& declared) {
    if (declared.basicLatinOnly)
        return QStringLiteral("声明为基本拉丁字符集");
    if (!declared.encoding)
        return QStringLiteral("不是本程序能读的字符集");
    return QStringLiteral("声明为") + encodingName(*declared.encoding);
}

// The set a record's fields are read in, or why the record is refused.
struct EncodingChoice {
    std::optional<MarcEncoding> encoding;
    QString error;
    QString note;
};

// Bytes above 0x7F that are valid UTF-8 are UTF-8, whatever the record declares; where they are
// not, the declaration holds, and a declaration of basic Latin alone refuses them.
EncodingChoice chooseEncoding(const QByteArray& record, const Declaration& declared) {
    const bool beyond = beyondAscii(record);
    if (beyond && validUtf8(record)) {
        // It agrees when there is no declaration or one of full UTF-8; otherwise the note says the
        // bytes won: a MARC 21 leader/09 space with UTF-8 bytes notes "声明为MARC-8，但字节是UTF-8编码".
        const bool agrees =
            declared.where.isEmpty() || (declared.encoding == MarcEncoding::Utf8 && !declared.basicLatinOnly);
        return {MarcEncoding::Utf8,
                {},
                agrees ? QString()
                       : declared.where + declaredSetName(declared) +
                             QStringLiteral("，但字节是UTF-8编码：按UTF-8读入")};
    }
    // Bytes above 0x7F that are not UTF-8 cannot be basic Latin, so the record is refused.
    if (beyond && declared.basicLatinOnly)
        return {std::nullopt,
                declared.where +
                    QStringLiteral("声明为基本拉丁字符集，但记录含有0x7F以上且不是UTF-8编码的字节"),
                {}};
    // A set this program does not read is refused even when the record is ASCII alone.
    if (!declared.encoding)
        return {std::nullopt, declared.where + declaredSetName(declared), {}};
    return {declared.encoding, {}, {}};
}

// Example: digits(61, 5) gives "00061"; a longer number is not cut, so callers check the limits
// first.
QByteArray digits(qsizetype value, int width) {
    return QByteArray::number(value).rightJustified(width, '0');
}

struct OutputField {
    QByteArray tag;
    QByteArray data;
};

DecodedMarc refusal(QString reason) {
    DecodedMarc refused;
    refused.error = std::move(reason);
    return refused;
}

// The record in ISO 2709 with its lengths, base address and entry map computed; an error when a
// field or the record outgrows what the directory can express.
DecodedMarc assemble(QByteArray leader, const std::vector<OutputField>& fields) {
    // Entries of 3 + 4 + 5 bytes, matching the "4500" written into the leader below.
    constexpr int EntryLengthDigits = 4;
    constexpr int EntryStartDigits = 5;
    QByteArray directory;
    QByteArray data;
    for (const OutputField& field : fields) {
        // The length counts the field terminator appended below.
        const qsizetype length = field.data.size() + 1;
        if (length > MaxFieldLength)
            return refusal(QStringLiteral("字段%1按UTF-8编码有%2个字节，超出目次项能记的长度")
                               .arg(quoted(field.tag))
                               .arg(length));
        // The start is the data written so far, so fields lie in the order given.
        directory += field.tag + digits(length, EntryLengthDigits) + digits(data.size(), EntryStartDigits);
        data += field.data + FieldTerminator;
    }
    directory += FieldTerminator;
    const qsizetype base = LeaderLength + directory.size();
    // The base covers leader and directory with its terminator; one more byte holds the record
    // terminator. Example: one 10-byte field gives length 11, base 24 + 13 = 37 and total 49.
    const qsizetype total = base + data.size() + 1;
    if (total > MaxRecordLength)
        return refusal(QStringLiteral("记录按UTF-8编码有%1个字节，超出ISO 2709能容纳的长度").arg(total));
    // The input's leader keeps its other positions; leader/09 is rewritten afterwards by
    // declareUtf8.
    leader.replace(0, RecordLengthDigits, digits(total, RecordLengthDigits));
    leader.replace(BaseAddressAt, RecordLengthDigits, digits(base, RecordLengthDigits));
    leader.replace(EntryMapAt, 4, QByteArrayLiteral("4500"));
    DecodedMarc assembled;
    assembled.record = leader + directory + data + RecordTerminator;
    return assembled;
}

// Makes the record say that it is in UTF-8; false when the place of the declaration holds other
// characters than codes, which writing over would cut.
bool declareUtf8(QByteArray& record, MarcKind kind) {
    if (kind == MarcKind::USMARC) {
        record[CodingSchemeAt] = Marc21Utf8;
        return true;
    }
    // The rebuilt record is parsed again because assemble has moved every field.
    const Structure s = checkStructure(record);
    const auto general = cnmarcGeneralData(record, s.fields);
    if (!general || general->first.size() < CnmarcCharsetsAt + CnmarcCharsetsLength)
        return true;
    const QByteArray sets = general->first.mid(CnmarcCharsetsAt, CnmarcCharsetsLength);
    if (std::any_of(sets.begin(), sets.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return false;
    // The offset of 100 $a in the record plus 26; the same length replaces the same length, so the
    // lengths stay valid.
    record.replace(general->second + CnmarcCharsetsAt, CnmarcCharsetsLength, CnmarcUtf8Charsets);
    return true;
}

} // namespace

std::optional<MarcEncoding> MarcEncodingFromName(QStringView name) {
    // Lower-cased first, so case does not matter.
    const QString lower = name.toString().toLower();
    if (lower == QLatin1String("utf-8"))
        return MarcEncoding::Utf8;
    if (lower == QLatin1String("gbk"))
        return MarcEncoding::Gbk;
    if (lower == QLatin1String("marc-8"))
        return MarcEncoding::Marc8;
    return std::nullopt;
}

std::optional<MarcFileFormat> MarcFileFormatFromName(QStringView name) {
    if (name.compare(QLatin1String("iso2709"), Qt::CaseInsensitive) == 0)
        return MarcFileFormat::Iso2709;
    if (name.compare(QLatin1String("marcxml"), Qt::CaseInsensitive) == 0)
        return MarcFileFormat::MarcXml;
    return std::nullopt;
}

std::optional<MarcEncoding> DeclaredMarcEncoding(const QByteArray& record, MarcKind kind) {
    // When the structure check fails the field list is empty, and a CNMARC record then counts as
    // UTF-8.
    return declaration(record, checkStructure(record).fields, kind).encoding;
}

DecodedMarc DecodeMarcRecord(const QByteArray& bytes, MarcKind kind, std::optional<MarcEncoding> encoding) {
    const Structure s = checkStructure(bytes);
    if (!s.error.isEmpty())
        return refusal(s.error);
    EncodingChoice choice{encoding, {}, {}};
    // A given encoding skips the choice, so it holds whatever the record declares and no note is
    // made.
    if (!encoding)
        choice = chooseEncoding(bytes, declaration(bytes, s.fields, kind));
    if (!choice.encoding)
        return refusal(choice.error);
    FieldDecoder decoder(*choice.encoding);
    std::vector<OutputField> fields;
    fields.reserve(s.fields.size());
    for (const FieldSlice& field : s.fields) {
        const QByteArray raw = fieldData(bytes, field);
        // The first field that fails refuses the whole record, naming its tag and, for MARC-8, the
        // byte.
        std::optional<QByteArray> data = decoder.decode(raw);
        if (!data)
            return refusal(QStringLiteral("字段%1含有不是有效%2编码的字节")
                               .arg(quoted(field.tag), encodingName(*choice.encoding)) +
                           decoder.where(raw));
        fields.push_back({field.tag, std::move(*data)});
    }
    DecodedMarc decoded = assemble(bytes.left(LeaderLength), fields);
    // declareUtf8 runs only on an assembled record; its refusal replaces the record.
    if (decoded.ok() && !declareUtf8(decoded.record, kind))
        return refusal(QStringLiteral("字段100 $a第26-29位不是字符集代码"));
    if (decoded.ok())
        decoded.note = choice.note;
    return decoded;
}

MarcFileReader::MarcFileReader(QIODevice& file) : m_file(file) {}

// Reads chunks until at least wanted bytes follow m_position, first dropping the consumed bytes
// and adding them to m_bufferOffset; false when the file ends first, with what was read still
// buffered.
bool MarcFileReader::fill(qsizetype wanted) {
    while (m_buffer.size() - m_position < wanted) {
        if (m_ended)
            return false;
        const QByteArray chunk = m_file.read(ReadChunk);
        if (chunk.isEmpty()) {
            // Once set, later calls return false without asking the device again.
            m_ended = true; // the search for a record's end asks past the end again and again
            return false;
        }
        m_buffer.remove(0, m_position);
        m_bufferOffset += m_position;
        m_position = 0;
        m_buffer += chunk;
    }
    return true;
}

// No bounds check: callers fill up to from first.
char MarcFileReader::byteAt(qsizetype from) const {
    return m_buffer[m_position + from];
}

// The first fill's result is not needed, since numberAt refuses digits past the buffer; the length
// holds only when nonzero, all there and ending in a record terminator.
std::optional<qsizetype> MarcFileReader::terminatedLength(qsizetype from) {
    fill(from + RecordLengthDigits);
    const std::optional<qsizetype> declared = numberAt(m_buffer, m_position + from, RecordLengthDigits);
    if (!declared || *declared == 0 || !fill(from + *declared) ||
        byteAt(from + *declared - 1) != RecordTerminator)
        return std::nullopt;
    return declared;
}

bool MarcFileReader::recordStartsAt(qsizetype from) {
    // A cheap digit test comes first, since this runs at nearly every byte of a record.
    const char first = byteAt(from);
    if (first < '0' || first > '9')
        return false;
    const std::optional<qsizetype> length = terminatedLength(from);
    if (!length)
        return false;
    const qsizetype leader = m_position + from;
    const std::optional<qsizetype> base = numberAt(m_buffer, leader + BaseAddressAt, RecordLengthDigits);
    // Besides a terminated length, a start needs a base address inside the record after a field
    // terminator and three entry-map digits.
    return base && *base > LeaderLength && *base < *length && byteAt(from + *base - 1) == FieldTerminator &&
           numberAt(m_buffer, leader + EntryMapAt, 3);
}

qsizetype MarcFileReader::recordLength() {
    const std::optional<qsizetype> declared = terminatedLength(0);
    // With no usable length, up to the longest possible record is read ahead to search in.
    if (!declared)
        fill(MaxRecordLength);
    const qsizetype limit = declared ? *declared : std::min(m_buffer.size() - m_position, MaxRecordLength);
    // Even a declared length is searched for an earlier record start, so a wrong length that meets
    // a terminator does not swallow the next record. Without one, a terminator at index 99 ends
    // the record at length 100.
    for (qsizetype length = 1; length < limit; ++length) {
        if ((!declared && byteAt(length - 1) == RecordTerminator) || recordStartsAt(length))
            return length;
    }
    // When nothing ends it earlier, the record is the declared length or all bytes searched.
    return limit;
}

std::optional<RawMarcRecord> MarcFileReader::next() {
    for (;;) {
        // Line breaks between records are skipped; nothing is returned at the end of the file.
        if (!fill(1))
            return std::nullopt;
        const char c = m_buffer[m_position];
        if (c != '\r' && c != '\n')
            break;
        ++m_position;
    }
    const qsizetype length = recordLength();
    // The offset is the record's place in the file; the bytes may still be broken, for
    // DecodeMarcRecord to refuse.
    RawMarcRecord record{m_bufferOffset + m_position, m_buffer.mid(m_position, length)};
    m_position += length;
    return record;
}

struct MarcFileWriter::Yaz {
    yaz_marc_t marc = yaz_marc_create();
    WRBUF buffer = wrbuf_alloc();
    // True once a record's MARCXML has been written, which opens the collection.
    bool started = false;
    ~Yaz() {
        wrbuf_destroy(buffer);
        yaz_marc_destroy(marc);
    }
};

MarcFileWriter::MarcFileWriter(QIODevice& file, MarcFileFormat format)
    : m_file(file), m_format(format), m_yaz(std::make_unique<Yaz>()) {
    // MARCXML with collection mode, so the records form one collection, closed by the trailer
    // finish writes.
    yaz_marc_xml(m_yaz->marc, YAZ_MARC_MARCXML);
    yaz_marc_enable_collection(m_yaz->marc);
}

MarcFileWriter::~MarcFileWriter() = default;

bool MarcFileWriter::write(const QByteArray& record, QString* error) {
    // Both formats are checked first, so a broken record is never written.
    const Structure s = checkStructure(record);
    if (!s.error.isEmpty()) {
        if (error)
            *error = s.error;
        return false;
    }
    if (m_format == MarcFileFormat::Iso2709)
        return put(record.constData(), record.size(), error);
    wrbuf_rewind(m_yaz->buffer);
    if (yaz_marc_read_iso2709(m_yaz->marc, record.constData(), static_cast<int>(record.size())) <= 0 ||
        yaz_marc_write_mode(m_yaz->marc, m_yaz->buffer) != 0) {
        if (error)
            *error = QStringLiteral("记录无法写成MARCXML");
        return false;
    }
    // Set only after a successful conversion, so a failed first record still leaves finish writing
    // an empty collection.
    m_yaz->started = true;
    return put(wrbuf_buf(m_yaz->buffer), static_cast<qint64>(wrbuf_len(m_yaz->buffer)), error);
}

// A short write (a disk filling up) is followed by another, which fails with the system's reason.
bool MarcFileWriter::put(const char* bytes, qint64 length, QString* error) {
    while (length > 0) {
        // A partial write continues from the byte where it stopped.
        const qint64 written = m_file.write(bytes, length);
        if (written <= 0) {
            if (error)
                *error = m_file.errorString();
            return false;
        }
        bytes += written;
        length -= written;
    }
    return true;
}

bool MarcFileWriter::finish() {
    // ISO 2709 has nothing to close.
    if (m_format == MarcFileFormat::Iso2709)
        return true;
    if (!m_yaz->started) {
        // Without any record, no collection was opened, so an empty one is written whole.
        const QByteArray empty =
            QByteArrayLiteral("<collection xmlns=\"http://www.loc.gov/MARC21/slim\"/>\n");
        return put(empty.constData(), empty.size(), nullptr);
    }
    wrbuf_rewind(m_yaz->buffer);
    yaz_marc_write_trailer(m_yaz->marc, m_yaz->buffer);
    // Errors of the trailer write are not reported, only the false return.
    return put(wrbuf_buf(m_yaz->buffer), static_cast<qint64>(wrbuf_len(m_yaz->buffer)), nullptr);
}
