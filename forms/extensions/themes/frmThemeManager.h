#pragma once

#include "cTheme.h"

#include <QDialog>
#include <QString>
#include <optional>

class cThemesCollection;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// The theme manager: the main window's themes as a tree, the one in use marked, with Install, UnInstall,
// Upgrade and Apply. Packages are zip archives ("*.htz") unpacked into a new folder under the theme folder.
class frmThemeManager : public QDialog {
    Q_OBJECT
public:
    // The marker after the name of the theme in use.
    static constexpr const char* InUseMarker = "(当前应用主题)";
    // Data role of a node: "K" followed by the theme's id.
    static constexpr int KeyRole = Qt::UserRole;

    explicit frmThemeManager(QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    // The theme of the current node, or nullptr.
    const cTheme* currentTheme() const;

    // After the confirmation, unpacks the package into a new folder and lists its theme; an invalid package
    // leaves nothing behind.
    bool install(const QString& package);
    // After the confirmation, removes the theme of the current node and its folder; not the one in use.
    bool uninstall();
    // Replaces the theme of the current node by the package's theme of the same id.
    bool upgrade(const QString& package);
    // Loads and applies the theme of the current node; it becomes the one in use.
    bool apply();

private:
    void fillTree();
    void showCurrent();
    void enableCommands(bool themeChosen);
    QString choosePackage(const QString& title);
    QString newFolderFor(const QString& package) const;
    std::optional<cTheme> unpack(const QString& package, const QString& folder);
    void select(const QString& key);

    cThemesCollection* m_themes;
    QTreeWidget* m_tree;
    QLabel* m_picture;
    QLabel* m_details;
};
