/*
 * Checks values against a ValueRule and builds typing validators from the same per-kind patterns,
 * so a stored value and a typed one follow one rule.
 */
#include "ValueKind.h"

#include <QDate>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// The regular expression a whole value of the kind matches; empty when any text goes.
QString patternOf(const ValueRule& rule) {
    switch (rule.kind) {
    case ValueKind::Number:
        return QStringLiteral(R"([+-]?(\d+(\.\d*)?|\.\d+))");
    case ValueKind::Integer:
        // Up to nine digits, so the largest is 999999999.
        return QStringLiteral(R"(\d{1,9})");
    case ValueKind::Amount:
        // For example "12.5" and "12." fit, but "12.345" does not, because at most two decimals
        // are allowed.
        return QStringLiteral(R"(\d{1,12}(\.\d{0,2})?)");
    case ValueKind::Date:
        return QStringLiteral(R"(\d{4}-\d{2}-\d{2})");
    case ValueKind::Code:
        return rule.pattern;
    case ValueKind::Text:
    case ValueKind::Check:
    case ValueKind::Choice:
        break;
    }
    return {};
}

QRegularExpression wholeValue(const QString& pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

} // namespace

bool valueFits(const ValueRule& rule, const QString& value) {
    // Every kind, Choice included, accepts an empty value.
    if (value.isEmpty())
        return true;
    switch (rule.kind) {
    case ValueKind::Check:
        return value == QLatin1String("0") || value == QLatin1String("1");
    case ValueKind::Choice:
        return rule.choices.contains(value);
    case ValueKind::Date:
        // Date is checked through QDate, so a day that does not exist fails, even though the text
        // pattern would match it.
        return QDate::fromString(value, DateFormat).isValid();
    default:
        break;
    }
    const QString pattern = patternOf(rule);
    // The value is trimmed first, so " 12 " fits an Integer rule.
    return pattern.isEmpty() || wholeValue(pattern).match(value.trimmed()).hasMatch();
}

QValidator* validatorFor(const ValueRule& rule, QObject* parent) {
    const QString pattern = patternOf(rule);
    if (pattern.isEmpty())
        return nullptr;
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

QString digitsPattern(int width) {
    // For example digitsPattern(4) gives "[0-9]{1,4}".
    return QStringLiteral("[0-9]{1,%1}").arg(width);
}
