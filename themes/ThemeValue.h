#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <optional>

// Colours in theme files are colour numbers: red + green × 256 + blue × 65536.
inline constexpr qint64 ThemeColourLimit = 0xFFFFFF;

// The colour of a colour number; nullopt outside 0 .. ThemeColourLimit.
std::optional<QColor> LIB_ThemeColour(qint64 number);
// "255,0,0": three numbers 0-255 for red, green and blue, as one colour number.
std::optional<qint64> LIB_RGBColorNumber(const QString& text);
// Two prefix characters and hexadecimal digits ("&HFF8000"), as one colour number.
std::optional<qint64> LIB_StrColorNumber(const QString& text);

// A parameter's value text converted by its type (names ignore case): "Long", "CBool", "Integer",
// "String", "Double" and "LongColor" stay text for the assignment to convert; "Picture" is the picture
// of the file named relative to themeFolder; "RGBColor" and "StrColor" are colour numbers. nullopt for
// an unknown type or a value that cannot be converted.
std::optional<QVariant> LIB_ThemeValue(const QString& type, const QString& text, const QString& themeFolder);

// A value on its way to a member of type target: numbers become colours for colour members, and
// everything else goes through QVariant's conversions. nullopt when it does not fit.
std::optional<QVariant> LIB_FitThemeValue(const QVariant& value, QMetaType target);
