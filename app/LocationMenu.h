#pragma once

#include <QMenu>
#include <optional>
#include <vector>

// The context menu the campus, branch and location windows share: new, modify and delete for each kind
// of node, and three sub-menus that the windows fill with their campuses, branches and virtual
// branches. Opening a sub-menu is its "MoveTo" command; choosing an entry passes the entry's index.
class LocationMenu : public QMenu {
    Q_OBJECT
public:
    // One entry of a sub-menu: the grouping's name as caption, its code as the entry's data.
    struct Entry {
        QString code;
        QString name;
        bool enabled = true;
    };

    explicit LocationMenu(QWidget* parent = nullptr);

    // Refills the sub-menu a window assigns through ("Campus", "Branch", "Team") and empties the
    // others, which belong to windows that are not open.
    void showEntries(const QString& windowKey, const std::vector<Entry>& entries);
    void clearEntries();

    // The toolbar key a command stands for ("LocationNewCampus" is "New").
    static std::optional<QString> toolbarKey(const QString& key);
    // The key the organisation windows take from the menu themselves ("LocationMoveToCampus" is "MoveTo").
    static std::optional<QString> windowKey(const QString& key);

signals:
    void chosen(const QString& key, int index);

private:
    void addArray(const QString& moveKey, const QString& arrayKey, const QString& caption);
    void fillArray(QMenu* array, const std::vector<Entry>& entries);
};
