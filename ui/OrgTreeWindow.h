#pragma once

#include "ChildWindow.h"
#include "LocationPanel.h"
#include "OrgTree.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QStackedWidget;

// What one grouping window declares: its grouping table, the column of location_lst that holds the
// grouping, its texts, codes and log rows.
struct OrgTreeDefinition {
    QString kind;     // the main window's kind of the window
    QString title;    // window caption
    QString rootText; // "校区", "分馆", "虚拟分馆"
    NodeCommandRules commands;
    QString levelSql; // code and name of every grouping, in tree order
    QString table;
    QString codeColumn;
    QString nameColumn;
    QString locationColumn;             // column of location_lst holding the grouping's code
    std::optional<OrgLevel> fixedLevel; // shown first, takes locations, offers no command
    bool orphansUnderRoot = false;      // locations of no grouping hang under the root
    QString menuKey;                    // "Campus", "Branch", "Team": assignment through a menu index
    std::function<std::optional<QString>(const QStringList& codes)> proposeCode;
    QString newNamePrefix; // groupings created at once are named this + code; empty: the window asks
    QString newLog;
    QString renameLog;
    QString deleteLog;
    QString deleteWarning; // a grouping that still has locations is not deleted
    QString help;
};

// The shared behaviour of the campus, branch and virtual-branch windows: the tree, the read-only
// location panel, node-kind commands with captions following the node, new groupings and in-place
// renaming, deletes guarded by the grouping's locations, moves of a location to another grouping
// by menu index or drag and drop. Every change reloads the program-wide location lists and raises
// organisationChanged, on which the main window rebuilds its assignment menus.
class OrgTreeWindow : public ChildWindow {
    Q_OBJECT
public:
    void subOperate(const QString& key, int argument = 0) override;

    OrgTree* tree() const { return m_tree; }
    LocationPanel* panel() const { return m_panel; }
    const OrgTreeDefinition& definition() const { return m_definition; }

    // The entries of the main window's assignment menu, in menu order (fixed grouping first).
    std::vector<OrgLevel> menuEntries() const;
    // Whether an entry of the assignment menu is offered for the selected location.
    bool menuEntryEnabled(int index) const;
    // The toolbar caption of "New", "Modify" or "Delete" for the selected node.
    QString commandCaption(const QString& key) const;
    QString keyCaption(const QString& key) const override { return commandCaption(key); }

    std::optional<QString> proposedCode() const;
    // Moves a location node's location to the grouping of a level node; false when nothing moved.
    bool moveLocation(const QString& locationNodeKey, const QString& targetLevelKey);
    bool renameLevel(const QString& code, const QString& name);
    void select(const QString& key);

signals:
    // Groupings or locations changed (or the selection did): the assignment menus are rebuilt.
    void organisationChanged();
    // The captions of New, Modify and Delete follow the selected node.
    void commandCaptionsChanged();

protected:
    OrgTreeWindow(OrgTreeDefinition definition, QWidget* parent = nullptr);
    // Reads groupings and locations and builds the tree.
    bool readContents() override;
    bool reload(const QString& keyToSelect);

    // What differs beyond the definition: the campus window edits campuses in a dialog.
    virtual void newLevel();
    virtual void modifyLevel(const QString& code);
    // The SET clause of a move into a grouping.
    virtual QString moveAssignment(const OrgLevel& target) const;
    // The selected node changed; the base shows a location's fields.
    virtual void nodeSelected(const QString& key);
    // Commands on location nodes, for windows that edit locations.
    virtual void locationCommand(const QString& key);

    const std::vector<OrgLevel>& levels() const { return m_levels; }
    const LocationNames& names() const { return m_names; }
    std::optional<OrgLevel> levelOf(const QString& code) const;
    void showDetail(QWidget* page);
    // Adds a page beside the location panel (the campus row, for instance).
    void addDetailPage(QWidget* page);
    void updateCommands();
    void setTreeEnabled(bool enabled);

private:
    bool readTree(const QString& keyToSelect);
    bool loadLevels();
    bool loadNames();
    void buildTree();
    void createLevelAtOnce();
    void deleteLevel(const QString& key);
    void assignByMenu(int index);
    void onItemChanged(QTreeWidgetItem* item);

    OrgTreeDefinition m_definition;
    OrgTree* m_tree;
    QStackedWidget* m_detail;
    LocationPanel* m_panel;
    QLabel* m_help;
    std::vector<OrgLevel> m_levels;
    LocationNames m_names;
};
