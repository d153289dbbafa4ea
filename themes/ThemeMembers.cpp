/*
 * Resolves the member names theme files use on Qt objects. LIB_ThemeSetProperty matches the name,
 * ignoring case, against PropertyAliases, whose setters map the earlier client's colour, caption,
 * font and picture names onto palette roles, title or text, the font property and pixmap or icon
 * properties; any other name is written as a writable Qt property. Values pass through
 * LIB_FitThemeValue for the member's type first, and any failure yields false. LIB_ThemeCallMethod
 * matches a non-signal method by name and argument count and invokes it directly.
 */
#include "ThemeMembers.h"

#include "ThemeValue.h"

#include <QFont>
#include <QIcon>
#include <QMdiSubWindow>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <optional>
#include <span>

namespace {

// Bounded by the three QGenericArgument slots that LIB_ThemeCallMethod passes to invoke.
constexpr qsizetype MaxMethodArguments = 3;

// Inherited properties are included; the first writable name match wins, and a read-only match
// counts as absent.
std::optional<QMetaProperty> findProperty(const QObject& target, const QString& name) {
    const QMetaObject* meta = target.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (name.compare(QLatin1String(property.name()), Qt::CaseInsensitive) == 0 && property.isWritable())
            return property;
    }
    return std::nullopt;
}

bool writeProperty(QObject& target, const char* name, const QVariant& value) {
    const auto property = findProperty(target, QLatin1String(name));
    if (!property)
        return false;
    // Converted to the property's own type; no conversion, or a write the object refuses, gives
    // false.
    const auto fitted = LIB_FitThemeValue(value, property->metaType());
    return fitted && property->write(&target, *fitted);
}

// The first of the given Qt properties the target has.
bool writeFirstProperty(QObject& target, std::initializer_list<const char*> names, const QVariant& value) {
    // Later names are tried only when earlier ones are absent, not when a write fails.
    for (const char* name : names) {
        if (findProperty(target, QLatin1String(name)))
            return writeProperty(target, name, value);
    }
    return false;
}

using ColourRoles = std::span<const QPalette::ColorRole>;
constexpr QPalette::ColorRole WindowBackRoles[] = {QPalette::Window, QPalette::Button};
constexpr QPalette::ColorRole WindowForeRoles[] = {QPalette::WindowText, QPalette::ButtonText};
constexpr QPalette::ColorRole ControlBackRoles[] = {QPalette::Window, QPalette::Base, QPalette::AlternateBase,
                                                    QPalette::Button};
constexpr QPalette::ColorRole ControlForeRoles[] = {QPalette::WindowText, QPalette::Text,
                                                    QPalette::ButtonText};

// Only widgets take colours, and every listed role gets the same one.
bool setPaletteColour(QObject& target, ColourRoles roles, const QVariant& value) {
    auto* widget = qobject_cast<QWidget*>(&target);
    const auto colour = LIB_FitThemeValue(value, QMetaType::fromType<QColor>());
    if (widget == nullptr || !colour)
        return false;
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : roles)
        palette.setColor(role, colour->value<QColor>());
    widget->setPalette(palette);
    return true;
}

// A window's back colour is its background and that of its buttons, menus and bars; a control's also
// fills its fields. Children inherit both, fore colours alike.
bool setBackColour(QObject& target, const QVariant& value) {
    const ColourRoles roles =
        LIB_IsThemeWindow(target) ? ColourRoles(WindowBackRoles) : ColourRoles(ControlBackRoles);
    if (!setPaletteColour(target, roles, value))
        return false;
    // Autofill makes the Window role paint behind the widget; the cast is non-null since
    // setPaletteColour fails for non-widgets.
    qobject_cast<QWidget*>(&target)->setAutoFillBackground(true);
    return true;
}

bool setForeColour(QObject& target, const QVariant& value) {
    const ColourRoles roles =
        LIB_IsThemeWindow(target) ? ColourRoles(WindowForeRoles) : ColourRoles(ControlForeRoles);
    return setPaletteColour(target, roles, value);
}

bool setCaption(QObject& target, const QVariant& value) {
    if (LIB_IsThemeWindow(target))
        return writeProperty(target, "windowTitle", value);
    return writeFirstProperty(target, {"text", "title", "windowTitle"}, value);
}

template <class Change> bool changeFont(QObject& target, const QVariant& value, Change change) {
    const auto property = findProperty(target, QStringLiteral("font"));
    if (!property)
        return false;
    // Read, changed and written back whole, so other font attributes stay; a change returning
    // false leaves the property untouched.
    QFont font = property->read(&target).value<QFont>();
    if (!change(font, value))
        return false;
    return property->write(&target, font);
}

bool setFontName(QObject& target, const QVariant& value) {
    return changeFont(target, value, [](QFont& font, const QVariant& name) {
        // The empty case returns false after setting the family, so that font is never written.
        font.setFamily(name.toString());
        return !name.toString().isEmpty();
    });
}

bool setFontSize(QObject& target, const QVariant& value) {
    return changeFont(target, value, [](QFont& font, const QVariant& size) {
        bool ok = false;
        const double points = size.toDouble(&ok);
        // "10.5" sets 10.5 points; text that is not a number, and zero or less, are refused.
        if (!ok || points <= 0)
            return false;
        font.setPointSizeF(points);
        return true;
    });
}

