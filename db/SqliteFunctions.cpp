/*
 * Gives a SQLite connection SQL functions that behave like Oracle built-ins. Each function reads
 * its arguments as a span of sqlite3_value pointers and returns a Value variant. invoke wraps
 * every function except nvl: it turns the Value into the SQLite result through setResult, and
 * turns a thrown error into a SQLite error whose message is the ORA- text. Numbers that reach a
 * text function are first written as text by textArg, and positions and lengths count UTF-8
 * characters found by characterStarts. registerOracleFunctions installs one entry of
 * kRegistrations for each name and argument count.
 */
#include "db/SqliteFunctions.h"

#include "db/DateMask.h"
#include "db/Utf8Text.h"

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

using datemask::currentMonthStart;
using datemask::DateTime;
using datemask::formatDate;
using datemask::parseDate;
using datemask::parseMask;
using datemask::storedDateMask;
using text::appendUtf8;
using text::characterStarts;
using text::isAsciiDigit;
using text::isHighSurrogate;
using text::isLowSurrogate;
using text::kHighSurrogateFirst;
using text::kLowSurrogateFirst;
using text::kMaxCodePoint;
using text::kSupplementaryFirst;
using text::kSurrogateEnd;
using text::utf16Units;

// Raised with Oracle's message text; the client matches on the ORA- code.
struct OracleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Null is the first alternative, so a default-constructed Value is SQL NULL.
struct Null {};
using Value = std::variant<Null, sqlite3_int64, double, std::string>;
using Args = std::span<sqlite3_value* const>;
using Int = sqlite3_int64;

constexpr std::string_view kInvalidNumber = "ORA-01722: invalid number";

// The message carries the offending argument, so chr(-1) raises "ORA-01428: argument '-1' is out
// of range".
std::string outOfRange(Int argument) {
    return "ORA-01428: argument '" + std::to_string(argument) + "' is out of range";
}

// ---- numbers as text ----------------------------------------------------------------------------

// Oracle writes numbers without an exponent until they get longer than this.
constexpr std::ptrdiff_t kMaxPlainNumberLength = 40;

// Tries fixed notation first and keeps it when it is at most 40 characters long, so 3.0 gives "3"
// and 0.5 gives "0.5". The 512-byte buffer holds any double in fixed form.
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
    // Fixed notation failed or was too long, as for 1e50, whose 51 fixed digits give way to the
    // shortest round-trip form "1e+50".
    return {first, std::to_chars(first, last, value).ptr};
}

bool isNumber(int type) {
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// Numbers become text the way to_char(number) writes them, so 3.0 reads "3" as it does in Oracle.
std::optional<std::string> textArg(sqlite3_value* value) {
    // NULL becomes nullopt, which callers keep apart from an empty string.
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return formatReal(sqlite3_value_double(value));
    default:
        // Text and blobs are taken with their byte count from sqlite3_value_bytes, so embedded
        // zero bytes survive.
        return std::string(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                           static_cast<std::size_t>(sqlite3_value_bytes(value)));
    }
}

// Oracle truncates fractional positions and lengths, as sqlite3_value_int64 does.
std::optional<Int> intArg(sqlite3_value* value) {
    // 2.9 gives 2 and -2.9 gives -2. Text is converted by SQLite's own rules and is not checked
    // here.
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        return std::nullopt;
    }
    return sqlite3_value_int64(value);
}

std::optional<Int> intArgOr(Args args, std::size_t index, Int fallback) {
    // An argument that is absent takes the fallback, while one passed as NULL gives nullopt, so
    // instr(a, b, NULL) is NULL.
    return index < args.size() ? intArg(args[index]) : fallback;
}

// ---- nvl, concat, chr ----------------------------------------------------------------------------

