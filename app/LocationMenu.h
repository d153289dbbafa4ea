#pragma once

#include <QMenu>
#include <functional>
#include <optional>
#include <vector>

// The context menu the campus, branch and location windows share: new, modify and delete for each kind
// of node, and three sub-menus that the windows fill with their campuses, branches and virtual
// branches. Opening a sub-menu is its "MoveTo" command; choosing an entry passes the entry's index.
// The active window decides what is offered: the commands of its kinds of node and its own sub-menu.
class LocationMenu : public QMenu {
    Q_OBJECT
public:
    // One entry of a sub-menu: the grouping's name as caption, its code as the entry's data.
    struct Entry {
        QString code;
        QString name;
        bool enabled = true;
    };

    // A command of the menu: the toolbar key it stands for ("LocationNewCampus" is "New"), the kind
    // of node it is about ("校区") and its caption ("新增校区").
    struct Command {
        QString toolbarKey;
        QString noun;
        QString caption;
    };
    struct CommandState {
        bool offered = false;
        bool enabled = false;
    };

    explicit LocationMenu(QWidget* parent = nullptr);

    // Shows the commands the active window offers, each enabled as it says.
    void showCommands(const std::function<CommandState(const Command&)>& state);
    // Refills the sub-menu a window assigns through ("Campus", "Branch", "Team") and shows it alone,
    // enabled while one of its entries is; the others belong to windows that are not open.
    void showEntries(const QString& windowKey, const std::vector<Entry>& entries);

    static std::optional<Command> command(const QString& key);
    // The key the organisation windows take from the menu themselves ("LocationMoveToCampus" is "MoveTo").
    static std::optional<QString> windowKey(const QString& key);

signals:
    void chosen(const QString& key, int index);

private:
    void addArray(const QString& moveKey, const QString& arrayKey, const QString& caption);
    void fillArray(QMenu* array, const std::vector<Entry>& entries);
};
