#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QObject;

// A shortcut text "[Kind(Name,arg1,arg2,...)]" taken apart; arguments are numbered from 1 and are
// still the raw texts.
struct ParsedShortcut {
    QString kind;
    QString name;
    QStringList arguments;
};

inline const QString InterfaceKind = QStringLiteral("Interface");
inline const QString ProgramKind = QStringLiteral("Program");

// Nothing when the text has no "]" after its "[", or no ")" after a "(" between them.
std::optional<ParsedShortcut> LIB_ParseShortcut(const QString& shortcut);

// The session value an argument stands for when it equals one of the placeholder codes ("%A001%" ...
// "%E002%", without regard to case), or names a control of mainForm ("%OBJECT%" + object name);
// any other argument is itself. "%B001%" arrives as void* (the session's database object),
// "%OBJECT%..." as QObject* (null when mainForm has no such control), the others as text.
QVariant LIB_AddinArgument(const QString& argument, const QObject* mainForm);

// The database password placeholder: a program started from a shortcut gets the password in its
// environment, under AddinPasswordVariable, and an empty argument in its place.
inline const QString PasswordPlaceholder = QStringLiteral("%B004%");
inline constexpr const char* AddinPasswordVariable = "VELLUM_ADDIN_DB_PASSWORD";
bool LIB_IsPasswordPlaceholder(const QString& argument);

// The product label that "%E001%" gives.
inline const QString ProductLabel = QStringLiteral("VELLUM 3.5");
