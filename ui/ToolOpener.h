#pragma once

#include <QString>
#include <functional>

// How a window opens a tool of the program by its window name, with the same right checks as the main
// window's trees and menus. The main window installs it; without one, nothing opens.
using ToolOpener = std::function<void(const QString& windowName)>;

void setToolOpener(ToolOpener opener);
void openToolByName(const QString& windowName);
