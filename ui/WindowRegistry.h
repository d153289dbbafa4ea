#pragma once

#include <QString>
#include <functional>

class ChildWindow;
class QDialog;
class QWidget;

// Windows make themselves known by their name ("frmBaseCode"); the main window's function table
// names the window each function opens and disables functions whose window is not registered.
// The name is a window's whole identity: a registered window is created with it as its object
// name and with the kind derived from it; a tool gets it as its object name.
using WindowFactory = std::function<ChildWindow*()>;
using ToolFactory = std::function<QDialog*(QWidget* parent)>;

// The active-child kind of a window: its name without "frm" ("frmBaseCode" is "BaseCode").
QString windowKind(const QString& windowName);

void registerWindow(const QString& windowName, const WindowFactory& factory);
void registerTool(const QString& windowName, const ToolFactory& factory);
const WindowFactory* findWindow(const QString& windowName);
const ToolFactory* findTool(const QString& windowName);
void unregisterWindow(const QString& windowName);
void unregisterTool(const QString& windowName);

// Registers a maintenance window from its own source file:
//   VELLUM_REGISTER_WINDOW(frmBaseCode)
// The forms are linked as an object library, so the registration is never dropped.
#define VELLUM_REGISTER_WINDOW(ClassName)                                                                    \
    namespace {                                                                                              \
    const bool registered_##ClassName =                                                                      \
        (registerWindow(QStringLiteral(#ClassName), [] { return new ClassName; }), true);                    \
    }

#define VELLUM_REGISTER_TOOL(ClassName)                                                                      \
    namespace {                                                                                              \
    const bool registered_##ClassName =                                                                      \
        (registerTool(QStringLiteral(#ClassName), [](QWidget* parent) { return new ClassName(parent); }),    \
         true);                                                                                              \
    }
