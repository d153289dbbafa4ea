/*
 * Builds the location context menu from two tables: each verb crossed with each object gives a
 * command key such as "LocationNewCampus", an action and its caption. Three sub-menus follow for
 * moving a node to a campus, branch or team. Every action and sub-menu reports through chosen with
 * a key and an index. The index is 0 for a command and for opening a sub-menu, and the entry's
 * position when an entry is chosen. showCommands and showEntries find their widgets again by
 * object name, so the names set here must match the keys computed later.
 */
#include "LocationMenu.h"

#include <QHash>

namespace {

struct Verb {
    const char* key;
    const char* caption;
};
// The order of these tables sets the menu order: 3 verbs times 4 objects give 12 commands, with a
// separator after each verb's group of four.
const Verb Verbs[] = {{"New", "新增"}, {"Modify", "修改"}, {"Delete", "删除"}};
const Verb Objects[] = {{"Campus", "校区"}, {"Branch", "分馆"}, {"Location", "馆藏地"}, {"Team", "虚拟分馆"}};

QString commandKey(const Verb& verb, const Verb& object) {
    // For example, verb "Modify" and object "Branch" give "LocationModifyBranch".
    return QStringLiteral("Location%1%2").arg(QLatin1String(verb.key), QLatin1String(object.key));
}

// Holds both the move key and the array key of each sub-menu, each mapped to the window key that
// owns that sub-menu.
const QHash<QString, QString>& windowKeys() {
    static const QHash<QString, QString> keys = {
        {QStringLiteral("LocationMoveToCampus"), QStringLiteral("MoveTo")},
        {QStringLiteral("LocationMovetoBranch"), QStringLiteral("MoveTo")},
        {QStringLiteral("LocationMoveToTeam"), QStringLiteral("MoveTo")},
        {QStringLiteral("LocationCampus"), QStringLiteral("Campus")},
        {QStringLiteral("LocationBranch"), QStringLiteral("Branch")},
        {QStringLiteral("LocationTeam"), QStringLiteral("Team")},
    };
    return keys;
}

} // namespace

LocationMenu::LocationMenu(QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("mnuLocation"));
    for (const Verb& verb : Verbs) {
        for (const Verb& object : Objects) {
            const QString key = commandKey(verb, object);
            // command(key) always finds this key, because the key is built from the same two
            // tables it searches.
            QAction* action = addAction(command(key)->caption);
            action->setObjectName(key);
            // The key is captured by value, so each action reports its own command.
            connect(action, &QAction::triggered, this, [this, key] { emit chosen(key, 0); });
        }
        addSeparator();
    }
    addArray(QStringLiteral("LocationMoveToCampus"), QStringLiteral("LocationCampus"),
             QStringLiteral("移至校区"));
    addArray(QStringLiteral("LocationMovetoBranch"), QStringLiteral("LocationBranch"),
             QStringLiteral("移至分馆"));
    addArray(QStringLiteral("LocationMoveToTeam"), QStringLiteral("LocationTeam"),
             QStringLiteral("移至虚拟分馆"));
}

void LocationMenu::addArray(const QString& moveKey, const QString& arrayKey, const QString& caption) {
    QMenu* array = addMenu(caption);
    array->setObjectName(arrayKey);
    // The sub-menu is named by its array key and its menu action by its move key, so
    // findChild<QMenu*> can only match the array key.
    array->menuAction()->setObjectName(moveKey);
    // Opening the sub-menu emits its move key with index 0 before any entry is chosen, which lets
    // the owning window refill it through showEntries.
    connect(array, &QMenu::aboutToShow, this, [this, moveKey] { emit chosen(moveKey, 0); });
    connect(array, &QMenu::triggered, this, [this, array, arrayKey](QAction* entry) {
        // The index is the entry's position among the sub-menu's actions: the third entry gives 2.
        emit chosen(arrayKey, array->actions().indexOf(entry));
    });
}

void LocationMenu::showCommands(const std::function<CommandState(const Command&)>& state) {
    for (const Verb& verb : Verbs) {
        for (const Verb& object : Objects) {
            const QString key = commandKey(verb, object);
            const CommandState shown = state(*command(key));
            QAction* action = findChild<QAction*>(key);
            action->setVisible(shown.offered);
            // A command that is not offered is also disabled, whatever its enabled flag says.
            action->setEnabled(shown.offered && shown.enabled);
        }
    }
}

void LocationMenu::showEntries(const QString& windowKey, const std::vector<Entry>& entries) {
    for (auto it = windowKeys().cbegin(); it != windowKeys().cend(); ++it) {
        // Move keys name QActions and not QMenus, so this finds nothing for them; only the three
        // sub-menus are handled.
        if (QMenu* array = findChild<QMenu*>(it.key())) {
            const bool own = *it == windowKey;
            // Sub-menus of other windows are emptied as well as hidden.
            fillArray(array, own ? entries : std::vector<Entry>{});
            array->menuAction()->setVisible(own);
        }
    }
}

// A sub-menu without an entry to choose is greyed: no location is selected, or there is nowhere else
// to move it. The old entries go later: the move that refills the menu runs inside the chosen entry's
// trigger.
void LocationMenu::fillArray(QMenu* array, const std::vector<Entry>& entries) {
    for (QAction* old : array->actions()) {
        // Removing the action before deleting it keeps actions() to the new entries, so the
        // indexes emitted on a choice count only those entries.
        array->removeAction(old);
        old->deleteLater();
    }
    bool choosable = false;
    for (const Entry& entry : entries) {
        QAction* action = array->addAction(entry.name);
        action->setData(entry.code);
        action->setEnabled(entry.enabled);
        choosable = choosable || entry.enabled;
    }
    // An empty list leaves the sub-menu disabled.
    array->menuAction()->setEnabled(choosable);
}

std::optional<LocationMenu::Command> LocationMenu::command(const QString& key) {
    for (const Verb& verb : Verbs) {
        for (const Verb& object : Objects) {
            // Searches all 12 combinations; the verb key becomes the toolbar key.
            if (key == commandKey(verb, object))
                return Command{.toolbarKey = QLatin1String(verb.key),
                               .noun = QString::fromUtf8(object.caption),
                               .caption =
                                   QString::fromUtf8(verb.caption) + QString::fromUtf8(object.caption)};
        }
    }
    // Sub-menu keys and any other unknown key give nothing.
    return std::nullopt;
}

std::optional<QString> LocationMenu::windowKey(const QString& key) {
    // Only the six keys of windowKeys have a window key.
    if (const auto it = windowKeys().constFind(key); it != windowKeys().cend())
        return *it;
    return std::nullopt;
}