// Passes the chosen argument through untouched so its type (integer, blob...) survives.
void nvl(sqlite3_context* context, int, sqlite3_value** argv) {
    // nvl is registered only with two arguments, so argv[1] always exists.
    sqlite3_result_value(context, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

// NULL arguments are skipped, and the result is NULL only when every argument is NULL, so
// concat('a', NULL, 2) gives "a2". The function is registered with -1 (any count), so a call with
// no arguments reaches the empty check.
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

// The argument is a Unicode code point, not a byte, so chr(65) gives "A" and larger codes give
// several UTF-8 bytes. Surrogate code points cannot be encoded on their own and are rejected.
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
    // starts holds one entry more than the character count because it ends with the text's byte
    // size, so length counts characters. With start 0 the search steps backwards from index length
    // and stops at once, giving 0.
    const auto starts = characterStarts(text);
    const auto length = static_cast<Int>(starts.size()) - 1;
    const Int step = start > 0 ? 1 : -1;
    // Trace: "abab", "ab", start -1, nth 1 begins at index 3 ("b", no match), then index 2 matches
    // and 3 is returned.
    for (Int index = start > 0 ? start - 1 : length + start; index >= 0 && index < length; index += step) {
        // The match is tested on bytes from a character's start. nth is decremented only on a
        // match, and the search moves one character at a time, so matches may overlap.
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
    // Any NULL argument gives NULL before nth is checked.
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

// A missing count means the rest of the text, and a count below 1 gives NULL.
Value substr(Args args) {
    const auto text = textArg(args[0]);
    const auto start = intArg(args[1]);
    const auto count = intArgOr(args, 2, std::numeric_limits<Int>::max());
    if (!text || !start || !count || *count < 1) {
        return Null{};
    }
    const auto starts = characterStarts(*text);
    const auto length = static_cast<Int>(starts.size()) - 1;
    // Start 0 behaves as 1. Trace: substr('hello', -3, 2) gives first = 5 - 3 = 2 and last = 2 +
    // min(2, 3) = 4, which is "ll".
    const Int first = *start == 0 ? 0 : *start > 0 ? *start - 1 : length + *start;
    if (first < 0 || first >= length) {
        return Null{};
    }
    // Clamping the count to the characters left keeps the default count of numeric_limits::max()
    // from overflowing the sum.
    const Int last = first + std::min(*count, length - first);
    const auto from = starts[static_cast<std::size_t>(first)];
    return std::string(text->substr(from, starts[static_cast<std::size_t>(last)] - from));
}

// ---- to_number -------------------------------------------------------------------------------------

// [+-] digits [. digits] [e [+-] digits], with at least one mantissa digit on either side of the point.
bool isNumberLiteral(std::string_view text) {
    // Accepts "1.", ".5" and "-3e+2", and rejects ".", "e5", "1e" and anything with blanks, which
    // are trimmed beforehand.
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
    // Text made only of blanks gives an empty view, which parseNumber turns into NULL.
    return first == std::string_view::npos ? std::string_view()
                                           : text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Oracle's NUMBER has no integer/real split; integral values come back as integers.
Value parseNumber(std::string_view text) {
    // Empty or all-blank text is NULL, as '' is in Oracle.
    if (text.empty()) {
        return Null{};
    }
    if (!isNumberLiteral(text)) {
        throw OracleError(std::string(kInvalidNumber));
    }
    // std::from_chars takes a minus sign but not a plus sign.
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    const auto end = text.data() + text.size();
    Int integer = 0;
    // "12.0" stops at the point and "9999999999999999999" is out of range, so both fall through to
    // the double path.
    if (const auto parsed = std::from_chars(text.data(), end, integer);
        parsed.ec == std::errc{} && parsed.ptr == end) {
        return integer;
    }
    double real = 0;
    // A value beyond double's range, such as "1e400", fails here.
    if (std::from_chars(text.data(), end, real).ec != std::errc{}) {
        throw OracleError("ORA-01426: numeric overflow");
    }
    // kIntLimit is 2^63, one past the largest Int. "1e3" comes back as the integer 1000, and "1.5"
    // stays a double.
    constexpr double kIntLimit = 9223372036854775808.0;
    if (real == static_cast<double>(static_cast<Int>(real)) && real >= -kIntLimit && real < kIntLimit) {
        return static_cast<Int>(real);
    }
    return real;
}

Value toNumber(Args args) {
    // Numeric arguments keep their SQLite type. Text and blobs are trimmed and then parsed.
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

// With one argument, a number comes back as its to_char text and text comes back unchanged. With a
// mask, the value must be a date kept as text in the stored date mask, and it is reformatted with
// the given mask.
Value toChar(Args args) {
    const auto value = textArg(args[0]);
    if (!value) {
        return Null{};
    }
    if (args.size() == 1) {
        return *value;
    }
    const auto mask = textArg(args[1]);
    // A NULL or empty mask gives NULL.
    if (!mask || mask->empty()) {
        return Null{};
    }
    // Number format models are not supported, so a numeric value with a mask raises ORA-01481.
    if (isNumber(sqlite3_value_type(args[0]))) {
        throw OracleError("ORA-01481: invalid number format model");
    }
    // Fields the stored mask lacks take DateTime's defaults.
    const auto date = parseDate(*value, storedDateMask(), DateTime{});
    return formatDate(date, parseMask(*mask));
}

Value toDate(Args args) {
    const auto text = textArg(args[0]);
    const auto mask = textArg(args[1]);
    if (!text || !mask || text->empty() || mask->empty()) {
        return Null{};
    }
    // Dates are parsed with the caller's mask, and the result is written back in the stored date
    // mask, so every date is kept as text in one format.
    return formatDate(parseDate(*text, parseMask(*mask), currentMonthStart()), storedDateMask());
}

// ---- dump, unistr ----------------------------------------------------------------------------------

std::string formatByte(unsigned byte, Int base) {
    std::array<char, 8> buffer{};
    // Bases other than 8 and 16 fall back to decimal. The 8-byte buffer fits any byte in those
    // bases.
    const int radix = base == 16 || base == 8 ? static_cast<int>(base) : 10;
    return {buffer.data(), std::to_chars(buffer.data(), buffer.data() + buffer.size(), byte, radix).ptr};
}

// What Oracle shows for a national-character column: its UTF-16BE bytes.
Value dump(Args args) {
    // A NULL base also gives 10. Trace: dump('A', 16) has one unit 0x41, giving "Typ=1 Len=2:
    // 0,41".
    const auto text = textArg(args[0]);
    const auto base = intArgOr(args, 1, 10).value_or(10);
    if (!text || text->empty()) {
        return std::string("NULL");
    }
    const auto units = utf16Units(*text);
    // Len counts bytes, two per UTF-16 unit, so a supplementary character counts 4.
    std::string out = "Typ=1 Len=" + std::to_string(units.size() * 2) + ": ";
    for (std::size_t i = 0; i < units.size(); ++i) {
        const unsigned unit = units[i];
        // Appended piece by piece: g++ 12 at -O2 warns falsely (-Wrestrict) on "literal" + std::string.
        if (i != 0) {
            out += ',';
        }
        out += formatByte(unit >> 8, base);
        out += ',';
        out += formatByte(unit & 0xFFU, base);
    }
    return out;
}

[[noreturn]] void throwBadEscape() {
    throw OracleError("ORA-30186: '\\' must be followed by four hexadecimal characters or another '\\'");
}

// pos must point at a backslash followed by exactly four hex digits, and it moves past all five
// characters.
char32_t readEscapedUnit(std::string_view text, std::size_t& pos) {
    constexpr std::size_t kHexDigits = 4;
    // The pos < size guard matters because substr(pos + 1) would throw std::out_of_range when pos
    // equals the size.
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
    // Trace: "\D83D\DE00" reads the high unit 0xD83D, then the low unit 0xDE00. This gives 0x10000
    // + (0x3D << 10) + 0x200 = U+1F600.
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

// Two backslashes give one literal backslash, any other backslash starts an escape, and all other
// text is copied unchanged. So 'a\00e9' becomes "a" followed by the UTF-8 encoding of U+00E9.
Value unistr(Args args) {
    const auto text = textArg(args[0]);
    if (!text) {
        return Null{};
    }
    std::string out;
    std::size_t pos = 0;
    while (pos < text->size()) {
        const auto escape = text->find('\\', pos);
        // When no backslash is left, escape is npos, and append stops at the end of the text, so
        // the tail is copied.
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
            // SQLITE_TRANSIENT makes SQLite copy the text, because the string is destroyed after
            // this call.
            sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    };
    std::visit(Visitor{context}, value);
}

// Exceptions must not unwind through SQLite's C frames.
template <Value (*Function)(Args)>
void invoke(sqlite3_context* context, int argc, sqlite3_value** argv) noexcept {
    // bad_alloc is caught first because it also derives from std::exception. The length -1 lets
    // SQLite read the message up to its terminating zero.
    try {
        setResult(context, Function(Args(argv, static_cast<std::size_t>(argc))));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

using Callback = void (*)(sqlite3_context*, int, sqlite3_value**);

// argCount follows SQLite's convention, where -1 accepts any number of arguments. SQLite treats
// each name and count as its own function, which is why instr appears three times.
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
    // Stops at the first function SQLite refuses and throws. Functions registered before that one
    // stay on the connection.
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
