#pragma once

#include <QString>
#include <functional>

// Where the main window hands the commands that none of its windows takes: toolbar buttons with
// "%frmMain%\%Toolbar%\Standard" and "CommandItem", menu commands with "%frmMain%\%MainMenu%" and
// "MenuItem". Nothing happens until the add-in framework installs its handler.
inline const QString AddinToolbarPath = QStringLiteral("%frmMain%\\%Toolbar%\\Standard");
inline const QString AddinToolbarItem = QStringLiteral("CommandItem");
inline const QString AddinMenuPath = QStringLiteral("%frmMain%\\%MainMenu%");
inline const QString AddinMenuItem = QStringLiteral("MenuItem");

void LIB_AddinDispatch(const QString& path, const QString& itemType, const QString& key);

using AddinHandler = std::function<void(const QString& path, const QString& itemType, const QString& key)>;
// Installs the framework's handler; an empty handler drops the commands again.
void LIB_SetAddinHandler(AddinHandler handler);
