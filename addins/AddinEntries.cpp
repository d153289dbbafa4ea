#include "AddinEntries.h"

#include "AddinDispatch.h"
#include "cAddinsCollection.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

const QString MainMenuSegment = QStringLiteral("%MainMenu%");
const QString StandardToolbar = QStringLiteral("tbrStandard");
const QString TrueValue = QStringLiteral("true");

QString attributeOf(const cExtenItem& item, const char* name) {
    return item.GetAttributeValue(QLatin1String(name));
}

// An entry of a menu or the menu bar by key: its own object name, or its sub-menu's. No key names
// no entry (separators and the menu bar's entries have no name).
QAction* entryByKey(const QWidget& container, const QString& key) {
    if (key.isEmpty())
        return nullptr;
    for (QAction* action : container.actions()) {
        if (action->objectName() == key || (action->menu() != nullptr && action->menu()->objectName() == key))
            return action;
    }
    return nullptr;
}

// After the entry: before the one that follows it, or at the end.
QAction* followingEntry(const QWidget& container, QAction* entry) {
    const QList<QAction*> actions = container.actions();
    return actions.value(actions.indexOf(entry) + 1);
}

void placeEntry(QWidget& container, QAction* action, const cExtenItem& item) {
    if (QAction* before = entryByKey(container, attributeOf(item, "insertbefore"))) {
        container.insertAction(before, action);
        return;
    }
    if (QAction* after = entryByKey(container, attributeOf(item, "insertafter"))) {
        container.insertAction(followingEntry(container, after), action);
        return;
    }
    container.addAction(action);
}

QAction* menuEntry(QWidget& container, const cExtenItem& item) {
    const QString id = attributeOf(item, "id");
    const QString label = attributeOf(item, "label");
    if (attributeOf(item, "menu").compare(TrueValue, Qt::CaseInsensitive) == 0) {
        auto* menu = new QMenu(label, &container);
        menu->setObjectName(id);
        return menu->menuAction();
    }
    auto* action = new QAction(label, &container);
    action->setObjectName(id);
    QObject::connect(action, &QAction::triggered, action,
                     [id] { LIB_AddinDispatch(AddinMenuPath, AddinMenuItem, id); });
    return action;
}

QWidget* menuContainer(QMainWindow& mainWindow, const QString& key) {
    if (key.isEmpty())
        return mainWindow.menuBar();
    return mainWindow.findChild<QMenu*>(key);
}

void addMenuItems(const cAddinsCollection& addins, QMainWindow& mainWindow) {
    std::vector<const cExtension*> extensions;
    addins.GetExtensByPath(AddinMenuPath, extensions);
    for (const cExtension* extension : extensions) {
        QWidget* container = menuContainer(mainWindow, extension->GetChildPathKey(MainMenuSegment));
        if (container == nullptr)
            continue;
        for (const cExtenItem& item : extension->Items) {
            if (item.Name.compare(AddinMenuItem, Qt::CaseInsensitive) == 0)
                placeEntry(*container, menuEntry(*container, item), item);
        }
    }
}

// A command for a key the toolbar has a button for goes to that button (while no window of the main
// window's own takes it); any other key gets a button of its own, with its add-in's icon.
void addCommandItems(const cAddinsCollection& addins, QMainWindow& mainWindow) {
    auto* toolbar = mainWindow.findChild<QToolBar*>(StandardToolbar);
    if (toolbar == nullptr)
        return;
    for (const auto& addin : addins) {
        for (const cExtension& extension : addin->Extensions) {
            if (!extension.ValidPath(AddinToolbarPath))
                continue;
            for (const cExtenItem& item : extension.Items) {
                const QString id = attributeOf(item, "id");
                if (item.Name.compare(AddinToolbarItem, Qt::CaseInsensitive) != 0 ||
                    entryByKey(*toolbar, id) != nullptr)
                    continue;
                QAction* action = toolbar->addAction(QIcon(addin->icon),
                                                     item.GetAttributeValue(QStringLiteral("label"), id));
                action->setObjectName(id);
                QObject::connect(action, &QAction::triggered, action,
                                 [id] { LIB_AddinDispatch(AddinToolbarPath, AddinToolbarItem, id); });
            }
        }
    }
}

} // namespace

void LIB_AddAddinEntries(const cAddinsCollection& addins, QMainWindow& mainWindow) {
    addMenuItems(addins, mainWindow);
    addCommandItems(addins, mainWindow);
}
