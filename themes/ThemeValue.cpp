/*
 * Converts theme-file value text into QVariants and fits them to member types. LIB_ThemeValue
 * picks the conversion by type name: text types stay QString, Picture loads a pixmap relative to
 * the theme folder, and RGBColor or StrColor become qint64 colour numbers. LIB_FitThemeValue runs
 * later, at assignment, turning colour numbers, QColor values or colour names into QColor for
 * colour members and relying on QVariant::convert for everything else.
 */
#include "ThemeValue.h"

#include <QDir>
#include <QPixmap>
#include <QStringList>

namespace {

constexpr int ColourComponents = 3;
constexpr int ComponentLimit = 255;
constexpr int GreenFactor = 256;
constexpr int BlueFactor = 256 * 256;
// StrColor values carry a two-character prefix ("&H") before the digits.
constexpr int StrColorPrefix = 2;
constexpr int Hexadecimal = 16;

enum class ValueType { Text, Picture, RGBColor, StrColor };

// An unknown type name gives nullopt, which makes the parameter be skipped.
std::optional<ValueType> valueType(const QString& type) {
    const struct {
        const char* name;
        ValueType type;
    } types[] = {
        {"Long", ValueType::Text},       {"CBool", ValueType::Text},        {"Integer", ValueType::Text},
        {"String", ValueType::Text},     {"Double", ValueType::Text},       {"LongColor", ValueType::Text},
        {"Picture", ValueType::Picture}, {"RGBColor", ValueType::RGBColor}, {"StrColor", ValueType::StrColor},
    };
    for (const auto& entry : types) {
        if (type.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    return std::nullopt;
}

std::optional<QVariant> picture(const QString& text, const QString& themeFolder) {
    // A missing or unreadable file gives a null pixmap and so nullopt.
    const QPixmap pixmap(QDir(themeFolder).filePath(text.trimmed()));
    if (pixmap.isNull())
        return std::nullopt;
    return QVariant(pixmap);
}

std::optional<QVariant> number(std::optional<qint64> value) {
    if (!value)
        return std::nullopt;
    return QVariant(*value);
}

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// A colour member takes a colour number, as a number or as decimal text ("LongColor").
std::optional<QColor> colourOf(const QVariant& value) {
    bool isDecimal = false;
    const qint64 colourNumber = value.toLongLong(&isDecimal);
    // The type check keeps values such as bools, which also convert to a number, out of the
    // colour-number path; "255" is pure red, and an out-of-range number gives nullopt without
    // trying names.
    if (isDecimal && (isNumber(value) || value.typeId() == QMetaType::QString))
        return LIB_ThemeColour(colourNumber);
    if (value.typeId() == QMetaType::QColor)
        return value.value<QColor>();
    // Anything else is tried as a colour name or #RRGGBB text.
    if (const QColor named = QColor::fromString(value.toString()); named.isValid())
        return named;
    return std::nullopt;
}

} // namespace

std::optional<QColor> LIB_ThemeColour(qint64 number) {
    if (number < 0 || number > ThemeColourLimit)
        return std::nullopt;
    const int value = static_cast<int>(number);
    // Red is the low byte: 33023 gives 33023 % 256 = 255 red, 33023 / 256 % 256 = 128 green and
    // 33023 / 65536 = 0 blue.
    return QColor(value % GreenFactor, value / GreenFactor % GreenFactor, value / BlueFactor);
}

std::optional<qint64> LIB_RGBColorNumber(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != ColourComponents)
        return std::nullopt;
    qint64 result = 0;
    const int factors[ColourComponents] = {1, GreenFactor, BlueFactor};
    for (int i = 0; i < ColourComponents; ++i) {
        bool ok = false;
        const int component = parts[i].trimmed().toInt(&ok);
        if (!ok || component < 0 || component > ComponentLimit)
            return std::nullopt;
        // "255,128,0" gives 255 + 128 × 256 + 0 × 65536 = 33023; anything other than exactly three
        // parts each within 0-255 is refused.
        result += qint64{component} * factors[i];
    }
    return result;
}

std::optional<qint64> LIB_StrColorNumber(const QString& text) {
    bool ok = false;
    // The prefix is dropped unchecked and the rest read as hex with blue first: "&HFF8000" is
    // 16744448, which LIB_ThemeColour turns into red 0, green 128, blue 255; the range is checked
    // there, not here.
    const qint64 result = text.mid(StrColorPrefix).trimmed().toLongLong(&ok, Hexadecimal);
    if (!ok)
        return std::nullopt;
    return result;
}

std::optional<QVariant> LIB_ThemeValue(const QString& type, const QString& text, const QString& themeFolder) {
    const auto kind = valueType(type);
    if (!kind)
        return std::nullopt;
    switch (*kind) {
    case ValueType::Text:
        // Numeric and boolean types stay text here and are converted to the member's type by
        // LIB_FitThemeValue.
        return QVariant(text);
    case ValueType::Picture:
        return picture(text, themeFolder);
    case ValueType::RGBColor:
        return number(LIB_RGBColorNumber(text));
    case ValueType::StrColor:
        return number(LIB_StrColorNumber(text));
    }
    return std::nullopt;
}

std::optional<QVariant> LIB_FitThemeValue(const QVariant& value, QMetaType target) {
    if (target.id() == QMetaType::QColor) {
        const auto colour = colourOf(value);
        if (!colour)
            return std::nullopt;
        return QVariant(*colour);
    }
    QVariant fitted = value;
    // A failed QVariant conversion gives nullopt instead of a default value.
    if (!fitted.convert(target))
        return std::nullopt;
    return fitted;
}
