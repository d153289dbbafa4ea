#include "db/SqliteFunctions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vellum::db {
namespace {

// Raised with Oracle's message text; the client matches on the ORA- code.
struct OracleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Null {};
using Value = std::variant<Null, sqlite3_int64, double, std::string>;
using Args = std::span<sqlite3_value* const>;
using Int = sqlite3_int64;

constexpr std::string_view kInvalidNumber = "ORA-01722: invalid number";
constexpr std::string_view kLiteralMismatch = "ORA-01861: literal does not match format string";

std::string outOfRange(Int argument) {
    return "ORA-01428: argument '" + std::to_string(argument) + "' is out of range";
}

// ---- numbers as text ----------------------------------------------------------------------------

// Oracle writes numbers without an exponent until they get longer than this.
constexpr std::ptrdiff_t kMaxPlainNumberLength = 40;

std::string formatReal(double value) {
    if (value == 0.0) {
        return "0"; // also folds -0
    }
    std::array<char, 512> buffer{};
    const auto first = buffer.data();
    const auto last = first + buffer.size();
    const auto fixed = std::to_chars(first, last, value, std::chars_format::fixed);
    if (fixed.ec == std::errc{} && fixed.ptr - first <= kMaxPlainNumberLength) {
        return {first, fixed.ptr};
    }
    return {first, std::to_chars(first, last, value).ptr};
}

bool isNumber(int type) {
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// Numbers become text the way to_char(number) writes them, so 3.0 reads "3" as it does in Oracle.
std::optional<std::string> textArg(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return formatReal(sqlite3_value_double(value));
    default:
        return std::string(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                           static_cast<std::size_t>(sqlite3_value_bytes(value)));
    }
}

// Oracle truncates fractional positions and lengths, as sqlite3_value_int64 does.
std::optional<Int> intArg(sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        return std::nullopt;
    }
    return sqlite3_value_int64(value);
}

std::optional<Int> intArgOr(Args args, std::size_t index, Int fallback) {
    return index < args.size() ? intArg(args[index]) : fallback;
}

// ---- ASCII (the C locale functions would follow whatever locale Qt set) ----------------------------

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ---- UTF-8 ----------------------------------------------------------------------------------------

bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// Byte offset of every character, followed by the text's size.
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

// Bytes that do not form a character become U+FFFD, one each.
std::vector<char32_t> decodeUtf8(std::string_view text) {
    std::vector<char32_t> codes;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        const std::size_t length = sequenceLength(lead);
        const auto tail = text.substr(pos + 1, length == 0 ? 0 : length - 1);
        if (length == 0 || tail.size() + 1 != length || !std::ranges::all_of(tail, isContinuationByte)) {
            codes.push_back(kReplacementCharacter);
            ++pos;
            continue;
        }
        char32_t code = length == 1 ? lead : lead & (0x7FU >> length);
        for (const char byte : tail) {
            code = (code << 6) | (static_cast<unsigned char>(byte) & 0x3FU);
        }
        codes.push_back(code);
        pos += length;
    }
    return codes;
}

constexpr char32_t kHighSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateEnd = 0xE000;
constexpr char32_t kSupplementaryFirst = 0x10000;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool isHighSurrogate(char32_t unit) {
    return unit >= kHighSurrogateFirst && unit < kLowSurrogateFirst;
}
bool isLowSurrogate(char32_t unit) {
    return unit >= kLowSurrogateFirst && unit < kSurrogateEnd;
}

