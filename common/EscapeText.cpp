#include "EscapeText.h"

namespace {

constexpr char32_t LastC0 = 0x1F;
constexpr char32_t Delete = 0x7F;
constexpr char32_t FirstC1 = 0x80;
constexpr char32_t LastC1 = 0x9F;
constexpr unsigned char FirstNonAscii = 0x80;

bool isControl(char32_t c) {
    return c <= LastC0 || c == Delete || (c >= FirstC1 && c <= LastC1);
}

void appendEscaped(QString& out, unsigned code) {
    out += QStringLiteral("\\x") + QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// The length a UTF-8 lead byte announces, or 0 for a byte that cannot lead.
qsizetype announcedLength(unsigned char lead) {
    if (lead < FirstNonAscii)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// The length of the valid UTF-8 sequence at the start of bytes, or 0 when it is not one (cut short,
// overlong, a surrogate, beyond Unicode).
qsizetype sequenceLength(QByteArrayView bytes) {
    const qsizetype length = announcedLength(static_cast<unsigned char>(bytes.front()));
    return length > 0 && length <= bytes.size() && bytes.first(length).isValidUtf8() ? length : 0;
}

} // namespace

QString LIB_EscapeControls(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isControl(c.unicode()))
            appendEscaped(out, c.unicode());
        else
            out += c;
    }
    return out;
}

QString LIB_EscapeBytes(QByteArrayView utf8) {
    QString out;
    out.reserve(utf8.size());
    while (!utf8.isEmpty()) {
        const qsizetype length = sequenceLength(utf8);
        if (length == 0) {
            appendEscaped(out, static_cast<unsigned char>(utf8.front()));
            utf8 = utf8.sliced(1);
            continue;
        }
        out += LIB_EscapeControls(QString::fromUtf8(utf8.first(length)));
        utf8 = utf8.sliced(length);
    }
    return out;
}
