/*
 * Implements a subset of Oracle date masks over plain integer date fields. parseMask splits a mask
 * into items: field tokens from kMaskTokens, single separator characters and double-quoted
 * literals. formatDate writes each item back with zero padding. parseDate reads text against the
 * same items into a DateTime seeded by the caller. Every failure throws std::runtime_error
 * carrying the matching ORA- message.
 */
#include "db/DateMask.h"

#include "db/Utf8Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <stdexcept>

namespace vellum::db::datemask {

using text::asciiLower;
using text::isAsciiDigit;
using text::isAsciiLetter;

constexpr std::string_view kLiteralMismatch = "ORA-01861: literal does not match format string";

enum class Field { Year, YearOfCentury, Month, Day, Hour24, Hour12, Minute, Second };

// Each row gives the letters, matched without regard to case, and the field they set. It also
// gives the printed width, which is also the most digits read, the accepted range and the message
// thrown outside that range.
struct MaskToken {
    std::string_view letters;
    Field field;
    int width;
    int min;
    int max;
    std::string_view rangeError;
};

namespace {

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

// These characters act as separators within a mask; in parsed text, any ASCII punctuation or blank
// stands in for them.
constexpr std::string_view kSeparators = "-/:. ,;";

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::ranges::equal(text.substr(0, prefix.size()), prefix,
                              [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}

// Returns the first token whose letters begin the remaining mask, so the array's order settles
// overlaps: "hh24" is tried before "hh".
const MaskToken* fieldAt(std::string_view mask) {
    const auto found = std::ranges::find_if(
        kMaskTokens, [mask](const MaskToken& token) { return startsWithIgnoringCase(mask, token.letters); });
    return found == kMaskTokens.end() ? nullptr : &*found;
}

} // namespace

Mask parseMask(std::string_view text) {
    constexpr std::string_view kBadMask = "ORA-01821: date format not recognized";
    Mask mask;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Quoted text is kept verbatim and marked quoted; for example, yyyy"T"mm gives a field,
        // the literal T, then a field. A quote that is never closed throws ORA-01821.
        if (text[pos] == '"') {
            const auto close = text.find('"', pos + 1);
            if (close == std::string_view::npos) {
                throw std::runtime_error(std::string(kBadMask));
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
            throw std::runtime_error(std::string(kBadMask));
        }
    }
    return mask;
}

namespace {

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
        // 0 and 12 both print as 12, and 13 prints as 1.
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
        // A two-digit year replaces only the last two digits of the seeded year: with a seed of
        // 2024, "05" gives 2005.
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
        // 12 becomes 0, which is midnight, and 5 stays 5; the accepted range keeps values within 1
        // to 12.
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

// zeroPadded(7, 2) gives "07". Longer values are never cut: zeroPadded(2024, 2) gives "2024".
std::string zeroPadded(int value, int width) {
    const auto digits = std::to_string(value);
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))), '0') +
           digits;
}

} // namespace

std::string formatDate(const DateTime& date, const Mask& mask) {
    std::string out;
    for (const auto& item : mask) {
        out += item.field ? zeroPadded(fieldValue(date, item.field->field), item.field->width) : item.literal;
    }
    return out;
}

namespace {

// Like Oracle, a field may be written with fewer digits than the mask shows ('2024-3-5').
int readField(std::string_view text, std::size_t& pos, const MaskToken& token) {
    // At most width characters are read, and from_chars stops at the first non-digit. With the
    // mask yyyy-mm-dd, "2024-3-5" reads 3 as the month and leaves "-5". A leading sign or letter
    // throws ORA-01861. A value outside the range throws the token's message; for example, a year
    // of 0000 gives ORA-01841.
    const auto digits = text.substr(pos, static_cast<std::size_t>(token.width));
    unsigned value = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (parsed.ec != std::errc{}) {
        throw std::runtime_error(std::string(kLiteralMismatch));
    }
    const auto number = static_cast<int>(value);
    if (number < token.min || number > token.max) {
        throw std::runtime_error(std::string(token.rangeError));
    }
    pos += static_cast<std::size_t>(parsed.ptr - digits.data());
    return number;
}

// Oracle lets any ASCII punctuation or blank stand for a separator of the mask ('2024/03/05' for yyyy-mm-dd).
bool isLooseSeparator(char c) {
    return static_cast<unsigned char>(c) < 0x80 && !isAsciiDigit(c) && !isAsciiLetter(c);
}

void matchLiteral(std::string_view text, std::size_t& pos, const MaskItem& item) {
    // Quoted literals must appear exactly as written, while an unquoted separator accepts any one
    // ASCII non-alphanumeric character. Reading text[pos] is in bounds because parseDate stops
    // when pos reaches the end.
    if (item.quoted && text.substr(pos).starts_with(item.literal)) {
        pos += item.literal.size();
    } else if (!item.quoted && isLooseSeparator(text[pos])) {
        ++pos;
    } else {
        throw std::runtime_error(std::string(kLiteralMismatch));
    }
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is always within 1 to 12 when it comes from readField, so the index is in range.
    // daysInMonth(2024, 2) gives 29, and 1900 gives 28.
    return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

} // namespace

DateTime parseDate(std::string_view text, const Mask& mask, DateTime date) {
    std::size_t pos = 0;
    for (const auto& item : mask) {
        // When the text ends early, the remaining fields keep their seeded values; for example,
        // "2024-03" against the stored mask takes its day and time from the seed.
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
        throw std::runtime_error("ORA-01830: date format picture ends before converting entire input string");
    }
    // The day is checked only after every field is read, because a mask may give the day before
    // the month and year. For example, "2023-02-29" throws ORA-01839.
    if (date.day > daysInMonth(date.year, date.month)) {
        throw std::runtime_error("ORA-01839: date not valid for month specified");
    }
    return date;
}

const Mask& storedDateMask() {
    // The stored mask is parsed once, on the first call; C++ makes the initialisation of this
    // static local run only once, even across threads.
    static const Mask mask = parseMask("yyyy-mm-dd hh24:mi:ss");
    return mask;
}

DateTime currentMonthStart() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, 1, 0, 0, 0};
}

} // namespace vellum::db::datemask