template <void (QFont::*Setter)(bool)> bool setFontFlag(QObject& target, const QVariant& value) {
    return changeFont(target, value, [](QFont& font, const QVariant& flag) {
        const auto fitted = LIB_FitThemeValue(flag, QMetaType::fromType<bool>());
        if (!fitted)
            return false;
        (font.*Setter)(fitted->toBool());
        return true;
    });
}

QVariant asIcon(const QVariant& value) {
    // Picture values arrive as QPixmap but icon properties hold QIcon; other values pass
    // unchanged.
    return value.typeId() == QMetaType::QPixmap ? QVariant(QIcon(value.value<QPixmap>())) : value;
}

// A picture is a label's pixmap, a button's or command's icon, or a window's icon.
bool setPicture(QObject& target, const QVariant& value) {
    if (findProperty(target, QStringLiteral("pixmap")))
        return writeProperty(target, "pixmap", value);
    return writeFirstProperty(target, {"icon", "windowIcon"}, asIcon(value));
}

bool setIcon(QObject& target, const QVariant& value) {
    // Windows take it as window icon even when they also have an icon property.
    if (LIB_IsThemeWindow(target))
        return writeProperty(target, "windowIcon", asIcon(value));
    return setPicture(target, value);
}

struct PropertyAlias {
    const char* name;
    bool (*set)(QObject& target, const QVariant& value);
};

// The earlier client's member names and the Qt members that do the same.
const std::array<PropertyAlias, 10> PropertyAliases{{
    {.name = "BackColor", .set = setBackColour},
    {.name = "ForeColor", .set = setForeColour},
    {.name = "Caption", .set = setCaption},
    {.name = "FontName", .set = setFontName},
    {.name = "FontSize", .set = setFontSize},
    {.name = "FontBold", .set = setFontFlag<&QFont::setBold>},
    {.name = "FontItalic", .set = setFontFlag<&QFont::setItalic>},
    {.name = "FontUnderline", .set = setFontFlag<&QFont::setUnderline>},
    {.name = "Picture", .set = setPicture},
    {.name = "Icon", .set = setIcon},
}};

// Overloads differ only by count here: the first slot or invokable in meta-object order with the
// name and count wins.
std::optional<QMetaMethod> findMethod(const QObject& target, const QString& name, qsizetype argumentCount) {
    const QMetaObject* meta = target.metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal && method.parameterCount() == argumentCount &&
            name.compare(QLatin1String(method.name()), Qt::CaseInsensitive) == 0)
            return method;
    }
    return std::nullopt;
}

} // namespace

bool LIB_ThemeSetProperty(QObject& target, const QString& name, const QVariant& value) {
    // An alias never falls through to a Qt property of the same name; the setter's result is
    // final.
    for (const PropertyAlias& alias : PropertyAliases) {
        if (name.compare(QLatin1String(alias.name), Qt::CaseInsensitive) == 0)
            return alias.set(target, value);
    }
    return writeProperty(target, name.toLatin1().constData(), value);
}

bool LIB_ThemeCallMethod(QObject& target, const QString& name, const QVariantList& arguments) {
    if (arguments.size() > MaxMethodArguments)
        return false;
    const auto method = findMethod(target, name, arguments.size());
    if (!method)
        return false;
    // Each QGenericArgument only points at data in values, which must outlive invoke; unused slots
    // stay default, meaning no argument.
    std::array<QVariant, MaxMethodArguments> values;
    std::array<QGenericArgument, MaxMethodArguments> passed;
    for (int i = 0; i < arguments.size(); ++i) {
        const auto fitted = LIB_FitThemeValue(arguments[i], method->parameterMetaType(i));
        // A misfit aborts before the call, so the method never runs with some arguments
        // unconverted.
        if (!fitted)
            return false;
        values[i] = *fitted;
        passed[i] = QGenericArgument(method->parameterMetaType(i).name(), values[i].constData());
    }
    return method->invoke(&target, Qt::DirectConnection, passed[0], passed[1], passed[2]);
}

bool LIB_IsThemeWindow(const QObject& object) {
    const auto* widget = qobject_cast<const QWidget*>(&object);
    // The widget inside a QMdiSubWindow counts, since the frame, not its content, is the window
    // there.
    return widget != nullptr &&
           (widget->isWindow() || qobject_cast<const QMdiSubWindow*>(widget->parentWidget()) != nullptr);
}

QObject* LIB_FindThemeControl(QObject& window, const QString& name, const QString& index) {
    if (index.trimmed().isEmpty())
        return window.findChild<QObject*>(name);
    bool ok = false;
    // Index " 2" with name cmdOk takes cmdOk2 if present, else the third object named cmdOk;
    // value() gives nullptr past the end, as do negative or non-numeric indices.
    const int position = index.trimmed().toInt(&ok);
    if (!ok || position < 0)
        return nullptr;
    if (QObject* numbered = window.findChild<QObject*>(name + QString::number(position)))
        return numbered;
    return window.findChildren<QObject*>(name).value(position);
}
