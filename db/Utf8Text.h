#pragma once

#include <string>
#include <string_view>
#include <vector>

// ASCII tests and UTF-8 walking for the SQLite built-ins. The C locale functions would follow
// whatever locale Qt set, so ASCII is tested by hand.
namespace vellum::db::text {

inline bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline constexpr char32_t kHighSurrogateFirst = 0xD800;
inline constexpr char32_t kLowSurrogateFirst = 0xDC00;
inline constexpr char32_t kSurrogateEnd = 0xE000;
inline constexpr char32_t kSupplementaryFirst = 0x10000;
inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

inline bool isHighSurrogate(char32_t unit) {
    return unit >= kHighSurrogateFirst && unit < kLowSurrogateFirst;
}
inline bool isLowSurrogate(char32_t unit) {
    return unit >= kLowSurrogateFirst && unit < kSurrogateEnd;
}

// Byte offset of every character, followed by the text's size.
std::vector<std::size_t> characterStarts(std::string_view text);
void appendUtf8(std::string& out, char32_t code);
// Bytes that do not form a character become U+FFFD, one each.
std::vector<char32_t> decodeUtf8(std::string_view text);
std::vector<char16_t> utf16Units(std::string_view text);

} // namespace vellum::db::text
