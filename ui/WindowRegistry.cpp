#include "WindowRegistry.h"

#include <QHash>

namespace {

QHash<QString, WindowFactory>& windows() {
    static QHash<QString, WindowFactory> registry;
    return registry;
}

QHash<QString, ToolFactory>& tools() {
    static QHash<QString, ToolFactory> registry;
    return registry;
}

} // namespace

void registerWindow(const QString& windowName, const WindowFactory& factory) {
    windows().insert(windowName, factory);
}

void registerTool(const QString& windowName, const ToolFactory& factory) {
    tools().insert(windowName, factory);
}

const WindowFactory* findWindow(const QString& windowName) {
    const auto it = windows().constFind(windowName);
    return it == windows().cend() ? nullptr : &*it;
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
