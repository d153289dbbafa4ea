#pragma once

#include <QString>
#include <QStringList>

class QObject;
class QValidator;

// What a field or grid cell holds; the kind decides what may be typed into it.
enum class ValueKind {
    Text,    // any text
    Check,   // a flag: "1" ticked, "0" not
    Number,  // a decimal number, signed
    Integer, // a whole number without sign: days, counts, milliseconds
    Amount,  // money: not negative, at most two decimals
    Date,    // a calendar date as yyyy-MM-dd
    Code,    // a code matching the field's pattern
    Choice,  // one of the field's choices
};

// A field's kind with what some kinds need besides.
struct ValueRule {
    ValueKind kind = ValueKind::Text;
    QString pattern{};     // Code: the regular expression a whole value matches
    QStringList choices{}; // Choice: the values offered
};

// Whether a value may be stored in a field of that rule. An empty value always may: whether a
// field must be filled is the window's check, not the kind's.
bool valueFits(const ValueRule& rule, const QString& value);

// A validator that keeps typing within the rule (it lets through what can still become a fit
// value); nullptr for kinds that take any text or are not typed.
QValidator* validatorFor(const ValueRule& rule, QObject* parent);

// The pattern of a code of digits, at most width of them.
QString digitsPattern(int width);
