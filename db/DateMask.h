#pragma once

#include <string>
#include <string_view>
#include <vector>

// Oracle's date format masks (yyyy, yy, mm, dd, hh24, hh12, hh, mi, ss, separators, quoted text) for
// to_char and to_date on SQLite. Failures throw std::runtime_error carrying Oracle's ORA- message.
namespace vellum::db::datemask {

struct DateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

struct MaskToken;

// Either a field or literal text; separators match any punctuation when parsing, quoted text only itself.
struct MaskItem {
    const MaskToken* field = nullptr;
    std::string literal;
    bool quoted = false;
};
using Mask = std::vector<MaskItem>;

Mask parseMask(std::string_view text);
std::string formatDate(const DateTime& date, const Mask& mask);
// Fields the text does not reach keep their value from `date`; Oracle stops quietly when the text ends.
DateTime parseDate(std::string_view text, const Mask& mask, DateTime date);
// Dates live in the database as 'YYYY-MM-DD HH:MM:SS' or 'YYYY-MM-DD' text.
const Mask& storedDateMask();
// Oracle fills what a to_date mask leaves out with the first day of the current month, midnight.
DateTime currentMonthStart();

} // namespace vellum::db::datemask
