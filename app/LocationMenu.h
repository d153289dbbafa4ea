#pragma once

#include <QMenu>
#include <optional>

// The context menu the campus, branch and location windows share: new, modify and delete for each kind
// of node, and three sub-menus that the windows fill with their campuses, branches and virtual
// branches. Opening a sub-menu is its "MoveTo" command; choosing an entry passes the entry's index.
class LocationMenu : public QMenu {
    Q_OBJECT
public:
    explicit LocationMenu(QWidget* parent = nullptr);

    // The toolbar key a command stands for ("LocationNewCampus" is "New").
    static std::optional<QString> toolbarKey(const QString& key);
    // The key the organisation windows take from the menu themselves ("LocationMoveToCampus" is "MoveTo").
    static std::optional<QString> windowKey(const QString& key);

signals:
    void chosen(const QString& key, int index);

private:
    void addArray(const QString& moveKey, const QString& arrayKey, const QString& caption);
};
