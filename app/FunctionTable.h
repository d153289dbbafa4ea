#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The navigation tree a function sits in; None for commands offered only by the menus.
enum class FunctionTree { System, Circulation, Tools, None };

// The right of a function that only the operator "ROOT" may use.
inline constexpr const char* RootOnlyRight = "ROOT";

// One function of the main window: where it sits, what it opens and which right it needs.
struct FunctionEntry {
    FunctionTree tree = FunctionTree::None;
    QString parentKey; // tree key of the parent node; empty under the tree's root
    QString treeKey;
    QString menuKey;
    QString caption;
    QString windowName;
    QString right; // "6001" ..., empty for none, or RootOnlyRight
    int tab = -1;  // the tab a sub-node opens its window on
    bool menuOnly = false;
    bool tool = false;          // a modal dialogue outside the child switch
    bool launcher = false;      // a tools group node: opens the tools launcher with its caption
    bool onWorkstation = false; // works on this workstation alone and asks the server for nothing

    bool isAvailable() const; // its window is registered
    // The right the operator needs: its own; a function without one is ROOT's where the server enforces
    // the rights, as the server grants it to ROOT alone.
    QString neededRight() const;
};

// Every function in tree order: the system tree, the circulation tree, the tools tree, then the
// commands only the menus offer.
const std::vector<FunctionEntry>& functionTable();
const FunctionEntry* findFunctionByMenuKey(const QString& menuKey);

// The root node of a navigation tree.
struct TreeRoot {
    QString key;
    QString caption;
};
TreeRoot treeRoot(FunctionTree tree);

// The tools launcher that the tools group nodes open.
inline constexpr const char* ToolLauncherWindow = "frmSysTool";
