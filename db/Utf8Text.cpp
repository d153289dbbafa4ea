/*
 * UTF-8 helpers for the SQLite built-ins. They find character boundaries from lead bytes, encode
 * one code point, decode text with a replacement character for bad bytes, and turn decoded text
 * into UTF-16 units through decodeUtf8.
 */
#include "db/Utf8Text.h"

#include <algorithm>

namespace vellum::db::text {

namespace {

bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

} // namespace

// Every byte not of the form 10xxxxxx counts as a character start, so a stray byte counts as one
// character. For "héllo" (6 bytes) the result is {0,1,3,4,5,6}.
std::vector<std::size_t> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isContinuationByte(text[i])) {
            starts.push_back(i);
        }
    }
    starts.push_back(text.size());
    return starts;
}

// The code point is not checked, so callers keep it in range, as chr does.
void appendUtf8(std::string& out, char32_t code) {
    const auto byte = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (code < 0x80) {
        byte(code);
    } else if (code < 0x800) {
        byte(0xC0 | (code >> 6));
        byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        byte(0xE0 | (code >> 12));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    } else {
        byte(0xF0 | (code >> 18));
        byte(0x80 | ((code >> 12) & 0x3F));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    }
}

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Bytes in a sequence, from its lead byte; 0 for a byte that cannot start one.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >> 5 == 0x6) {
        return 2;
    }
    if (lead >> 4 == 0xE) {
        return 3;
    }
    return lead >> 3 == 0x1E ? 4 : 0;
}

} // namespace

std::vector<char32_t> decodeUtf8(std::string_view text) {
    std::vector<char32_t> codes;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        const std::size_t length = sequenceLength(lead);
        const auto tail = text.substr(pos + 1, length == 0 ? 0 : length - 1);
        // The sequence is invalid when the text ends before its declared length or a tail byte is
        // not a continuation byte. Then only the lead byte is replaced, and decoding resumes at
        // the next byte.
        if (length == 0 || tail.size() + 1 != length || !std::ranges::all_of(tail, isContinuationByte)) {
            codes.push_back(kReplacementCharacter);
            ++pos;
            continue;
        }
        // 0x7F >> length keeps the lead's payload bits: 5 for two bytes, 4 for three and 3 for
        // four.
        char32_t code = length == 1 ? lead : lead & (0x7FU >> length);
        for (const char byte : tail) {
            code = (code << 6) | (static_cast<unsigned char>(byte) & 0x3FU);
        }
        codes.push_back(code);
        pos += length;
    }
    return codes;
}

std::vector<char16_t> utf16Units(std::string_view text) {
    std::vector<char16_t> units;
    for (const char32_t code : decodeUtf8(text)) {
        // Code points from U+10000 on become a pair. U+1F600 has offset 0xF600, giving 0xD800 +
        // 0x3D and 0xDC00 + 0x200, which is D83D DE00.
        if (code < kSupplementaryFirst) {
            units.push_back(static_cast<char16_t>(code));
        } else {
            const char32_t offset = code - kSupplementaryFirst;
            units.push_back(static_cast<char16_t>(kHighSurrogateFirst + (offset >> 10)));
            units.push_back(static_cast<char16_t>(kLowSurrogateFirst + (offset & 0x3FF)));
        }
    }
    return units;
}

} // namespace vellum::db::text
