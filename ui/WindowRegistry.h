#pragma once

#include "ToolbarKeys.h"

#include <QString>
#include <QStringList>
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

struct WindowRegistration {
    WindowFactory create;
    // The keys of the main window's toolbar that reach the window.
    QStringList toolbarKeys{};
};

// The active-child kind of a window: its name without "frm" ("frmBaseCode" is "BaseCode").
QString windowKind(const QString& windowName);

void registerWindow(const QString& windowName, const WindowRegistration& registration);
void registerTool(const QString& windowName, const ToolFactory& factory);
const WindowRegistration* findWindow(const QString& windowName);
const ToolFactory* findTool(const QString& windowName);
void unregisterWindow(const QString& windowName);
void unregisterTool(const QString& windowName);

// Builds the registered window, names it and opens it (a window that cannot read what it shows is
// closing); null when no window of that name is registered.
ChildWindow* createWindow(const QString& windowName);

// Registers a maintenance window from its own source file, with the toolbar keys it takes:
//   VELLUM_REGISTER_WINDOW(frmPress, New, Modify, Delete, Search)
// The forms are linked as an object library, so the registration is never dropped.
#define VELLUM_REGISTER_WINDOW(ClassName, ...) VELLUM_REGISTER_WINDOW_AS(ClassName, ClassName, __VA_ARGS__)

// Registers a window under a name of its own, built by a constructor call; one class can so serve
// several windows, each from its own definition:
//   VELLUM_REGISTER_WINDOW_AS(frmCircNewBook, frmNewBook(CirculationNewBooks), New, Modify, Delete)
#define VELLUM_REGISTER_WINDOW_AS(WindowName, Construction, ...)                                             \
    namespace {                                                                                              \
    const bool registered_##WindowName =                                                                     \
        (registerWindow(QStringLiteral(#WindowName), {.create = [] { return new Construction; },             \
                                                      .toolbarKeys =                                         \
                                                          [] {                                               \
                                                              using namespace toolbar;                       \
                                                              return QStringList{__VA_ARGS__};               \
                                                          }()}),                                             \
         true);                                                                                              \
    }

#define VELLUM_REGISTER_TOOL(ClassName)                                                                      \
    namespace {                                                                                              \
    const bool registered_##ClassName =                                                                      \
        (registerTool(QStringLiteral(#ClassName), [](QWidget* parent) { return new ClassName(parent); }),    \
         true);                                                                                              \
    }
