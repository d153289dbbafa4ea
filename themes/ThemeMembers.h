#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Reaching a window's or control's members by name, as theme files name them. The names that themes
// written for the earlier client use for colours, captions, fonts and pictures mean the Qt members
// that do the same; every other name is a Qt property, matched ignoring case.

// Assigns value to the named member; false when there is no such member or the value does not fit.
bool LIB_ThemeSetProperty(QObject& target, const QString& name, const QVariant& value);
// Calls the named slot or invokable method with arguments converted to its parameter types; false when
// none of that name takes as many arguments, an argument does not fit, or there are more than three.
bool LIB_ThemeCallMethod(QObject& target, const QString& name, const QVariantList& arguments);

// A window as themes see it: a top-level window, or the content of a maintenance window's frame.
bool LIB_IsThemeWindow(const QObject& object);
// The control of a window by name and index: with an index, the control named name + index ("cmdOk1"),
// else the index-th control of that name counted from 0; without one, the first of that name.
QObject* LIB_FindThemeControl(QObject& window, const QString& name, const QString& index);
