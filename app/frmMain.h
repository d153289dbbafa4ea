#pragma once

#include "ChildWindow.h"
#include "LocationMenu.h"
#include "NavigationTrees.h"

#include <QHash>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>
#include <utility>
#include <vector>

class ClientListener;
class cAddinsCollection;
class cThemesCollection;
class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class OrgTreeWindow;
struct FunctionEntry;
enum class FunctionTree;

// The frame window: three navigation trees, the menus and one shared toolbar around one maintenance
// window at a time.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // Data roles of the navigation nodes: the tree key, the menu key and whether the function is there.
    static constexpr int KeyRole = NavigationTrees::KeyRole;
    static constexpr int MenuKeyRole = NavigationTrees::MenuKeyRole;
    static constexpr int AvailableRole = NavigationTrees::AvailableRole;

    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Opens a function after its right check: a maintenance window through the child switch, a tool as
    // a modal dialogue.
    void openFunction(const FunctionEntry& entry);
    // A menu command by key; keys that are not the main window's go to the add-ins.
    void runMenuCommand(const QString& key);
    // A toolbar key for the active maintenance window, or for the add-ins when no window is open.
    void runToolbarKey(const QString& key);
    // The location context menu; index is the entry of the campus, branch and virtual-branch arrays.
    void runLocationMenuKey(const QString& key, int index = 0);
    // The word search box: the pinyin word list (opened first when it is not shown) searches the text.
    void searchWord(const QString& text);

    ChildWindow* activeChild() const { return m_child; }
    // The current style: the key of the theme in use, stored per user at exit.
    const QString& styleId() const;
    void setStyleId(const QString& styleId);
    cAddinsCollection& addins() const { return *m_addins; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildNavigation();
    void buildMenus();
    void addTreeMenu(QMenu* menu, FunctionTree tree);
    QAction* addFunctionAction(QMenu* menu, const FunctionEntry& entry);
    static void showFunctionRefusal(QAction& action, const FunctionEntry& entry);
    void showFunctionRefusals();
    QAction* addCommand(QMenu* menu, const QString& key, const QString& caption,
                        const std::function<void()>& handler);
    void addToolMenuCommands(QMenu* menu);
    void addViewMenu();
    void addJumpMenu();
    void addOnlineMenu();
    void buildToolbar();
    void showChildCaptions();
    void buildLocationMenu();
    void showLocationEntries();
    void showLocationCommands();
    LocationMenu::CommandState locationCommandState(const LocationMenu::Command& command) const;
    void offerLocationMenu(OrgTreeWindow& window);
    void childCaptionsChanged();
    void loadAddins();
    void loadThemes();
    void writeStartLog();
    void showOperator();
    // A short note in the status bar: a window's "保存成功", or why a command did nothing.
    void showNote(const QString& text);

    bool admits(const FunctionEntry& entry);
    void openTool(const FunctionEntry& entry);
    void openToolWindow(const QString& windowName);
    void openWindow(const FunctionEntry& entry);
    bool closeCurrentChild();
    void closeChildFrame();
    void showChild(ChildWindow* child, const QString& windowName);
    void childGone(QMdiSubWindow* frame);
    void configureToolbar();
    // Whether the active window registered with the toolbar key.
    bool childTakes(const QString& key) const;
    void keyStateChanged(const QString& key, bool enabled);

    void launchClient(const QString& menuKey);
    void openAddress(const QString& address);
    void reportFailure(const QString& note);
    void openCloud();
    void openManual();
    void relogin();
    void bringToFront();
    bool confirmExit();
    bool closeOtherWindows();

    QMdiArea* m_mdi;
    QToolBar* m_toolbar = nullptr;
    QDockWidget* m_explorer = nullptr;
    QLabel* m_statusText;
    NavigationTrees* m_trees = nullptr;
    LocationMenu* m_locationMenu = nullptr;
    ClientListener* m_listener;
    cAddinsCollection* m_addins;
    cThemesCollection* m_themes;
    QHash<QString, QAction*> m_toolbarActions;
    QHash<QString, std::function<void()>> m_commands;
    std::vector<std::pair<QAction*, const FunctionEntry*>> m_functionActions;
    QPointer<ChildWindow> m_child;
    QPointer<QMdiSubWindow> m_frame;
    QString m_childWindow;
};