std::vector<char16_t> utf16Units(std::string_view text) {
    std::vector<char16_t> units;
    for (const char32_t code : decodeUtf8(text)) {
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

// ---- nvl, concat, chr ----------------------------------------------------------------------------

// Passes the chosen argument through untouched so its type (integer, blob...) survives.
void nvl(sqlite3_context* context, int, sqlite3_value** argv) {
    sqlite3_result_value(context, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

Value concat(Args args) {
    if (args.empty()) {
        throw OracleError("ORA-00909: invalid number of arguments");
    }
    std::optional<std::string> joined;
    for (sqlite3_value* arg : args) {
        if (const auto text = textArg(arg)) {
            joined = joined ? *joined + *text : *text;
        }
    }
    return joined ? Value(*joined) : Null{};
}

Value chr(Args args) {
    const auto code = intArg(args[0]);
    if (!code) {
        return Null{};
    }
    if (*code < 0 || *code > Int{kMaxCodePoint} ||
        (*code >= Int{kHighSurrogateFirst} && *code < Int{kSurrogateEnd})) {
        throw OracleError(outOfRange(*code));
    }
    std::string out;
    appendUtf8(out, static_cast<char32_t>(*code));
    return out;
}

// ---- instr, substr ---------------------------------------------------------------------------------

// A negative start counts from the end and walks backwards, start 0 finds nothing, and matches may overlap,
// all as in Oracle.
Int findOccurrence(std::string_view text, std::string_view pattern, Int start, Int nth) {
    const auto starts = characterStarts(text);
    const auto length = static_cast<Int>(starts.size()) - 1;
    const Int step = start > 0 ? 1 : -1;
    for (Int index = start > 0 ? start - 1 : length + start; index >= 0 && index < length; index += step) {
        if (text.substr(starts[static_cast<std::size_t>(index)]).starts_with(pattern) && --nth == 0) {
            return index + 1;
        }
    }
    return 0;
}

Value instr(Args args) {
    const auto text = textArg(args[0]);
    const auto pattern = textArg(args[1]);
    const auto start = intArgOr(args, 2, 1);
    const auto nth = intArgOr(args, 3, 1);
    if (!text || !pattern || !start || !nth) {
        return Null{};
    }
    if (*nth < 1) {
        throw OracleError(outOfRange(*nth));
    }
    // Oracle has no empty text: '' is NULL there.
    if (text->empty() || pattern->empty()) {
        return Null{};
    }
    return findOccurrence(*text, *pattern, *start, *nth);
}

Value substr(Args args) {
    const auto text = textArg(args[0]);
    const auto start = intArg(args[1]);
    const auto count = intArgOr(args, 2, std::numeric_limits<Int>::max());
    if (!text || !start || !count || *count < 1) {
        return Null{};
    }
    const auto starts = characterStarts(*text);
    const auto length = static_cast<Int>(starts.size()) - 1;
    const Int first = *start == 0 ? 0 : *start > 0 ? *start - 1 : length + *start;
    if (first < 0 || first >= length) {
        return Null{};
    }
    const Int last = first + std::min(*count, length - first);
    const auto from = starts[static_cast<std::size_t>(first)];
    return std::string(text->substr(from, starts[static_cast<std::size_t>(last)] - from));
}

// ---- to_number -------------------------------------------------------------------------------------

// [+-] digits [. digits] [e [+-] digits], with at least one mantissa digit on either side of the point.
bool isNumberLiteral(std::string_view text) {
    std::size_t pos = 0;
    const auto accept = [&](std::string_view chars) {
        if (pos < text.size() && chars.find(text[pos]) != std::string_view::npos) {
            ++pos;
            return true;
        }
        return false;
    };
    const auto skipDigits = [&] {
        const auto from = pos;
        while (pos < text.size() && isAsciiDigit(text[pos])) {
            ++pos;
        }
        return pos - from;
    };
    accept("+-");
    auto mantissaDigits = skipDigits();
    if (accept(".")) {
        mantissaDigits += skipDigits();
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (accept("eE")) {
        accept("+-");
        if (skipDigits() == 0) {
            return false;
        }
    }
    return pos == text.size();
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    return first == std::string_view::npos ? std::string_view()
                                           : text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Oracle's NUMBER has no integer/real split; integral values come back as integers.
Value parseNumber(std::string_view text) {
    if (text.empty()) {
        return Null{};
    }
    if (!isNumberLiteral(text)) {
        throw OracleError(std::string(kInvalidNumber));
    }
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    const auto end = text.data() + text.size();
    Int integer = 0;
    if (const auto parsed = std::from_chars(text.data(), end, integer);
        parsed.ec == std::errc{} && parsed.ptr == end) {
        return integer;
    }
    double real = 0;
    if (std::from_chars(text.data(), end, real).ec != std::errc{}) {
        throw OracleError("ORA-01426: numeric overflow");
    }
    constexpr double kIntLimit = 9223372036854775808.0;
    if (real == static_cast<double>(static_cast<Int>(real)) && real >= -kIntLimit && real < kIntLimit) {
        return static_cast<Int>(real);
    }
    return real;
}

Value toNumber(Args args) {
    switch (sqlite3_value_type(args[0])) {
    case SQLITE_NULL:
        return Null{};
    case SQLITE_INTEGER:
        return sqlite3_value_int64(args[0]);
    case SQLITE_FLOAT:
        return sqlite3_value_double(args[0]);
    default:
        return parseNumber(trimmed(*textArg(args[0])));
    }
}

// ---- dates ---------------------------------------------------------------------------------------------

struct DateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

enum class Field { Year, YearOfCentury, Month, Day, Hour24, Hour12, Minute, Second };

struct MaskToken {
    std::string_view letters;
    Field field;
    int width;
    int min;
    int max;
    std::string_view rangeError;
};

// Longer tokens come first so "yyyy" and "hh24" win over "yy" and "hh".
constexpr std::array kMaskTokens{
    MaskToken{"yyyy", Field::Year, 4, 1, 9999,
              "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
    MaskToken{"yy", Field::YearOfCentury, 2, 0, 99, ""},
    MaskToken{"mm", Field::Month, 2, 1, 12, "ORA-01843: not a valid month"},
    MaskToken{"dd", Field::Day, 2, 1, 31, "ORA-01847: day of month must be between 1 and last day of month"},
    MaskToken{"hh24", Field::Hour24, 2, 0, 23, "ORA-01850: hour must be between 0 and 23"},
    MaskToken{"hh12", Field::Hour12, 2, 1, 12, "ORA-01849: hour must be between 1 and 12"},
    MaskToken{"hh", Field::Hour12, 2, 1, 12, "ORA-01849: hour must be between 1 and 12"},
    MaskToken{"mi", Field::Minute, 2, 0, 59, "ORA-01851: minutes must be between 0 and 59"},
    MaskToken{"ss", Field::Second, 2, 0, 59, "ORA-01852: seconds must be between 0 and 59"},
};

// Either a field or literal text; separators match any punctuation when parsing, quoted text only itself.
struct MaskItem {
    const MaskToken* field = nullptr;
    std::string literal;
    bool quoted = false;
};
using Mask = std::vector<MaskItem>;

constexpr std::string_view kSeparators = "-/:. ,;";

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::ranges::equal(text.substr(0, prefix.size()), prefix,
                              [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}

const MaskToken* fieldAt(std::string_view mask) {
    const auto found = std::ranges::find_if(
        kMaskTokens, [mask](const MaskToken& token) { return startsWithIgnoringCase(mask, token.letters); });
    return found == kMaskTokens.end() ? nullptr : &*found;
}

Mask parseMask(std::string_view text) {
    constexpr std::string_view kBadMask = "ORA-01821: date format not recognized";
    Mask mask;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '"') {
            const auto close = text.find('"', pos + 1);
            if (close == std::string_view::npos) {
                throw OracleError(std::string(kBadMask));
            }
            mask.push_back({nullptr, std::string(text.substr(pos + 1, close - pos - 1)), true});
            pos = close + 1;
        } else if (kSeparators.find(text[pos]) != std::string_view::npos) {
            mask.push_back({nullptr, std::string(1, text[pos]), false});
            ++pos;
        } else if (const MaskToken* token = fieldAt(text.substr(pos))) {
            mask.push_back({token, {}, false});
            pos += token->letters.size();
        } else {
            throw OracleError(std::string(kBadMask));
        }
    }
    return mask;
}

int fieldValue(const DateTime& date, Field field) {
    switch (field) {
    case Field::Year:
        return date.year;
    case Field::YearOfCentury:
        return date.year % 100;
    case Field::Month:
        return date.month;
    case Field::Day:
        return date.day;
    case Field::Hour24:
        return date.hour;
    case Field::Hour12:
        return date.hour % 12 == 0 ? 12 : date.hour % 12;
    case Field::Minute:
        return date.minute;
    case Field::Second:
        return date.second;
    }
    return 0;
}

// Without an AM/PM marker a 12-hour value is taken as AM, so 12 is midnight.
void setField(DateTime& date, Field field, int value) {
    switch (field) {
    case Field::Year:
        date.year = value;
        break;
    case Field::YearOfCentury:
        date.year = date.year - date.year % 100 + value;
        break;
    case Field::Month:
        date.month = value;
        break;
    case Field::Day:
        date.day = value;
        break;
    case Field::Hour24:
        date.hour = value;
        break;
    case Field::Hour12:
        date.hour = value % 12;
        break;
    case Field::Minute:
        date.minute = value;
        break;
    case Field::Second:
        date.second = value;
        break;
    }
}

std::string zeroPadded(int value, int width) {
    const auto digits = std::to_string(value);
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))), '0') +
           digits;
}

std::string formatDate(const DateTime& date, const Mask& mask) {
    std::string out;
    for (const auto& item : mask) {
        out += item.field ? zeroPadded(fieldValue(date, item.field->field), item.field->width) : item.literal;
    }
    return out;
}

// Like Oracle, a field may be written with fewer digits than the mask shows ('2024-3-5').
int readField(std::string_view text, std::size_t& pos, const MaskToken& token) {
    const auto digits = text.substr(pos, static_cast<std::size_t>(token.width));
    unsigned value = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (parsed.ec != std::errc{}) {
        throw OracleError(std::string(kLiteralMismatch));
    }
    const auto number = static_cast<int>(value);
    if (number < token.min || number > token.max) {
        throw OracleError(std::string(token.rangeError));
    }
    pos += static_cast<std::size_t>(parsed.ptr - digits.data());
    return number;
}

// Oracle lets any ASCII punctuation or blank stand for a separator of the mask ('2024/03/05' for yyyy-mm-dd).
bool isLooseSeparator(char c) {
    return static_cast<unsigned char>(c) < 0x80 && !isAsciiDigit(c) && !isAsciiLetter(c);
}

void matchLiteral(std::string_view text, std::size_t& pos, const MaskItem& item) {
    if (item.quoted && text.substr(pos).starts_with(item.literal)) {
        pos += item.literal.size();
    } else if (!item.quoted && isLooseSeparator(text[pos])) {
        ++pos;
    } else {
        throw OracleError(std::string(kLiteralMismatch));
    }
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Fields the text does not reach keep their value from `date`; Oracle stops quietly when the text ends.
DateTime parseDate(std::string_view text, const Mask& mask, DateTime date) {
    std::size_t pos = 0;
    for (const auto& item : mask) {
        if (pos == text.size()) {
            break;
        }
        if (item.field) {
            setField(date, item.field->field, readField(text, pos, *item.field));
        } else {
            matchLiteral(text, pos, item);
        }
    }
    if (pos != text.size()) {
        throw OracleError("ORA-01830: date format picture ends before converting entire input string");
    }
    if (date.day > daysInMonth(date.year, date.month)) {
        throw OracleError("ORA-01839: date not valid for month specified");
    }
    return date;
}

// Dates live in the database as 'YYYY-MM-DD HH:MM:SS' or 'YYYY-MM-DD' text.
const Mask& storedDateMask() {
    static const Mask mask = parseMask("yyyy-mm-dd hh24:mi:ss");
    return mask;
}

// Oracle fills what a to_date mask leaves out with the first day of the current month, midnight.
DateTime currentMonthStart() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, 1, 0, 0, 0};
}

Value toChar(Args args) {
    const auto value = textArg(args[0]);
    if (!value) {
        return Null{};
    }
    if (args.size() == 1) {
        return *value;
    }
    const auto mask = textArg(args[1]);
    if (!mask || mask->empty()) {
        return Null{};
    }
    if (isNumber(sqlite3_value_type(args[0]))) {
        throw OracleError("ORA-01481: invalid number format model");
    }
    const auto date = parseDate(*value, storedDateMask(), DateTime{});
    return formatDate(date, parseMask(*mask));
}

Value toDate(Args args) {
    const auto text = textArg(args[0]);
    const auto mask = textArg(args[1]);
    if (!text || !mask || text->empty() || mask->empty()) {
        return Null{};
    }
    return formatDate(parseDate(*text, parseMask(*mask), currentMonthStart()), storedDateMask());
}

// ---- dump, unistr ----------------------------------------------------------------------------------

std::string formatByte(unsigned byte, Int base) {
    std::array<char, 8> buffer{};
    const int radix = base == 16 || base == 8 ? static_cast<int>(base) : 10;
    return {buffer.data(), std::to_chars(buffer.data(), buffer.data() + buffer.size(), byte, radix).ptr};
}

// What Oracle shows for a national-character column: its UTF-16BE bytes.
Value dump(Args args) {
    const auto text = textArg(args[0]);
    const auto base = intArgOr(args, 1, 10).value_or(10);
    if (!text || text->empty()) {
        return std::string("NULL");
    }
    const auto units = utf16Units(*text);
    std::string out = "Typ=1 Len=" + std::to_string(units.size() * 2) + ": ";
    for (std::size_t i = 0; i < units.size(); ++i) {
        const unsigned unit = units[i];
        out += (i == 0 ? "" : ",") + formatByte(unit >> 8, base) + "," + formatByte(unit & 0xFFU, base);
    }
    return out;
}

[[noreturn]] void throwBadEscape() {
    throw OracleError("ORA-30186: '\\' must be followed by four hexadecimal characters or another '\\'");
}

char32_t readEscapedUnit(std::string_view text, std::size_t& pos) {
    constexpr std::size_t kHexDigits = 4;
    const auto hex = pos < text.size() ? text.substr(pos + 1, kHexDigits) : std::string_view();
    unsigned unit = 0;
    if (pos >= text.size() || text[pos] != '\\' || hex.size() != kHexDigits ||
        std::from_chars(hex.data(), hex.data() + hex.size(), unit, 16).ptr != hex.data() + hex.size()) {
        throwBadEscape();
    }
    pos += 1 + kHexDigits;
    return unit;
}

// A high surrogate must be followed by an escaped low one; lone surrogates are malformed input.
char32_t readEscapedCharacter(std::string_view text, std::size_t& pos) {
    const char32_t unit = readEscapedUnit(text, pos);
    if (isLowSurrogate(unit)) {
        throwBadEscape();
    }
    if (!isHighSurrogate(unit)) {
        return unit;
    }
    const char32_t low = readEscapedUnit(text, pos);
    if (!isLowSurrogate(low)) {
        throwBadEscape();
    }
    return kSupplementaryFirst + ((unit - kHighSurrogateFirst) << 10) + (low - kLowSurrogateFirst);
}

Value unistr(Args args) {
    const auto text = textArg(args[0]);
    if (!text) {
        return Null{};
    }
    std::string out;
    std::size_t pos = 0;
    while (pos < text->size()) {
        const auto escape = text->find('\\', pos);
        out.append(*text, pos, escape - pos);
        if (escape == std::string::npos) {
            break;
        }
        pos = escape;
        if (std::string_view(*text).substr(pos).starts_with("\\\\")) {
            out += '\\';
            pos += 2;
        } else {
            appendUtf8(out, readEscapedCharacter(*text, pos));
        }
    }
    return out;
}

// ---- registration ----------------------------------------------------------------------------------

void setResult(sqlite3_context* context, const Value& value) {
    struct Visitor {
        sqlite3_context* context;
        void operator()(Null) const { sqlite3_result_null(context); }
        void operator()(Int number) const { sqlite3_result_int64(context, number); }
        void operator()(double number) const { sqlite3_result_double(context, number); }
        void operator()(const std::string& text) const {
            sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    };
    std::visit(Visitor{context}, value);
}

// Exceptions must not unwind through SQLite's C frames.
template <Value (*Function)(Args)>
void invoke(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept {
    try {
        setResult(context, Function(Args(argv, static_cast<std::size_t>(argc))));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

using Callback = void (*)(sqlite3_context*, int, sqlite3_value**);

struct Registration {
    const char* name;
    int argCount;
    bool deterministic;
    Callback callback;
};

// to_date is not deterministic: fields its mask leaves out come from today's date.
constexpr std::array kRegistrations{
    Registration{"nvl", 2, true, nvl},
    Registration{"instr", 2, true, invoke<instr>},
    Registration{"instr", 3, true, invoke<instr>},
    Registration{"instr", 4, true, invoke<instr>},
    Registration{"substr", 2, true, invoke<substr>},
    Registration{"substr", 3, true, invoke<substr>},
    Registration{"to_number", 1, true, invoke<toNumber>},
    Registration{"to_char", 1, true, invoke<toChar>},
    Registration{"to_char", 2, true, invoke<toChar>},
    Registration{"to_date", 2, false, invoke<toDate>},
    Registration{"chr", 1, true, invoke<chr>},
    Registration{"dump", 1, true, invoke<dump>},
    Registration{"dump", 2, true, invoke<dump>},
    Registration{"unistr", 1, true, invoke<unistr>},
    Registration{"concat", -1, true, invoke<concat>},
};

} // namespace

void registerOracleFunctions(sqlite3* db) {
    for (const auto& function : kRegistrations) {
        // Innocuous: none has side effects, so views and triggers may use them with trusted_schema off.
        const int flags =
            SQLITE_UTF8 | SQLITE_INNOCUOUS | (function.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(db, function.name, function.argCount, flags, nullptr,
                                       function.callback, nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("cannot register ") + function.name + ": " +
                                     sqlite3_errmsg(db));
        }
    }
}

} // namespace vellum::db
