#include "Marc8.h"

#include <QString>
#include <algorithm>
#include <array>
#include <yaz/yaz-iconv.h>

namespace {

constexpr char SubfieldDelimiter = '\x1f';
constexpr char Escape = '\x1b';
constexpr char Space = ' ';
constexpr qsizetype MultibyteWidth = 3;
// The sets every field starts with, written after a character looked up so that its output ends
// with a space: a letter comes out before the space, a combining mark after it.
constexpr QByteArrayView DefaultSetsThenSpace("\x1b(B\x1b)E ");
// Non-sort begin and end, joiner and non-joiner: C1 controls, the same whatever G1 holds.
constexpr std::array<unsigned char, 4> C1Controls = {0x88, 0x89, 0x8d, 0x8e};
// ANSEL's ligature and double tilde, each written as a first half before the first letter and a
// second half before the second one.
constexpr char AnselFinal = 'E';
constexpr std::array<std::pair<unsigned char, char32_t>, 4> AnselHalves = {
    {{0xeb, 0xfe20}, {0xec, 0xfe21}, {0xfa, 0xfe22}, {0xfb, 0xfe23}}};
constexpr unsigned char G1Bit = 0x80;
// A numeric character reference: "&#x", one to six hexadecimal digits, ";".
constexpr QByteArrayView ReferenceStart("&#x");
constexpr qsizetype MaxReferenceDigits = 6;
constexpr int Hexadecimal = 16;
constexpr char32_t LastCodePoint = 0x10ffff;

bool isGraphic(unsigned char byte, bool g1) {
    return g1 ? byte >= 0xa1 && byte <= 0xfe : byte >= 0x21 && byte <= 0x7e;
}

bool isC1Control(unsigned char byte) {
    return std::find(C1Controls.begin(), C1Controls.end(), byte) != C1Controls.end();
}

bool isSubfieldCode(char byte) {
    return byte >= Space && byte <= '~';
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The character of a reference at `at` and the reference's length; nothing when what stands there
// is not a reference to a character that may stand in a field (a control would be read as a
// delimiter or a terminator).
std::optional<std::pair<char32_t, qsizetype>> referenceAt(const QByteArray& text, qsizetype at) {
    qsizetype end = at + ReferenceStart.size();
    while (end < text.size() && end - at - ReferenceStart.size() < MaxReferenceDigits &&
           isHexDigit(text[end]))
        ++end;
    const qsizetype digits = end - at - ReferenceStart.size();
    if (digits == 0 || end >= text.size() || text[end] != ';')
        return std::nullopt;
    bool ok = false;
    const auto code =
        static_cast<char32_t>(text.mid(at + ReferenceStart.size(), digits).toUInt(&ok, Hexadecimal));
    if (!ok || code > LastCodePoint || QChar::isSurrogate(code) ||
        QChar::category(code) == QChar::Other_Control)
        return std::nullopt;
    return std::pair{code, end + 1 - at};
}

QByteArray withReferencesDecoded(const QByteArray& text) {
    qsizetype at = text.indexOf(ReferenceStart);
    if (at < 0)
        return text;
    QByteArray out;
    qsizetype from = 0;
    while (at >= 0) {
        if (const auto reference = referenceAt(text, at)) {
            out += text.mid(from, at - from);
            out += QString::fromUcs4(&reference->first, 1).toUtf8();
            from = at + reference->second;
            at = text.indexOf(ReferenceStart, from);
        } else {
            at = text.indexOf(ReferenceStart, at + 1);
        }
    }
    return out + text.mid(from);
}

} // namespace

struct Marc8Decoder::Sets {
    QByteArray g0 = QByteArrayLiteral("\x1b(B");
    QByteArray g1 = QByteArrayLiteral("\x1b)E");
    qsizetype g0Width = 1;
    qsizetype g1Width = 1;
};

// libyaz's MARC-8 to UTF-8 converter, asked one character at a time.
struct Marc8Decoder::Converter {
    yaz_iconv_t cd = yaz_iconv_open("UTF-8", "MARC8");
    ~Converter() {
        if (cd != nullptr)
            yaz_iconv_close(cd);
    }
    Converter() = default;
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The bytes in UTF-8; nothing when the converter refuses them. It skips bytes it does not know.
    std::optional<QByteArray> convert(QByteArrayView in) {
        if (cd == nullptr)
            return std::nullopt;
        // A MARC-8 byte never gives more than a four-byte character and a combining mark.
        QByteArray out(in.size() * 8, Qt::Uninitialized);
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = static_cast<size_t>(in.size());
        char* outPtr = out.data();
        size_t outLeft = static_cast<size_t>(out.size());
        const bool converted = yaz_iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
                               yaz_iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
        yaz_iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the default sets
        if (!converted || inLeft != 0)
            return std::nullopt;
        out.truncate(outPtr - out.data());
        return out;
    }
};

Marc8Decoder::Marc8Decoder() : m_converter(std::make_unique<Converter>()) {}

Marc8Decoder::~Marc8Decoder() = default;

bool Marc8Decoder::designate(Sets& sets, QByteArrayView field, qsizetype& at) {
    const qsizetype begin = at;
    auto byte = [&](qsizetype k) { return k < field.size() ? field[k] : '\0'; };
    qsizetype next = at + 1;
    char intro = byte(next);
    // The technical sets (Greek symbols, subscripts, superscripts) and ASCII, into G0.
    if (intro == 'g' || intro == 'b' || intro == 'p' || intro == 's') {
        at = next + 1;
        sets.g0 = field.sliced(begin, at - begin).toByteArray();
        sets.g0Width = 1;
        return true;
    }
    const bool multibyte = intro == '$';
    if (multibyte)
        intro = byte(++next);
    const bool toG1 = intro == ')' || intro == '-';
    if (toG1 || intro == '(' || intro == ',')
        ++next;
    else if (!multibyte)
        return false;
    if (byte(next) == '!')
        ++next;
    const char final = byte(next);
    if (final < 0x21 || final > 0x7e)
        return false;
    at = next + 1;
    const QByteArray sequence = field.sliced(begin, at - begin).toByteArray();
    const qsizetype width = multibyte ? MultibyteWidth : 1;
    (toG1 ? sets.g1 : sets.g0) = sequence;
    (toG1 ? sets.g1Width : sets.g0Width) = width;
    return true;
}

std::optional<Marc8Decoder::Character> Marc8Decoder::character(const Sets& sets, QByteArrayView unit) {
    const QByteArray key = sets.g0 + sets.g1 + unit.toByteArray();
    if (const auto found = m_known.constFind(key); found != m_known.cend())
        return *found;
    const auto first = static_cast<unsigned char>(unit[0]);
    const QByteArray& set = first & G1Bit ? sets.g1 : sets.g0;
    if (set.endsWith(AnselFinal)) {
        for (const auto& [byte, half] : AnselHalves)
            if ((first | G1Bit) == byte)
                return m_known[key] = Character{QString::fromUcs4(&half, 1).toUtf8(), true};
    }
    std::optional<Character> found;
    const std::optional<QByteArray> out = m_converter->convert(key + DefaultSetsThenSpace.toByteArray());
    if (out && out->size() > 1 && out->endsWith(Space))
        found = Character{out->chopped(1), false};
    else if (out && out->size() > 1 && out->startsWith(Space))
        found = Character{out->mid(1), true};
    return m_known[key] = found;
}

std::optional<QByteArray> Marc8Decoder::decode(QByteArrayView field, qsizetype* badAt) {
    Sets sets;
    const Sets defaults;
    QByteArray out;
    out.reserve(field.size() * 2);
    QByteArray marks; // combining marks waiting for their letter
    qsizetype firstMark = -1;
    auto bad = [&](qsizetype at) {
        if (badAt != nullptr)
            *badAt = at;
        return std::nullopt;
    };
    auto letter = [&](QByteArrayView utf8) {
        out += utf8;
        out += marks;
        marks.clear();
        firstMark = -1;
    };
    for (qsizetype i = 0; i < field.size();) {
        const auto byte = static_cast<unsigned char>(field[i]);
        if (field[i] == SubfieldDelimiter) {
            if (firstMark >= 0)
                return bad(firstMark);
            out += SubfieldDelimiter;
            ++i;
            if (i < field.size() && field[i] != SubfieldDelimiter) {
                if (!isSubfieldCode(field[i]))
                    return bad(i);
                out += field[i++];
            }
        } else if (field[i] == Escape) {
            if (!designate(sets, field, i))
                return bad(i);
        } else if (field[i] == Space) {
            letter(" ");
            ++i;
        } else {
            const bool g1 = (byte & G1Bit) != 0;
            const bool control = isC1Control(byte);
            const qsizetype width = control ? 1 : g1 ? sets.g1Width : sets.g0Width;
            if (!control && !isGraphic(byte, g1))
                return bad(i);
            for (qsizetype k = i + 1; k < i + width; ++k)
                if (k >= field.size() || !isGraphic(static_cast<unsigned char>(field[k]), g1))
                    return bad(i);
            const std::optional<Character> c = character(control ? defaults : sets, field.sliced(i, width));
            if (!c)
                return bad(i);
            if (c->combining) {
                if (firstMark < 0)
                    firstMark = i;
                marks += c->utf8;
            } else {
                letter(c->utf8);
            }
            i += width;
        }
    }
    if (firstMark >= 0)
        return bad(firstMark);
    return withReferencesDecoded(out);
}
