/*
 * Keeps the name-keyed tables of window and tool factories that the registration macros fill.
 * createWindow builds a registered window, gives it its name and kind, and opens it.
 */
#include "WindowRegistry.h"

#include "ChildWindow.h"

#include <QDialog>
#include <QHash>

namespace {

// The tables are created on first use, so registrations that run during the static initialisation
// of other source files find them ready.
QHash<QString, WindowRegistration>& windows() {
    static QHash<QString, WindowRegistration> registry;
    return registry;
}

QHash<QString, ToolFactory>& tools() {
    static QHash<QString, ToolFactory> registry;
    return registry;
}

} // namespace

QString windowKind(const QString& windowName) {
    static const QLatin1String prefix("frm");
    // "frmBaseCode" gives "BaseCode", and a name without the prefix is returned unchanged.
    return windowName.startsWith(prefix) ? windowName.mid(prefix.size()) : windowName;
}

void registerWindow(const QString& windowName, const WindowRegistration& registration) {
    // Registering a name again replaces the earlier registration.
    windows().insert(windowName, registration);
}

// A tool is named by its registration too, so that themes find it by that name.
void registerTool(const QString& windowName, const ToolFactory& factory) {
    tools().insert(windowName, [windowName, factory](QWidget* parent) -> QDialog* {
        QDialog* dialog = factory(parent);
        // A name the dialog sets itself is kept.
        if (dialog != nullptr && dialog->objectName().isEmpty())
            dialog->setObjectName(windowName);
        return dialog;
    });
}

const WindowRegistration* findWindow(const QString& windowName) {
    const auto it = windows().constFind(windowName);
    // Returns a pointer into the table, which a later register or unregister call may invalidate.
    return it == windows().cend() ? nullptr : &*it;
}

ChildWindow* createWindow(const QString& windowName) {
    const WindowRegistration* registration = findWindow(windowName);
    if (registration == nullptr)
        return nullptr;
    ChildWindow* window = registration->create();
    if (window != nullptr) {
        // The identity is set before open, so the window already has its name and kind while it
        // opens.
        window->setIdentity(windowName, windowKind(windowName));
        window->open();
    }
    return window;
}

const ToolFactory* findTool(const QString& windowName) {
    const auto it = tools().constFind(windowName);
    return it == tools().cend() ? nullptr : &*it;
}

void unregisterWindow(const QString& windowName) {
    windows().remove(windowName);
}

void unregisterTool(const QString& windowName) {
    tools().remove(windowName);
}
