/*
 * Drives the main window of the system-management client through real tree clicks, key presses,
 * menu actions and toolbar keys, and checks what it opens, greys, asks and logs. The fixture takes
 * over process launching, program exit, add-in dispatch, the settings store and the runtime
 * directory. It records each of them, so a test can read what the window tried to do without
 * anything leaving the test. RegistryStage swaps the registered maintenance windows and tools for
 * FakeWindow and FakeTool, which record every toolbar key, tab switch and opening. Tests build the
 * stage before openMain, so the window is built with the fakes registered. Results are read from
 * those records, the message record, the status bar and the log_detl table.
 */
#include "AddinDispatch.h"
#include "AppVersion.h"
#include "ChildWindow.h"
#include "ClientLauncher.h"
#include "CodeCache.h"
#include "DbCalls.h"
#include "Engine.h"
#include "EnvValues.h"
#include "FunctionTable.h"
#include "LibMsg.h"
#include "OrgTreeWindow.h"
#include "PackageArchive.h"
#include "QtTranslations.h"
#include "Rights.h"
#include "RuntimeEnv.h"
#include "StartAndExit.h"
#include "TestPaths.h"
#include "ToolOpener.h"
#include "Version.h"
#include "WebLinks.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "frmMain.h"
#include "frmSysLogo.h"
#include "organisation/frmCampusEdit.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The operator number the fixture logs in with; tests switch back to it to check what only this
// operator may do.
const QString Root = QStringLiteral("ROOT");

// A maintenance window that records what the main window asks of it; its kind is its name without "frm".
class FakeWindow : public ChildWindow {
public:
    // The kind passed to ChildWindow is the name with its first three characters cut off, so
    // "frmBaseCode" becomes "BaseCode". The object name keeps the full name, which is what tests
    // compare with the table's windowName.
    explicit FakeWindow(const QString& windowName) : ChildWindow(windowName.mid(3)) {
        setObjectName(windowName);
        // Counts every fake ever built, so a test can prove that a tab node or a refused switch
        // made no second window; SetUp resets it to zero.
        ++created;
    }
    // Each key that reaches the window is stored as "key:argument", for example "Save:0", so tests
    // compare whole call lists in order.
    void subOperate(const QString& key, int argument) override {
        calls << QStringLiteral("%1:%2").arg(key).arg(argument);
    }
    // Stores the last tab asked for; it stays -1 until a tab node selects one.
    void selectTab(int index) override { tab = index; }
    // Lets a test mark the window as having unsaved changes, which triggers the main window's
    // question on switching or closing.
    void makeDirty(bool dirty = true) { setDirty(dirty); }
    // Lets a test switch a toolbar key on or off from the window's side, to check that the kind's
    // own key list still limits what the main window enables.
    void switchKey(const QString& key, bool enabled) { setKeyEnabled(key, enabled); }
    // Posts a note from the window so tests can check that the status bar shows it and clears it
    // when the window goes.
    void note(const QString& text) { showStatusNote(text); }

    QStringList calls;
    int tab = -1;
    // Shared by all fakes and never decremented, so it counts creations, not live windows.
    static inline int created = 0;
};

// A tool dialogue that records its name and caption and closes itself once shown.
class FakeTool : public QDialog {
public:
    // The window name is kept apart from the title, so one record shows both the tool's name and
    // the caption the main window gave it.
    FakeTool(QString windowName, QWidget* parent) : QDialog(parent), m_windowName(std::move(windowName)) {}
    // Every shown fake tool appends "name|title" here; SetUp clears it, and tests clear it again
    // before each click they want to judge alone.
    static inline QStringList opened;

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        opened << m_windowName + QLatin1Char('|') + windowTitle();
        // The accept is queued rather than called directly, so it runs once the dialogue's own
        // event loop is spinning and the opening call returns instead of blocking the test.
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    }

private:
    QString m_windowName;
};

// Walks the function table in order and keeps each window name once, taking only tools or only
// maintenance windows as asked; several entries can share one window through their tab nodes.
QStringList tableWindows(bool tools) {
    QStringList names;
    for (const FunctionEntry& entry : functionTable()) {
        if (entry.tool == tools && !names.contains(entry.windowName))
            names << entry.windowName;
    }
    return names;
}

// While it lives, the given windows are fakes that take the real ones' toolbar keys, and every other
// window of the table is missing; tools already registered become fakes too. The registry is as
// before afterwards, except that tools registered here stay registered (as fakes), since tools
// cannot be taken away.
class RegistryStage {
public:
    // Real window registrations are saved before being removed, because the fakes below copy their
    // toolbar keys; a name with no real registration gets a default registration's keys.
    RegistryStage(const QStringList& fakeWindows, const QStringList& fakeTools) {
        for (const QString& name : tableWindows(false)) {
            if (const WindowRegistration* registration = findWindow(name))
                m_windows.insert(name, *registration);
            unregisterWindow(name);
        }
        // Each fake builds a new FakeWindow on every request, so FakeWindow::created counts
        // exactly how often the main window asked for one.
        for (const QString& name : fakeWindows)
            registerWindow(name, {.create = [name] { return new FakeWindow(name); },
                                  .toolbarKeys = m_windows.value(name).toolbarKeys});
        // Only tools that were registered are saved and replaced, so a tool the table names but
        // nobody registered stays missing unless it is in fakeTools.
        for (const QString& name : tableWindows(true)) {
            if (const ToolFactory* factory = findTool(name)) {
                m_tools.insert(name, *factory);
                registerFakeTool(name);
            }
        }
        for (const QString& name : fakeTools)
            registerFakeTool(name);
    }
    // Removes every table window, fakes included, before putting the saved real registrations
    // back, so no fake survives into the next test.
    ~RegistryStage() {
        for (const QString& name : tableWindows(false))
            unregisterWindow(name);
        // Re-registers the real windows under their old names with their old factories and keys.
        for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it)
            registerWindow(it.key(), it.value());
        for (auto it = m_tools.cbegin(); it != m_tools.cend(); ++it)
            registerTool(it.key(), it.value());
    }
    RegistryStage(const RegistryStage&) = delete;
    RegistryStage& operator=(const RegistryStage&) = delete;

private:
    // Each fake tool captures its own name, so a recorded opening tells which registration the
    // main window chose.
    static void registerFakeTool(const QString& name) {
        registerTool(name, [name](QWidget* parent) { return new FakeTool(name, parent); });
    }

    // Real registrations by window name, restored by the destructor.
    QHash<QString, WindowRegistration> m_windows;
    // Real tool factories by name, restored by the destructor.
    QHash<QString, ToolFactory> m_tools;
};

// One launch request as the process starter hook received it, kept so tests can check the program,
// its arguments and the environment handed over.
struct Started {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
};

// Records the addresses handed to the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt routes every https address opened through QDesktopServices to the slot named "open" on
    // this object, so no browser starts during the test.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // Removing the handler when the catcher goes keeps later tests from calling into a destroyed
    // object.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> urls;

public slots:
    // Must stay a slot with this exact name, since the handler is looked up by the name given to
    // setUrlHandler.
    void open(const QUrl& url) { urls << url; }
};

// A connected session on a fresh database with ROOT logged in; processes, add-ins, the settings store
// and the client sockets are the test's own.
class MainWindowTest : public testsupport::SessionTest {
protected:
    // Runs after the session is up: any hook installed here is taken down again in TearDown.
    void SetUp() override {
        SessionTest::SetUp();
        // A skipped or failed base setup leaves no session, so nothing else is installed.
        if (IsSkipped() || HasFatalFailure())
            return;
        gstrOperNo = Root;
        // The password the fixture pretends the operator typed; the launch and link tests check
        // where it does and does not appear.
        gEnv.loginPassword = QStringLiteral("typed-secret");
        // Points native user-scope settings at a temporary directory, so stored styles and upgrade
        // paths start empty for each test and touch no real profile.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        m_savedRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
        // The previous value is kept so TearDown can put it back after the test.
        qputenv("XDG_RUNTIME_DIR", m_runtimeDir.path().toUtf8());
        // Program exit only records its status, so exit paths can be tested while the test process
        // keeps running.
        LIB_SetExitHandler([this](int status) { exitStatus = status; });
        // Every launch is recorded and reported as started, so no real client process runs unless
        // a test clears this hook.
        LIB_SetProcessStarter([this](const QString& program, const QStringList& arguments,
                                     const QProcessEnvironment& environment) {
            started.push_back({program, arguments, environment});
            return true;
        });
        // Static records survive between tests, so they are reset here.
        FakeTool::opened.clear();
        FakeWindow::created = 0;
    }

    void TearDown() override {
        // The window is destroyed first, while the test's hooks are still installed, so anything
        // it does on destruction still lands in the test's records.
        window.reset();
        // Restores real program exit for anything running after the fixture.
        LIB_SetExitHandler([](int status) { std::exit(status); });
        LIB_SetProcessStarter(nullptr);
        LIB_SetAddinHandler({});
        qputenv("XDG_RUNTIME_DIR", m_savedRuntimeDir);
        SessionTest::TearDown();
    }

    // The window installs the add-ins' handler; the test's own replaces it.
    frmMain& openMain() {
        // A fresh window each call; tests that reopen reset the old one first so two windows never
        // exist at once.
        window = std::make_unique<frmMain>();
        // Records each add-in call as "path|itemType|key", for example
        // "%frmMain%\\%Toolbar%\\Standard|CommandItem|New".
        LIB_SetAddinHandler([this](const QString& path, const QString& itemType, const QString& key) {
            addinCalls << path + QLatin1Char('|') + itemType + QLatin1Char('|') + key;
        });
        window->show();
        return *window;
    }

    // Trees are found by object name: "tvSystem", "tvCirculate" or "tvTools".
    QTreeWidget* tree(const char* name) const { return window->findChild<QTreeWidget*>(QLatin1String(name)); }

    // Walks every item of the tree depth first and returns the first whose key role matches, or
    // null when none does. Keys repeat across trees, for example "L1" in both tvSystem and
    // tvTools, so the search stays inside one tree.
    QTreeWidgetItem* node(const char* treeName, const QString& key) const {
        QTreeWidgetItemIterator it(tree(treeName));
        for (; *it; ++it) {
            if ((*it)->data(0, frmMain::KeyRole).toString() == key)
                return *it;
        }
        return nullptr;
    }

    // A real click on the node, scrolled into view first.
    void click(const char* treeName, const QString& key) {
        // The assertion ends this helper early when the node is missing, so no click goes to a
        // null item.
        QTreeWidget* view = tree(treeName);
        QTreeWidgetItem* item = node(treeName, key);
        ASSERT_NE(item, nullptr) << treeName << " " << key.toStdString();
        // An item scrolled out of view has no usable rectangle, so it is brought into view before
        // clicking its centre.
        view->scrollToItem(item);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(item).center());
    }

    // Null when nothing is active or the active window is a real one rather than a FakeWindow.
    FakeWindow* child() const { return dynamic_cast<FakeWindow*>(window->activeChild()); }
    QAction* action(const char* name) const { return window->findChild<QAction*>(QLatin1String(name)); }
    // Counts the MDI frames; the tests expect at most one, because opening another window replaces
    // the one shown.
    int frames() const { return static_cast<int>(window->findChild<QMdiArea*>()->subWindowList().size()); }
    // A key as the operator types it: to the focused widget of the active main window.
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // Shortcuts reach only an active window, so activation is awaited before the key is sent.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QWidget* focus = QApplication::focusWidget();
        // With no focused widget the key goes to the main window itself.
        QTest::keyClick(focus != nullptr ? focus : window.get(), key, modifiers);
    }
    // The first frame, or null when none is open.
    QMdiSubWindow* frame() const { return window->findChild<QMdiArea*>()->subWindowList().value(0); }

    QStringList shownTexts() const {
        QStringList texts;
        for (const auto& m : messages.shown())
            texts << m.text;
        return texts;
    }

    // Returns each log row of the given type as "wkr_no|data1" in log_id order. The type is
    // inserted into the SQL text, so callers pass fixed codes.
    QStringList logRows(const QString& type) const {
        const auto rows = database->connect()->query(
            QStringLiteral("SELECT wkr_no, data1 FROM log_detl WHERE log_type = '%1' ORDER BY log_id")
                .arg(type));
        QStringList out;
        for (qsizetype r = 0; r < rows.rowCount; ++r)
            out << rows.at(r, 0).toString() + QLatin1Char('|') + rows.at(r, 1).toString();
        return out;
    }

    // Switches the logged-in operator and replaces the granted rights with a one-column table, one
    // row per right. For example {"6000", "6001"} gives two rows of modu_code.
    void useOperator(const QString& operatorNo, const QStringList& rights) {
        gstrOperNo = operatorNo;
        std::vector<QStringList> rows;
        for (const QString& right : rights)
            rows.push_back({right});
        // Rights are read from gEnv, so this must run before openMain for the trees to be greyed
        // by them.
        gEnv.rightRows = testsupport::textRows({QStringLiteral("modu_code")}, rows);
    }

    // Owns the main window under test; reset in TearDown before the hooks are restored.
    std::unique_ptr<frmMain> window;
    // Empty until the exit hook runs; then the status the program asked to exit with.
    std::optional<int> exitStatus;
    // Every launch request in order, recorded by the process starter set in SetUp.
    std::vector<Started> started;
    // Add-in calls recorded by the handler that openMain installs.
    QStringList addinCalls;

private:
    QTemporaryDir m_settingsDir;
    QTemporaryDir m_runtimeDir;
    QByteArray m_savedRuntimeDir;
};

// The window itself needs no second engine.
class MainWindow : public MainWindowTest {};
// Runs on every engine of testsupport::testEngines(), while MainWindow runs on SQLite only.
class MainWindowOnEngines : public MainWindowTest {};

// Maps a table entry's tree to the tree widget's object name; Tools and anything else map to
// "tvTools", and callers skip FunctionTree::None before calling.
const char* treeObjectName(FunctionTree tree) {
    switch (tree) {
    case FunctionTree::System:
        return "tvSystem";
    case FunctionTree::Circulation:
        return "tvCirculate";
    default:
        return "tvTools";
    }
}

// Four maintenance windows and two tools are fakes; every other window is missing, and tools that
// were registered become fakes too.
TEST_P(MainWindow, EveryTreeNodeOpensItsWindowOrIsGreyed) {
    const QStringList fakes = {QStringLiteral("frmBaseCode"), QStringLiteral("frmLocationSort"),
                               QStringLiteral("frmPress"), QStringLiteral("frmOpenClose")};
    RegistryStage stage(fakes, {QStringLiteral("frmUserStatus"), QLatin1String(ToolLauncherWindow)});
    openMain();
    int windowsOpened = 0;
    QStringList toolsOpened;
    // Walks the whole function table, so a new table row is checked here without a new test.
    for (const FunctionEntry& entry : functionTable()) {
        if (entry.tree == FunctionTree::None)
            continue;
        const std::string where = entry.menuKey.toStdString();
        QTreeWidgetItem* item = node(treeObjectName(entry.tree), entry.treeKey);
        // Menu-only entries must have no node; they are reached by runMenuCommand in other tests.
        if (entry.menuOnly) {
            EXPECT_EQ(item, nullptr) << where << " is offered by the menu only";
            continue;
        }
        ASSERT_NE(item, nullptr) << where;
        EXPECT_EQ(item->text(0), entry.caption) << where;
        // A tool counts as available when any factory is registered, fake or real; a window only
        // when it is one of the four fakes, since the stage removed all others.
        const bool registered =
            entry.tool ? findTool(entry.windowName) != nullptr : fakes.contains(entry.windowName);
        EXPECT_EQ(item->data(0, frmMain::AvailableRole).toBool(), registered) << where;
        EXPECT_EQ(action(entry.menuKey.toLatin1().constData())->isEnabled(), registered) << where;
        // Clears the tool record so the click below is judged on its own openings only.
        FakeTool::opened.clear();
        const int windowsBefore = FakeWindow::created;
        click(treeObjectName(entry.tree), entry.treeKey);
        toolsOpened << FakeTool::opened;
        // A greyed node must neither build a window nor show a tool.
        if (!registered) {
            EXPECT_EQ(FakeWindow::created, windowsBefore) << where;
            EXPECT_TRUE(FakeTool::opened.isEmpty()) << where;
        } else if (!entry.tool) {
            ++windowsOpened;
            ASSERT_NE(child(), nullptr) << where;
            EXPECT_EQ(child()->objectName(), entry.windowName) << where;
            if (entry.tab >= 0) {
                EXPECT_EQ(child()->tab, entry.tab) << where;
            }
            EXPECT_EQ(frames(), 1) << where;
        }
    }
    // 20 nodes in total opened a fake window, counting both the four windows' own nodes and their
    // tab nodes.
    EXPECT_EQ(windowsOpened, 9 + 7 + 1 + 3) << "each fake window and its tab nodes";
    // Only four windows were built for those 20 clicks, because a tab node on the open window
    // switches its tab instead of making a new one.
    EXPECT_EQ(FakeWindow::created, 4) << "tab nodes of an open window make no second one";
    for (const char* opened :
         {"frmUserStatus|", "frmSysTool|MARC工具", "frmSysTool|系统工具", "frmSysTool|维护工具"})
        EXPECT_TRUE(toolsOpened.contains(QString::fromUtf8(opened))) << opened;
    // No click may have raised a message; on failure the shown texts are joined with "|" for the
    // report.
    EXPECT_TRUE(messages.shown().empty()) << shownTexts().join(QLatin1Char('|')).toStdString();
}

// Checks fixed nodes against captions and menu twins, with every window missing and every
// registered tool faked.
TEST_P(MainWindow, RootsGroupsAndMenuTwinsFollowTheTables) {
    RegistryStage stage({}, {});
    openMain();
    const struct {
        const char* tree;
        const char* key;
        const char* caption;
        const char* menuKey;
    } cases[] = {
        {"tvSystem", "RSystem", "系统参数代码", nullptr},
        {"tvCirculate", "RCirculate", "流通参数代码", nullptr},
        {"tvTools", "RTools", "系统维护工具", nullptr},
        {"tvTools", "MarcTools", "MARC工具", "mnuToolMarc"},
        {"tvTools", "OtherTools", "系统工具", "mnuToolOther"},
        {"tvTools", "VindicateTools", "维护工具", "mnuToolVindicate"},
        {"tvSystem", "L1", "文献类型代码", "mnuL11"},
        {"tvSystem", "V6", "OPAC", "mnuV16"},
        {"tvSystem", "T5", "全文检索MARC索引", "mnuT15"},
        {"tvCirculate", "L7", "读者积分代码", "mnuL27"},
        {"tvCirculate", "V2", "闭馆日", "mnuV22"},
        {"tvTools", "L1", "MARC索引重组", "mnuL31"},
        {"tvTools", "L10", "数字资源管理", "mnuL40"},
        {"tvTools", "T1", "密码管理", "mnuT31"},
        {"tvSystem", "SystemWord", "拼音词表管理", "mnuSystemWord"},
        {"tvCirculate", "CirculateCurrent", "通用借书证及区域流通", "mnuCirculateCurrent"},
    };
    for (const auto& c : cases) {
        QTreeWidgetItem* item = node(c.tree, QLatin1String(c.key));
        ASSERT_NE(item, nullptr) << c.key;
        EXPECT_EQ(item->text(0), QString::fromUtf8(c.caption)) << c.key;
        // Root nodes have no menu twin, so only the other rows check the MenuKeyRole and its
        // action.
        if (c.menuKey != nullptr) {
            EXPECT_EQ(item->data(0, frmMain::MenuKeyRole).toString(), QLatin1String(c.menuKey));
            EXPECT_NE(action(c.menuKey), nullptr) << c.menuKey;
        }
    }
    // These two keys are offered by the menu alone: no node in the tree, but their menu actions
    // exist.
    EXPECT_EQ(node("tvTools", QStringLiteral("L4")), nullptr) << "menu only";
    EXPECT_EQ(node("tvSystem", QStringLiteral("SystemNewBook")), nullptr) << "menu only";
    EXPECT_NE(action("mnuL34"), nullptr);
    EXPECT_NE(action("mnuSystemNewBook"), nullptr);
    // The title carries the major and minor version numbers; the status label shows system
    // parameter 1 followed by " - ROOT".
    EXPECT_EQ(window->windowTitle(), QStringLiteral("青简文献信息服务系统Vellum%1.%2 - 系统管理")
                                         .arg(vellum::VersionMajor)
                                         .arg(vellum::VersionMinor));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblStatusText"))->text(),
              LIB_GetSysPara(1).toString() + QStringLiteral(" - ROOT"));
}

// BaseParam, Campus, CircNewBook and LogSearch are fakes that copy the real windows' toolbar key
// lists, so each kind enables its own keys.
TEST_P(MainWindow, ToolbarReachesTheActiveWindowOnlyWithKeysItsKindTakes) {
    RegistryStage stage({QStringLiteral("frmBaseParam"), QStringLiteral("frmCampus"),
                         QStringLiteral("frmCircNewBook"), QStringLiteral("frmLogSearch")},
                        {});
    openMain();
    // With no window open, New is off, and a key that arrives anyway goes to the add-ins under the
    // toolbar path.
    EXPECT_FALSE(action("New")->isEnabled()) << "no window open";
    window->runToolbarKey(QStringLiteral("New"));
    EXPECT_EQ(addinCalls, QStringList{QStringLiteral("%frmMain%\\%Toolbar%\\Standard|CommandItem|New")})
        << "a key that arrives with no window open";

    click("tvSystem", QStringLiteral("SystemBaseParam"));
    ASSERT_NE(child(), nullptr);
    // The base-parameter kind takes Save but not New, so only Save is on and the run of New below
    // reaches nothing.
    EXPECT_FALSE(action("New")->isEnabled());
    EXPECT_TRUE(action("Save")->isEnabled());
    window->runToolbarKey(QStringLiteral("New"));
    action("Save")->trigger();
    EXPECT_EQ(child()->calls, QStringList{QStringLiteral("Save:0")});
    // Switching Save off from the window turns the toolbar button off.
    child()->switchKey(QStringLiteral("Save"), false);
    EXPECT_FALSE(action("Save")->isEnabled());
    // New stays off although the window asks for it, because the kind's list does not hold it.
    child()->switchKey(QStringLiteral("New"), true);
    EXPECT_FALSE(action("New")->isEnabled()) << "a key the kind does not take stays off";

    // The click replaces the base-parameter window; Delete reaches the campus window, but Save
    // sent as a key does not.
    click("tvSystem", QStringLiteral("SystemCampus"));
    action("Delete")->trigger();
    window->runToolbarKey(QStringLiteral("Save"));
    EXPECT_EQ(child()->calls, QStringList{QStringLiteral("Delete:0")});

    const auto allKeys = {"New",    "Copy",  "Modify", "Delete", "Save",
                          "Cancel", "Print", "Search", "Up",     "Down"};
    // The circulation templates' window, opened from the menu only, takes the keys of the cataloguing one.
    window->runMenuCommand(QStringLiteral("mnuCirculateNewBook"));
    ASSERT_EQ(child()->objectName(), QStringLiteral("frmCircNewBook"));
    const QStringList templateKeys{QStringLiteral("New"), QStringLiteral("Modify"), QStringLiteral("Delete")};
    // Every key is sent, yet only New, Modify and Delete arrive, each once and in this order.
    for (const char* key : allKeys) {
        EXPECT_EQ(action(key)->isEnabled(), templateKeys.contains(QLatin1String(key))) << key;
        window->runToolbarKey(QLatin1String(key));
    }
    EXPECT_EQ(child()->calls,
              (QStringList{QStringLiteral("New:0"), QStringLiteral("Modify:0"), QStringLiteral("Delete:0")}));

    // The log windows, opened from the menu only, take their own two keys.
    window->runMenuCommand(QStringLiteral("mnuStatLogSearch"));
    ASSERT_EQ(child()->objectName(), QStringLiteral("frmLogSearch"));
    addinCalls.clear();
    // Only Print and Search are on while the log window is active.
    for (const char* key : allKeys) {
        const bool taken =
            QLatin1String(key) == QLatin1String("Print") || QLatin1String(key) == QLatin1String("Search");
        EXPECT_EQ(action(key)->isEnabled(), taken) << key;
    }
    action("Print")->trigger();
    action("Search")->trigger();
    window->runToolbarKey(QStringLiteral("New"));
    EXPECT_EQ(child()->calls, (QStringList{QStringLiteral("Print:0"), QStringLiteral("Search:0")}));
    // The three keys sent while the log window was active reached the window or nothing, never the
    // add-in handler.
    EXPECT_TRUE(addinCalls.isEmpty()) << "a key of an open window never goes to the add-ins";

    addinCalls.clear();
    // A menu command with no function of its own goes to the add-ins under the main menu path.
    window->runMenuCommand(QStringLiteral("mnuSomeAddin"));
    EXPECT_EQ(addinCalls, QStringList{QStringLiteral("%frmMain%\\%MainMenu%|MenuItem|mnuSomeAddin")});
}

// Only the base-code window is open, and it is not an organisation window.
TEST_P(MainWindow, LocationMenuReachesOnlyTheOrganisationWindows) {
    RegistryStage stage({QStringLiteral("frmBaseCode")}, {});
    openMain();
    click("tvSystem", QStringLiteral("SystemBaseCode"));
    for (const char* key :
         {"LocationMoveToCampus", "LocationModifyCampus", "LocationCampus", "LocationNewTeam"})
        window->runLocationMenuKey(QLatin1String(key));
    // None of the four location keys reaches the window, since none of them is a key it takes.
    EXPECT_TRUE(child()->calls.isEmpty()) << "neither a location key nor a key the window takes";
    // No entry may be visible and enabled at once; separators are left out.
    for (QAction* entry : window->findChild<QMenu*>(QStringLiteral("mnuLocation"))->actions())
        EXPECT_FALSE(entry->isVisible() && entry->isEnabled() && !entry->isSeparator())
            << entry->text().toStdString();
}

// BaseCode and OpenClose are fakes; the first click opens BaseCode with no tab chosen, so tab
// stays -1.
TEST_P(MainWindow, TabNodeOnAnOpenWindowOnlySwitchesTheTab) {
    RegistryStage stage({QStringLiteral("frmBaseCode"), QStringLiteral("frmOpenClose")}, {});
    openMain();
    click("tvSystem", QStringLiteral("SystemBaseCode"));
    FakeWindow* first = child();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tab, -1);
    // "L3" is a tab node of the open base-code window; it sets tab 2, and the window's own node
    // clicked afterwards leaves that tab as it is.
    click("tvSystem", QStringLiteral("L3"));
    click("tvSystem", QStringLiteral("SystemBaseCode"));
    EXPECT_EQ(child(), first);
    // One creation and one frame prove the tab nodes reused the open window.
    EXPECT_EQ(first->tab, 2);
    EXPECT_EQ(FakeWindow::created, 1);
    EXPECT_EQ(frames(), 1);

    // "V2" belongs to the closed OpenClose window, which is built and opened straight on tab 1,
    // replacing the base-code frame.
    click("tvCirculate", QStringLiteral("V2"));
    ASSERT_EQ(child()->objectName(), QStringLiteral("frmOpenClose"));
    EXPECT_EQ(child()->tab, 1) << "a closed window opens on the tab";
    EXPECT_EQ(frames(), 1);
}

// BaseCode is made dirty, so switching to Press asks first.
TEST_P(MainWindow, ChildWithUnsavedChangesKeepsItsPlaceWhenTheOperatorRefuses) {
    RegistryStage stage({QStringLiteral("frmBaseCode"), QStringLiteral("frmPress")}, {});
    openMain();
    click("tvSystem", QStringLiteral("SystemBaseCode"));
    FakeWindow* first = child();
    first->makeDirty();
    // Cancel to the question: the switch is refused, Press is not built, and the base-code window
    // keeps its place and its Save key.
    messages.answerNext(MsgCancel);
    click("tvSystem", QStringLiteral("SystemPress"));
    EXPECT_EQ(shownTexts(), QStringList{LIB_GetMsgText(QStringLiteral("WCM003"))});
    EXPECT_EQ(child(), first);
    EXPECT_EQ(FakeWindow::created, 1) << "the new window is not made";
    EXPECT_EQ(frames(), 1);
    EXPECT_TRUE(action("Save")->isEnabled());
    // The tree selection is set back to the window still open, rather than left on the refused
    // node.
    EXPECT_EQ(tree("tvSystem")->currentItem(), node("tvSystem", QStringLiteral("SystemBaseCode")))
        << "the navigation shows the window still open";
    EXPECT_EQ(tree("tvSystem")->selectedItems(),
              QList<QTreeWidgetItem*>{node("tvSystem", QStringLiteral("SystemBaseCode"))});

    // Ok to the same question drops the changes and opens Press in the only frame.
    messages.answerNext(MsgOk);
    click("tvSystem", QStringLiteral("SystemPress"));
    ASSERT_NE(child(), nullptr);
    EXPECT_EQ(child()->objectName(), QStringLiteral("frmPress"));
    EXPECT_EQ(frames(), 1);
    // The press kind does not take Save.
    EXPECT_FALSE(action("Save")->isEnabled()) << "the toolbar follows the new kind";
}

// Every way a user closes the maintenance window leaves no window, no frame and the window's keys off.
TEST_P(MainWindow, ClosingTheWindowAsAUserDoesLeavesNoChildAndItsKeysOff) {
    // Six ways of closing are run in turn on a freshly opened base-code window; the last two make
    // it dirty and answer Ok to the question first.
    RegistryStage stage({QStringLiteral("frmBaseCode"), QStringLiteral("frmPress")}, {});
    // Each case names how the window is closed, whether it is made dirty first, and the action
    // that closes it.
    const struct {
        const char* how;
        bool dirty;
        std::function<void()> close;
    } cases[] = {
        {"the frame's close button", false, [this] { frame()->close(); }},
        {"the frame's system menu", false,
         [this] { frame()->systemMenu()->actions().constLast()->trigger(); }},
        {"the menu bar's x of the maximised window", false,
         [this] {
             // A maximised frame puts its buttons in the menu bar's top-right corner; the click
             // lands 6 pixels from the right edge at half height, where the close button sits.
             QWidget* controls = window->menuBar()->cornerWidget(Qt::TopRightCorner);
             ASSERT_NE(controls, nullptr);
             ASSERT_TRUE(controls->isVisible());
             // The assertions above end only this lambda, not the test, if the corner buttons are
             // missing.
             QTest::mouseClick(controls, Qt::LeftButton, {},
                               QPoint(controls->width() - 6, controls->height() / 2));
         }},
        {"Ctrl+F4", false, [this] { pressKey(Qt::Key_F4, Qt::ControlModifier); }},
        {"the close button after the unsaved-changes question", true, [this] { frame()->close(); }},
        {"Ctrl+F4 after the unsaved-changes question", true,
         [this] { pressKey(Qt::Key_F4, Qt::ControlModifier); }},
    };
    // The window is opened once; each case opens the base-code window again in it.
    openMain();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        click("tvSystem", QStringLiteral("SystemBaseCode"));
        ASSERT_NE(child(), nullptr);
        // A guarded pointer turns null once the window is really deleted.
        QPointer<QWidget> closed = child();
        if (c.dirty) {
            child()->makeDirty();
            messages.answerNext(MsgOk);
        }
        c.close();
        // Closing deletes the window later, so pending deferred deletes are run before checking
        // that it is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(closed.isNull());
        EXPECT_EQ(window->activeChild(), nullptr);
        EXPECT_EQ(frames(), 0);
        for (const char* key : {"New", "Delete", "Save", "Cancel", "Up", "Down"})
            EXPECT_FALSE(action(key)->isEnabled()) << key;
    }
    // After all the closings, opening one window and then another still works, and the toolbar
    // follows the second kind: Search on, Save off.
    click("tvSystem", QStringLiteral("SystemBaseCode"));
    click("tvSystem", QStringLiteral("SystemPress"));
    EXPECT_EQ(child()->objectName(), QStringLiteral("frmPress")) << "the tree switches to another window";
    EXPECT_EQ(frames(), 1);
    EXPECT_TRUE(action("Search")->isEnabled());
    EXPECT_FALSE(action("Save")->isEnabled());
}

// Only BaseCode is faked; one window serves every case, with its dirty flag set per case.
TEST_P(MainWindow, ShortcutsWorkOnlyWhileTheirButtonIsEnabled) {
    RegistryStage stage({QStringLiteral("frmBaseCode")}, {});
    openMain();
    click("tvSystem", QStringLiteral("SystemBaseCode"));
    auto* fake = child();
    ASSERT_NE(fake, nullptr);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool dirty;
        // Each case sets the dirty flag, presses the key and expects one recorded call or none.
        const char* expected; // nullptr: the button is off and the key does nothing
    } cases[] = {
        {Qt::Key_N, Qt::ControlModifier, false, "New:0"},
        {Qt::Key_S, Qt::ControlModifier, false, nullptr},
        {Qt::Key_Escape, Qt::NoModifier, false, nullptr},
        {Qt::Key_S, Qt::ControlModifier, true, "Save:0"},
        {Qt::Key_Escape, Qt::NoModifier, true, "Cancel:0"},
        {Qt::Key_Delete, Qt::NoModifier, false, "Delete:0"},
        {Qt::Key_P, Qt::ControlModifier, false, nullptr},
        {Qt::Key_F, Qt::ControlModifier, false, nullptr},
    };
    for (const auto& c : cases) {
        // The trace shows the key as text, for example "Ctrl+S".
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        fake->calls.clear();
        // Save and Cancel are on only while the window is dirty, so Ctrl+S and Escape do something
        // only in the dirty cases.
        fake->makeDirty(c.dirty);
        pressKey(c.key, c.modifiers);
        EXPECT_EQ(fake->calls, c.expected ? QStringList{QLatin1String(c.expected)} : QStringList{});
    }
    // The Save tooltip shows its shortcut in the platform's own notation.
    EXPECT_TRUE(action("Save")->toolTip().contains(
        QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText)));
    // Every toolbar icon offers exactly one 24×24 size, so all buttons have the same height and
    // their captions line up.
    for (const char* key :
         {"New", "Copy", "Modify", "Delete", "Save", "Cancel", "Print", "Search", "Up", "Down"})
        EXPECT_EQ(action(key)->icon().availableSizes(), QList<QSize>{QSize(24, 24)})
            << key << ": captions stay level";
}

// BaseCode and BaseParam are fakes; operator 0001 holds rights 6000 and 6001 only.
TEST_P(MainWindow, StatusBarShowsWindowNotesAndWhyAFunctionIsGreyed) {
    RegistryStage stage({QStringLiteral("frmBaseCode"), QStringLiteral("frmBaseParam")}, {});
    // Without right 6002 the base-parameter node is greyed for lack of it, while Press is greyed
    // because it is not registered.
    useOperator(QStringLiteral("0001"), {QStringLiteral("6000"), QStringLiteral("6001")});
    openMain();
    click("tvSystem", QStringLiteral("SystemBaseCode"));
    child()->note(QStringLiteral("文献类型代码：保存成功"));
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("文献类型代码：保存成功"));

    const struct {
        const char* tree;
        const char* key;
        const char* menuKey;
        QString why;
    } cases[] = {
        {"tvSystem", "SystemPress", "mnuSystemPress", QStringLiteral("尚未提供")},
        {"tvSystem", "SystemBaseParam", "mnuSystemBaseParam", QStringLiteral("缺少功能权限 6002")},
        {"tvTools", "T5", "mnuT35", QStringLiteral("尚未提供")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The node's tooltip and its menu action's tooltip give the same reason, and a click puts
        // that reason in the status bar.
        EXPECT_EQ(node(c.tree, QLatin1String(c.key))->toolTip(0), c.why);
        EXPECT_EQ(action(c.menuKey)->toolTip(), c.why);
        window->statusBar()->clearMessage();
        click(c.tree, QLatin1String(c.key));
        EXPECT_EQ(window->statusBar()->currentMessage(), c.why);
    }
    EXPECT_EQ(child()->objectName(), QStringLiteral("frmBaseCode")) << "nothing greyed opened";
    EXPECT_TRUE(node("tvSystem", QStringLiteral("SystemBaseCode"))->toolTip(0).isEmpty());
    // Of the three greyed clicks only the one missing a right shows a message box; the other two
    // only write to the status bar.
    EXPECT_EQ(shownTexts(), QStringList{LIB_GetMsgText(QStringLiteral("ECM504"))});
}

// The note a window posted must leave the status bar with that window.
TEST_P(MainWindow, AWindowsNoteGoesWithTheWindow) {
    RegistryStage stage({QStringLiteral("frmBaseCode"), QStringLiteral("frmPress")}, {});
    openMain();
    const QString saved = QStringLiteral("文献类型代码：保存成功");
    const struct {
        const char* how;
        std::function<void()> leave;
    } cases[] = {
        {"another window opens", [this] { click("tvSystem", QStringLiteral("SystemPress")); }},
        {"the window closes", [this] { pressKey(Qt::Key_F4, Qt::ControlModifier); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        click("tvSystem", QStringLiteral("SystemBaseCode"));
        child()->note(saved);
        ASSERT_EQ(window->statusBar()->currentMessage(), saved);
        // Leaving by opening another window or by Ctrl+F4; deferred deletes are run before
        // checking the status bar.
        c.leave();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
    }
}

// The frame is maximised on opening; showNormal shows the size it takes when restored.
TEST_P(MainWindow, RestoredWindowOpensAtAUsefulSize) {
    RegistryStage stage({QStringLiteral("frmBaseCode")}, {});
    openMain();
    click("tvSystem", QStringLiteral("SystemBaseCode"));
    frame()->showNormal();
    const QSize room = window->findChild<QMdiArea*>()->viewport()->size();
    // The frame is 900×600 bounded by the MDI viewport. For example a 800×700 viewport gives
    // 800×600, and the next check still needs a width above 600.
    EXPECT_EQ(frame()->size(), QSize(900, 600).boundedTo(room));
    EXPECT_GT(frame()->width(), 600);
}

// The starter reports failure, as when the client program is not installed.
TEST_P(MainWindow, ClientThatIsNotInstalledIsReported) {
    LIB_SetProcessStarter(
        [](const QString&, const QStringList&, const QProcessEnvironment&) { return false; });
    openMain();
    action("mnuJumpBM")->trigger();
    // The same note appears once as a message and stays in the status bar.
    const QString note = QStringLiteral("没有找到编目客户端（vellum-cat），无法切换。");
    EXPECT_EQ(shownTexts(), QStringList{note});
    EXPECT_EQ(window->statusBar()->currentMessage(), note);
}

// BaseParam and Press are fakes; operator 0001 lacks right 6002 for BaseParam.
TEST_P(MainWindow, MissingRightShowsItsMessageAndOpensNothing) {
    RegistryStage stage({QStringLiteral("frmBaseParam"), QStringLiteral("frmPress")}, {});
    useOperator(QStringLiteral("0001"), {QStringLiteral("6000"), QStringLiteral("6001")});
    openMain();
    click("tvSystem", QStringLiteral("SystemBaseParam"));
    EXPECT_EQ(shownTexts(), QStringList{LIB_GetMsgText(QStringLiteral("ECM504"))});
    EXPECT_EQ(window->activeChild(), nullptr);
    EXPECT_EQ(FakeWindow::created, 0);
    click("tvSystem", QStringLiteral("SystemPress"));
    EXPECT_NE(child(), nullptr);
}

// Even with right 6007, operator 0001 gets the ROOT-only message and no tool.
TEST_P(MainWindow, PasswordManagementIsForRootAlone) {
    RegistryStage stage({}, {QStringLiteral("frmPwdMan")});
    useOperator(QStringLiteral("0001"),
                {QStringLiteral("6000"), QStringLiteral("6001"), QStringLiteral("6007")});
    openMain();
    click("tvTools", QStringLiteral("T1"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("此功能只限ROOT用户使用。")});
    EXPECT_TRUE(FakeTool::opened.isEmpty());

    // Old messages are cleared so the check below is about ROOT's click alone.
    messages.clear();
    gstrOperNo = Root;
    click("tvTools", QStringLiteral("T1"));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(FakeTool::opened, QStringList{QStringLiteral("frmPwdMan|")});
}

// The tool list opens a tool as its tree node does: the same rights hold.
TEST_P(MainWindow, ToolListOpensAToolWithTheRightsOfItsTreeNode) {
    // Same operator and rights as the password test, but the tool is opened by name rather than
    // from its node.
    RegistryStage stage({}, {QStringLiteral("frmPwdMan")});
    useOperator(QStringLiteral("0001"),
                {QStringLiteral("6000"), QStringLiteral("6001"), QStringLiteral("6007")});
    openMain();
    openToolByName(QStringLiteral("frmPwdMan"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("此功能只限ROOT用户使用。")});
    EXPECT_TRUE(FakeTool::opened.isEmpty());

    gstrOperNo = Root;
    openToolByName(QStringLiteral("frmPwdMan"));
    EXPECT_EQ(FakeTool::opened, QStringList{QStringLiteral("frmPwdMan|")});
}

// A server listening under the statistics client's socket name stands in for a client that is
// already running.
TEST_P(MainWindow, RunningClientComesForwardInsteadOfStartingAgain) {
    QLocalServer running;
    ASSERT_TRUE(running.listen(LIB_ClientSocketName(LIB_SuiteWindowTitle(QStringLiteral("统计")))));
    openMain();
    action("mnuJumpTJ")->trigger();
    // The main window must connect within two seconds.
    ASSERT_TRUE(running.waitForNewConnection(2000));
    QLocalSocket* request = running.nextPendingConnection();
    QElapsedTimer waited;
    waited.start();
    // Waits in 100-millisecond steps for a whole line, for at most two seconds.
    while (!request->canReadLine() && waited.elapsed() < 2000)
        request->waitForReadyRead(100);
    EXPECT_EQ(request->readLine(), QByteArray("raise\n"));
    EXPECT_TRUE(started.empty());
}

// No server listens, so the launch falls through to starting the cataloguing client through the
// recording starter.
TEST_P(MainWindow, ClientThatDoesNotAnswerIsStartedWithThePasswordInItsEnvironment) {
    openMain();
    action("mnuJumpBM")->trigger();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, gEnv.folders[folder::Program] + QStringLiteral("vellum-cat"));
    // Only the operator number is passed as an argument; the password travels in the environment
    // variable named by LoginPasswordVariable.
    EXPECT_EQ(started[0].arguments, QStringList{Root}) << "the operator alone: no password on a command line";
    EXPECT_EQ(started[0].environment.value(QLatin1String(LoginPasswordVariable)),
              QStringLiteral("typed-secret"));
}

// The main window answers a launch of its own client: a minimised window comes back and nothing
// new is started.
TEST_P(MainWindow, ThisClientComesForwardWhenAnotherLaunchAsksForIt) {
    openMain();
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());
    // Launching the system client by its jump key reaches this window's own listener and reports
    // Raised.
    EXPECT_EQ(LIB_LaunchClient(*findSuiteClient(QStringLiteral("mnuJumpSYS")), Root, {}),
              LaunchResult::Raised);
    QElapsedTimer waited;
    waited.start();
    // Restoring happens through the event loop, so the test polls in 20-millisecond steps for up
    // to two seconds.
    while (window->isMinimized() && waited.elapsed() < 2000)
        QTest::qWait(20);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(started.empty());
}

// With no starter hook a real process runs, so the environment reaching it is checked end to end.
TEST_P(MainWindow, StartedClientReallyGetsThePasswordThroughItsEnvironment) {
    // Clears the recording starter that SetUp installed.
    LIB_SetProcessStarter(nullptr);
    const QString script = gEnv.folders[folder::Program] + QStringLiteral("vellum-stat");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script writes its arguments and the password variable to a temporary file, then
        // renames it, so the test never reads a half-written file.
        file.write("#!/bin/sh\nprintf '%s|%s' \"$*\" \"$VELLUM_LOGIN_PASSWORD\" > \"$0.out.tmp\"\n"
                   "mv \"$0.out.tmp\" \"$0.out\"\n");
    }
    // Owner-only read, write and execute rights, enough for the launch to run it.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(LIB_LaunchClient(*findSuiteClient(QStringLiteral("mnuJumpTJ")), Root, QStringLiteral("pw 1")),
              LaunchResult::Started);
    QFile out(script + QStringLiteral(".out"));
    QElapsedTimer waited;
    waited.start();
    while (!out.exists() && waited.elapsed() < 5000)
        QTest::qWait(20);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // "$*" gives only "ROOT", so the password "pw 1" reached the script only through its
    // environment.
    EXPECT_EQ(out.readAll(), QByteArray("ROOT|pw 1"));
}

// Without a stored upgrade program the window asks whether to choose one; Cancel starts nothing.
TEST_P(MainWindow, UpgradeProgramFromTheSettingOrAfterAskingForOne) {
    openMain();
    // Cancel answers the question that the first trigger of mnuToolUpgrade asks.
    messages.answerNext(MsgCancel);
    action("mnuToolUpgrade")->trigger();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("没有找到默认的智能升级程序，是否选择新的升级程序文件？"));
    EXPECT_TRUE(started.empty());

    const QString program = gEnv.folders[folder::Program] + QStringLiteral("my-upgrade");
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // Points the stored setting at an empty executable file; the next trigger starts it and asks
    // nothing more, so one message is still the whole record.
    LIB_UserSettings()->setValue(QStringLiteral("Settings/UpdateExcute"), program);
    action("mnuToolUpgrade")->trigger();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, program);
    // Still one message: the second trigger asked nothing.
    EXPECT_EQ(messages.shown().size(), 1u);
}

// The demo operators, logging in from the demo workstation.
class MainWindowWithOperators : public MainWindowTest {
protected:
    // Loads the demo data, whose operators include 0001.
    bool withDemoData() const override { return true; }
    void SetUp() override {
        MainWindowTest::SetUp();
        // A fixed computer name, so the login matches the demo workstation; TearDown clears it
        // again.
        LIB_SetComputerNameForTests(QStringLiteral("testhost"));
    }
    void TearDown() override {
        LIB_SetComputerNameForTests({});
        MainWindowTest::TearDown();
    }

    // Answers the modal login window of the change of operator once it is up.
    static void answerRelogin(const QString& operatorNo, const char* button) {
        // Posted with a zero delay so it runs once the login window's modal loop is spinning,
        // after mnuLogin has opened it.
        QTimer::singleShot(0, [operatorNo, button] {
            // Acts only on the visible modal login window, fills in the operator and the demo
            // password, then presses the named button.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* logo = qobject_cast<frmSysLogo*>(widget);
                if (logo == nullptr || !logo->isModal() || !logo->isVisible())
                    continue;
                logo->findChild<QLineEdit*>(QStringLiteral("txtOperNo"))->setText(operatorNo);
                logo->findChild<QLineEdit*>(QStringLiteral("txtPassword"))
                    ->setText(QString::fromLatin1(testsupport::RootPassword));
                logo->findChild<QPushButton*>(QLatin1String(button))->click();
            }
        });
    }

    // The label that shows the library name and the logged-in operator.
    QString statusText() const { return window->findChild<QLabel*>(QStringLiteral("lblStatusText"))->text(); }
};

// Runs on the real registrations with no stage, so the real word-list window opens.
TEST_P(MainWindow, WordSearchBoxSearchesTheWordList) {
    openMain();
    auto* box = window->findChild<QLineEdit*>(QStringLiteral("txtWordSearch"));
    ASSERT_NE(box, nullptr);
    for (const char* text : {"图", "书"}) {
        box->setText(QString::fromUtf8(text));
        QTest::keyClick(box, Qt::Key_Return);
        ChildWindow* words = window->activeChild();
        ASSERT_NE(words, nullptr) << text;
        EXPECT_EQ(words->objectName(), QStringLiteral("frmWord")) << "the word list opens for the search";
        EXPECT_EQ(words->findChild<QLineEdit*>(QStringLiteral("txtWord"))->text(), QString::fromUtf8(text));
    }
    // The second search reuses the open word list, so one frame remains.
    EXPECT_EQ(frames(), 1) << "the open word list searches again";
}

// Operator 0001 logs in over ROOT; the status label and gstrOperNo follow, and the program does
// not exit.
TEST_P(MainWindowWithOperators, ReloginShowsTheNewOperatorInTheStatusBar) {
    openMain();
    const QString library = LIB_GetSysPara(1).toString();
    answerRelogin(QStringLiteral("0001"), "cmdLogin");
    action("mnuLogin")->trigger();
    EXPECT_EQ(gstrOperNo, QStringLiteral("0001"));
    EXPECT_EQ(statusText(), library + QStringLiteral(" - 0001"));
    EXPECT_FALSE(exitStatus.has_value());
}

// Leaving the change of operator, by its exit button or by Escape, goes back to the main window with
// the operator it had; only the login before the main window ends the program.
TEST_P(MainWindowWithOperators, LeavingTheReloginKeepsTheMainWindowAndItsOperator) {
    // The status text and the closing log rows are kept first, to compare after each leaving.
    openMain();
    const QString status = statusText();
    // Rows of type "60043"; LeavingAsksFirstAndWritesTheClosingRow expects one of them after exit.
    const QStringList closingRows = logRows(QStringLiteral("60043"));
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "exit button");
        messages.clear();
        // Fills in a different operator, then leaves by Escape or by the exit button, so the kept
        // operator shows the entry was dropped.
        QTimer::singleShot(0, [byEscape] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* logo = qobject_cast<frmSysLogo*>(widget);
                if (logo == nullptr || !logo->isModal() || !logo->isVisible())
                    continue;
                logo->findChild<QLineEdit*>(QStringLiteral("txtOperNo"))->setText(QStringLiteral("0001"));
                if (byEscape)
                    QTest::keyClick(logo, Qt::Key_Escape);
                else
                    logo->findChild<QPushButton*>(QStringLiteral("cmdExit"))->click();
            }
        });
        // Ok confirms giving up the change of operator, returning to the main window as ROOT.
        messages.answerNext(MsgOk);
        action("mnuLogin")->trigger();
        ASSERT_EQ(messages.shown().size(), 1U);
        EXPECT_EQ(messages.shown().back().text,
                  QStringLiteral("确实要放弃重新登录吗？将以当前操作员 ROOT 返回主窗口。"));
        EXPECT_FALSE(exitStatus.has_value());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(gstrOperNo, QStringLiteral("ROOT"));
        EXPECT_EQ(statusText(), status);
    }
    // No closing row was written for either leaving.
    EXPECT_EQ(logRows(QStringLiteral("60043")), closingRows) << "the program did not take its leave";
}

// A theme's fore colour covers the palette's disabled text as well; the greyed functions stay greyed
// under it, also when a change of operator greys the trees anew.
TEST_P(MainWindowWithOperators, UnavailableFunctionsStayGreyedUnderAThemeAfterARelogin) {
    // Unpacks the default theme package into the program folder's themes directory before the
    // window starts, so the window finds that theme at start.
    const QString themes = gEnv.folders[folder::Program] + QStringLiteral("themes");
    ASSERT_TRUE(QDir().mkpath(themes));
    QString problem;
    // The theme package path is fixed at build time; on failure the unpack's own problem text is
    // reported.
    ASSERT_TRUE(
        LIB_UnpackPackage(QStringLiteral(VELLUM_THEME_PACKAGE_DIR "/ksui.vellum.sys.theme.default.htz"),
                          themes + QStringLiteral("/ksui.vellum.sys.theme.default"), &problem))
        << problem.toStdString();
    openMain();
    ASSERT_EQ(window->styleId(), QStringLiteral("DefaultTheme"));
    // A node counts as greyed when it has its own foreground brush whose colour differs from the
    // tree's active text colour.
    const auto greyed = [this](const char* key) {
        const QVariant colour = node("tvTools", QLatin1String(key))->data(0, Qt::ForegroundRole);
        return colour.isValid() && colour.value<QBrush>().color() !=
                                       tree("tvTools")->palette().color(QPalette::Active, QPalette::Text);
    };
    // Checked once at start and again after operator 0001 logs in, since the relogin greys the
    // trees anew.
    for (const bool relogged : {false, true}) {
        SCOPED_TRACE(relogged ? "after the relogin" : "at start");
        if (relogged) {
            answerRelogin(QStringLiteral("0001"), "cmdLogin");
            action("mnuLogin")->trigger();
            ASSERT_EQ(gstrOperNo, QStringLiteral("0001"));
        }
        EXPECT_TRUE(greyed("L2")) << "尚未提供";
        EXPECT_FALSE(greyed("T4")) << "a tool the operator may use";
    }
}

// Each case fixes a library name, a date and the exact address expected, name and check value both
// included.
TEST(MainWindowLinks, CloudAddressEncodesEveryByteAndSignsNameAndDate) {
    const struct {
        const char* library;
        const char* date;
        const char* expected;
    } cases[] = {
        {"青简大学图书馆", "2026-03-05",
         "https://cloud.test/visit?name=%E9%9D%92%E7%AE%80%E5%A4%A7%E5%AD%A6&crc=fdedcd2"},
        {"Vellum学院图书馆图书馆", "2025-12-31",
         "https://cloud.test/visit?name=%56%65%6C%6C%75%6D%E5%AD%A6%E9%99%A2&crc=895fecf"},
    };
    // The base address is passed in, so the test does not depend on the address the program uses.
    for (const auto& c : cases) {
        EXPECT_EQ(LIB_CloudAddress(QStringLiteral("https://cloud.test/visit"), QString::fromUtf8(c.library),
                                   QLatin1String(c.date)),
                  QLatin1String(c.expected))
            << c.library;
    }
}

// UrlCatcher must exist before the triggers, so both addresses land in its list instead of a
// browser.
TEST_P(MainWindowOnEngines, OnlineLinksCarryNoPassword) {
    UrlCatcher browser;
    openMain();
    action("mnuOnlineEnter")->trigger();
    action("mnuOnlineCloud")->trigger();
    // Exactly two addresses: the manual login and the cloud address.
    ASSERT_EQ(browser.urls.size(), 2);
    EXPECT_EQ(browser.urls[0].toString(),
              LIB_MakerLinks().manual + QStringLiteral("/manual/login.php?wkr_id=ROOT"));
    // The cloud address is rebuilt from the server's date and system parameter 1, as the window
    // builds it.
    const QString date = LIB_GetEnv(envcode::ServerDate).toString();
    const QString cloud = LIB_CloudAddress(LIB_MakerLinks().cloud, LIB_GetSysPara(1).toString(), date);
    EXPECT_EQ(browser.urls[1], QUrl::fromEncoded(cloud.toUtf8()));
    for (const QUrl& url : browser.urls)
        EXPECT_FALSE(url.toString().contains(QStringLiteral("typed-secret")));
}

// A function without a right of its own is granted on such a server to ROOT alone: for other operators
// it is greyed and opens nothing; what works on this workstation alone and the tool groups stay open.
TEST_P(MainWindowOnEngines, RightlessFunctionsAreRootsWhereTheServerEnforcesRights) {
    // Only the log tool, the theme manager and the tool launcher are registered, as fakes.
    RegistryStage stage({}, {QStringLiteral("frmToolLog"), QStringLiteral("frmThemeManager"),
                             QLatin1String(ToolLauncherWindow)});
    // Only on PostgreSQL is the operator_login table created and the connection made again, after
    // which the server counts as enforcing rights.
    const bool enforcing = database->isPostgres();
    if (enforcing) {
        database->connect()->execute(QStringLiteral(
            "CREATE TABLE operator_login (wkr_no VARCHAR(4) PRIMARY KEY, must_change SMALLINT)"));
        ASSERT_EQ(LIB_DB_Connect(), 0);
    }
    // Any other engine must report no enforcement.
    EXPECT_EQ(LIB_ServerEnforcesRights(), enforcing);
    useOperator(QStringLiteral("0001"), {QStringLiteral("6000"), QStringLiteral("6001")});
    openMain();
    // The ROOT-only text is the expected tooltip on an enforcing server; elsewhere the tooltip is
    // empty.
    const QString rootOnly = enforcing ? QStringLiteral("此功能只限ROOT用户使用。") : QString();
    EXPECT_EQ(node("tvTools", QStringLiteral("V6"))->toolTip(0), rootOnly);
    EXPECT_TRUE(node("tvTools", QStringLiteral("OtherTools"))->toolTip(0).isEmpty());
    EXPECT_EQ(action("mnuToolTheme")->toolTip(), QStringLiteral("界面主题管理"));
    click("tvTools", QStringLiteral("V6"));
    action("mnuToolTheme")->trigger();
    const QStringList opened = {QStringLiteral("frmThemeManager|")};
    // The theme manager opens on every engine; the log tool behind V6 opens for operator 0001 only
    // where rights are not enforced.
    EXPECT_EQ(FakeTool::opened, enforcing ? opened : QStringList{QStringLiteral("frmToolLog|")} + opened);
    EXPECT_EQ(shownTexts(), enforcing ? QStringList{rootOnly} : QStringList{});

    // ROOT may open V6 even where rights are enforced.
    FakeTool::opened.clear();
    gstrOperNo = Root;
    click("tvTools", QStringLiteral("V6"));
    EXPECT_EQ(FakeTool::opened, QStringList{QStringLiteral("frmToolLog|")});
}

// BaseCode is faked so a dirty window can hold up leaving; the style is changed so its saving on
// exit can be checked.
TEST_P(MainWindowOnEngines, LeavingAsksFirstAndWritesTheClosingRow) {
    RegistryStage stage({QStringLiteral("frmBaseCode")}, {});
    openMain();
    EXPECT_EQ(logRows(QStringLiteral("60042")), QStringList{QStringLiteral("ROOT|系统管理")});
    click("tvSystem", QStringLiteral("SystemBaseCode"));
    child()->makeDirty();
    window->setStyleId(QStringLiteral("Ink"));

    // Cancel to the leaving question (QCM000) keeps the window open.
    messages.answerNext(MsgCancel);
    EXPECT_FALSE(window->close()) << "QCM000 refused";
    // Ok to leaving, then Cancel to the unsaved-changes question: the window stays, with its
    // child, no closing row and no exit.
    messages.answerNext(MsgOk);
    messages.answerNext(MsgCancel);
    EXPECT_FALSE(window->close()) << "the child keeps its changes";
    EXPECT_NE(window->activeChild(), nullptr);
    EXPECT_TRUE(logRows(QStringLiteral("60043")).isEmpty());
    EXPECT_FALSE(exitStatus.has_value());

    // Two Oks let mnuExit leave: the window hides, exit status 0 is recorded, the closing row is
    // written and the style is stored.
    messages.answerNext(MsgOk);
    messages.answerNext(MsgOk);
    action("mnuExit")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(logRows(QStringLiteral("60043")), QStringList{QStringLiteral("ROOT|系统管理")});
    EXPECT_EQ(LIB_UserSettings()->value(QStringLiteral("Settings/StyleID")).toString(),
              QStringLiteral("Ink"));
    const QString quit = LIB_GetMsgText(QStringLiteral("QCM000"));
    const QString keep = LIB_GetMsgText(QStringLiteral("WCM003"));
    // Five questions in all: leave, leave, keep changes, leave, keep changes.
    EXPECT_EQ(shownTexts(), (QStringList{quit, quit, keep, quit, keep}));
}

// The first window's start row is written, so the status bar stays empty.
TEST_P(MainWindowOnEngines, FailedStartRowLeavesANoteInTheStatusBar) {
    openMain();
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << "a start that was logged";
    // The window is destroyed before its log table is dropped, so the next start is the one that
    // fails to write.
    window.reset();
    ASSERT_TRUE(dbExecute(QStringLiteral("DROP TABLE log_detl")));
    openMain();
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("程序启动未能写入操作日志。"));
}

// The real organisation windows on the demo database.
class MainWindowOnDemoData : public MainWindowTest {
protected:
    // Loads the demo database, whose organisation data the tests below read and change.
    bool withDemoData() const override { return true; }
    // Every test of this fixture starts with the code cache loaded and the main window open.
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // LoadCodeCache must return 0 before the window opens.
        ASSERT_EQ(LoadCodeCache(), 0);
        openMain();
    }

    // Null when the active window is not an organisation window.
    OrgTreeWindow* organisation() const { return qobject_cast<OrgTreeWindow*>(window->activeChild()); }
    QMenu* menu(const char* name) const { return window->findChild<QMenu*>(QLatin1String(name)); }
    // The texts of the named actions, in the order given.
    QStringList captions(std::initializer_list<const char*> keys) const {
        QStringList texts;
        for (const char* key : keys)
            texts << action(key)->text();
        return texts;
    }
    // Each entry as "code:name", with "-" for a greyed one.
    QStringList entries(const char* menuName) const {
        // For example a greyed entry with data "00" and text "本部校区" reads "-00:本部校区".
        QStringList texts;
        for (const QAction* entry : menu(menuName)->actions())
            texts << (entry->isEnabled() ? QString() : QStringLiteral("-")) + entry->data().toString() +
                         QLatin1Char(':') + entry->text();
        return texts;
    }
};

// New, Modify and Delete take their captions from the kind of node selected in the active
// organisation window.
TEST_P(MainWindowOnDemoData, ToolbarCaptionsFollowTheSelectedNodeOfTheActiveWindow) {
    const auto commands = {"New", "Modify", "Delete"};
    const QStringList plain{QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除")};
    EXPECT_EQ(captions(commands), plain) << "no window open";
    click("tvSystem", QStringLiteral("SystemCampus"));
    ASSERT_NE(organisation(), nullptr);
    // Selecting "T01" in the campus window gives the campus captions, and the Modify tooltip
    // follows its caption.
    organisation()->select(QStringLiteral("T01"));
    EXPECT_EQ(captions(commands), (QStringList{QStringLiteral("新增校区"), QStringLiteral("修改校区"),
                                               QStringLiteral("删除校区")}));
    EXPECT_EQ(action("Modify")->toolTip(), QStringLiteral("修改校区"));

    click("tvSystem", QStringLiteral("SystemLocation"));
    ASSERT_NE(organisation(), nullptr);
    organisation()->select(QStringLiteral("T0001"));
    EXPECT_EQ(action("Modify")->text(), QStringLiteral("修改虚拟分馆"));
    organisation()->select(QStringLiteral("LZWLT"));
    EXPECT_EQ(captions(commands), (QStringList{QStringLiteral("新增馆藏地"), QStringLiteral("修改馆藏地"),
                                               QStringLiteral("删除馆藏地")}));

    // Another window active puts back the plain captions and tooltip.
    click("tvSystem", QStringLiteral("SystemBaseCode"));
    ASSERT_EQ(organisation(), nullptr);
    EXPECT_EQ(captions(commands), plain) << "another window is active";
    EXPECT_EQ(action("Modify")->toolTip(), QStringLiteral("修改"));
}

// Starts with the campus window and checks the campus entries of the location menu.
TEST_P(MainWindowOnDemoData, LocationMenuFollowsTheCampusesAndMovesTheLocation) {
    click("tvSystem", QStringLiteral("SystemCampus"));
    ASSERT_NE(organisation(), nullptr);
    // The virtual-branch entries stay off while no window that fills them is open.
    EXPECT_FALSE(menu("LocationTeam")->menuAction()->isEnabled()) << "no virtual-branch window open";
    organisation()->select(QStringLiteral("R"));
    // Posted with a zero delay so it runs inside the modal campus editor: it names the new campus
    // and accepts.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<frmCampusEdit*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->findChild<QLineEdit*>(QStringLiteral("txtCampusName"))->setText(QStringLiteral("东区"));
        editor->accept();
    });
    window->runLocationMenuKey(QStringLiteral("LocationNewCampus"));
    // With the grouping node "R" selected, every campus is listed but greyed, the new campus
    // "02:东区" included.
    EXPECT_EQ(entries("LocationCampus"),
              (QStringList{QStringLiteral("-04:赠送交换"), QStringLiteral("-00:本部校区"),
                           QStringLiteral("-01:南湖校区"), QStringLiteral("-02:东区")}))
        << "a grouping node is selected: nothing to move";

    // With a location selected, its own campus "00" stays greyed and the others can be chosen.
    organisation()->select(QStringLiteral("LZWLT"));
    window->runLocationMenuKey(QStringLiteral("LocationMoveToCampus"));
    EXPECT_EQ(entries("LocationCampus"),
              (QStringList{QStringLiteral("04:赠送交换"), QStringLiteral("-00:本部校区"),
                           QStringLiteral("01:南湖校区"), QStringLiteral("02:东区")}))
        << "the location's own campus is greyed";
    // The fourth entry is "02:东区"; choosing it writes the campus code and name into the location's
    // row and moves the node under "T02".
    menu("LocationCampus")->actions().at(3)->trigger();
    SelectResult rows;
    ASSERT_TRUE(dbSelect(
        QStringLiteral("SELECT location_property, location_dept FROM location_lst WHERE location = 'ZWLT'"),
        rows));
    const std::optional<SelectRecord> location = rows.first();
    ASSERT_TRUE(location);
    EXPECT_EQ(location->text(u"location_property") + QLatin1Char(':') + location->text(u"location_dept"),
              QStringLiteral("02:东区"));
    // The tree shows the new parent at once.
    EXPECT_EQ(organisation()->tree()->parentKey(QStringLiteral("LZWLT")), QStringLiteral("T02"));
    EXPECT_EQ(entries("LocationCampus").value(3), QStringLiteral("-02:东区"))
        << "the greyed entry moved along";

    // Sending the context-menu signal acts like a right click on the tree.
    emit organisation()->tree()->customContextMenuRequested({5, 5});
    EXPECT_TRUE(menu("mnuLocation")->isVisible()) << "a right click on the tree opens the menu";
    menu("mnuLocation")->close();
}

// The location window fills the virtual-branch entries, five here, greying the location's own
// branch.
TEST_P(MainWindowOnDemoData, EachOrganisationWindowFillsItsOwnMenuArray) {
    click("tvSystem", QStringLiteral("SystemLocation"));
    ASSERT_NE(organisation(), nullptr);
    organisation()->select(QStringLiteral("LZWLT"));
    // Five entries, the first greyed and the fifth "0005:业务部门".
    const QStringList teams = entries("LocationTeam");
    ASSERT_EQ(teams.size(), 5);
    EXPECT_EQ(teams.value(0), QStringLiteral("-0001:本部流通书库"));
    EXPECT_EQ(teams.value(4), QStringLiteral("0005:业务部门"));
    EXPECT_FALSE(menu("LocationCampus")->menuAction()->isEnabled()) << "the campus window is not open";
    // The fifth entry moves the location under "T0005".
    menu("LocationTeam")->actions().at(4)->trigger();
    EXPECT_EQ(organisation()->tree()->parentKey(QStringLiteral("LZWLT")), QStringLiteral("T0005"));

    // Once the location window is replaced, its entries are emptied.
    click("tvSystem", QStringLiteral("SystemBaseCode"));
    EXPECT_TRUE(menu("LocationTeam")->actions().isEmpty()) << "the window that filled it is gone";
}

// The right-click menu offers the commands of the window's kinds of node and its own move, each on only
// while its toolbar twin acts with the same caption.
TEST_P(MainWindowOnDemoData, LocationMenuOffersWhatTheWindowDoesForTheSelectedNode) {
    // Each row opens a window by its tree key, selects one node, and lists the visible entries of
    // the right-click menu.
    const struct {
        const char* tree;
        const char* node;
        QStringList offered; // "-" before a greyed entry
    } cases[] = {
        {"SystemCampus", "R", {"新增校区", "-修改校区", "-删除校区", "-移至校区"}},
        {"SystemCampus", "T01", {"-新增校区", "修改校区", "删除校区", "-移至校区"}},
        {"SystemCampus", "T00", {"-新增校区", "修改校区", "-删除校区", "-移至校区"}},
        {"SystemCampus", "T04", {"-新增校区", "-修改校区", "-删除校区", "-移至校区"}},
        {"SystemCampus", "LBMB", {"-新增校区", "-修改校区", "-删除校区", "移至校区"}},
        {"SystemBranch", "T00001", {"-新增分馆", "修改分馆", "删除分馆", "-移至分馆"}},
        {"SystemLocation",
         "R",
         {"-新增馆藏地", "新增虚拟分馆", "-修改馆藏地", "-修改虚拟分馆", "-删除馆藏地", "-删除虚拟分馆",
          "-移至虚拟分馆"}},
        {"SystemLocation",
         "T0005",
         {"新增馆藏地", "-新增虚拟分馆", "-修改馆藏地", "修改虚拟分馆", "-删除馆藏地", "删除虚拟分馆",
          "-移至虚拟分馆"}},
        {"SystemLocation",
         "LBMB",
         {"-新增馆藏地", "-新增虚拟分馆", "修改馆藏地", "-修改虚拟分馆", "删除馆藏地", "-删除虚拟分馆",
          "移至虚拟分馆"}},
    };
    // Separators and hidden entries are left out of the comparison.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tree) + " " + c.node);
        click("tvSystem", QLatin1String(c.tree));
        ASSERT_NE(organisation(), nullptr);
        organisation()->select(QLatin1String(c.node));
        // Opens the menu as a right click would, then reads its entries before closing it.
        emit organisation()->tree()->customContextMenuRequested({5, 5});
        QStringList offered;
        for (const QAction* entry : menu("mnuLocation")->actions()) {
            if (entry->isVisible() && !entry->isSeparator())
                offered << (entry->isEnabled() ? QString() : QStringLiteral("-")) + entry->text();
        }
        // The menu is closed before the next case opens it again.
        menu("mnuLocation")->close();
        EXPECT_EQ(offered, c.offered);
    }
}

// Uses the location window with the location "LBMB" selected.
TEST_P(MainWindowOnDemoData, LocationMenuCommandsActAsTheirToolbarTwinsAndGreyedOnesDoNothing) {
    click("tvSystem", QStringLiteral("SystemLocation"));
    ASSERT_NE(organisation(), nullptr);
    organisation()->select(QStringLiteral("LBMB"));
    // Entries greyed for this node are triggered anyway and must do nothing at all.
    for (const char* greyed : {"LocationNewTeam", "LocationDeleteTeam", "LocationDeleteCampus"})
        action(greyed)->trigger();
    EXPECT_TRUE(messages.shown().empty()) << "a greyed or absent command does nothing";

    // Cancel answers the delete question, so the location survives.
    messages.answerNext(MsgCancel);
    action("LocationDeleteLocation")->trigger();
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts().front().startsWith(LIB_GetMsgText(QStringLiteral("QCM003"))))
        << "the delete asks first";
    EXPECT_TRUE(shownTexts().front().contains(QStringLiteral("代码：BMB"))) << "and names the location";
    action("LocationModifyLocation")->trigger();
    // Modify starts editing like the toolbar key: the window turns dirty, Cancel turns on and
    // Delete turns off.
    EXPECT_TRUE(organisation()->isDirty()) << "the location's fields are open for editing";
    EXPECT_TRUE(action("Cancel")->isEnabled());
    EXPECT_FALSE(action("LocationDeleteLocation")->isEnabled()) << "only Save and Cancel while editing";
    // Editing alone writes nothing: the stored name is unchanged.
    EXPECT_EQ(database->connect()
                  ->query(QStringLiteral("SELECT location_name FROM location_lst WHERE location = 'BMB'"))
                  .at(0, 0)
                  .toString(),
              QStringLiteral("编目部"));
}

// Both log windows open with an empty grid and only Print and Search on.
TEST_P(MainWindowOnDemoData, LogWindowsSearchByTheToolbarKeyAndItsShortcut) {
    for (const char* menuKey : {"mnuStatLogSearch", "mnuStatLogStat"}) {
        SCOPED_TRACE(menuKey);
        window->runMenuCommand(QLatin1String(menuKey));
        ASSERT_NE(window->activeChild(), nullptr);
        const QAbstractItemModel* grid =
            window->activeChild()->findChild<QTableView*>(QStringLiteral("spdResult"))->model();
        ASSERT_EQ(grid->rowCount(), 0);
        EXPECT_TRUE(action("Search")->isEnabled());
        EXPECT_TRUE(action("Print")->isEnabled());
        EXPECT_FALSE(action("New")->isEnabled());
        // Ctrl+F runs the search; the rows found include this program's own start row.
        pressKey(Qt::Key_F, Qt::ControlModifier);
        EXPECT_GT(grid->rowCount(), 0) << "today's rows, the start of this program among them";
    }
}

// 系统 → 导出 takes the active window's grid; without one it is greyed.
TEST_P(MainWindowOnDemoData, ExportEntriesAreOnOnlyWithAGridToExport) {
    // The export entries are read while the file menu is popped up, then the menu is closed again.
    QMenu* file = menu("mnuFile");
    const auto exportable = [&] {
        // The menu is popped up before reading, since the entries' state is read while it is
        // shown.
        file->popup({});
        const bool on = action("mnuExportCsv")->isEnabled() && action("mnuExportXlsx")->isEnabled();
        const bool off = !action("mnuExportCsv")->isEnabled() && !action("mnuExportXlsx")->isEnabled();
        file->close();
        // Both formats must be on together or off together.
        EXPECT_TRUE(on || off) << "both formats alike";
        return on;
    };
    EXPECT_FALSE(exportable()) << "no window open";
    click("tvSystem", QStringLiteral("SystemComputer"));
    EXPECT_TRUE(exportable());
    click("tvSystem", QStringLiteral("SystemCampus"));
    EXPECT_FALSE(exportable()) << "a tree and fields, no grid";
}

// Saving the base parameters with a new library name updates the status label and leaves a save
// note.
TEST_P(MainWindowOnDemoData, StatusBarShowsTheLibraryNameAsSaved) {
    click("tvSystem", QStringLiteral("SystemBaseParam"));
    ASSERT_NE(window->activeChild(), nullptr);
    window->activeChild()
        ->findChild<QLineEdit*>(QStringLiteral("txtLibraryName"))
        ->setText(QStringLiteral("新名字图书馆"));
    // Save goes through the toolbar like an operator's click.
    action("Save")->trigger();
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblStatusText"))->text(),
              QStringLiteral("新名字图书馆 - ROOT"));
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("系统基本参数：保存成功"));
}

// With no stored style the window starts with DefaultTheme; a stored "Ink" is used at the next
// start.
TEST_P(MainWindowOnEngines, StyleIsReadAtStartWithItsDefault) {
    openMain();
    EXPECT_EQ(window->styleId(), QStringLiteral("DefaultTheme"));
    LIB_UserSettings()->setValue(QStringLiteral("Settings/StyleID"), QStringLiteral("Ink"));
    window.reset();
    openMain();
    EXPECT_EQ(window->styleId(), QStringLiteral("Ink"));
    // Two starts, two start rows.
    EXPECT_EQ(logRows(QStringLiteral("60042")).size(), 2);
}

// Runs the built system-management executable next to the test binary with --version and expects
// the same name and version text; the icon resource must load.
TEST(ProgramIdentity, OneNameAndVersionAndTheProgramsOwnIcon) {
    EXPECT_EQ(LIB_ProgramNameAndVersion(),
              QStringLiteral("青简文献信息服务系统Vellum - 系统管理 ") + LIB_ClientVersionText());
    QProcess client;
    // Waits at most ten seconds for the version output.
    client.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vellum-sys"),
                 {QStringLiteral("--version")});
    ASSERT_TRUE(client.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(client.readAllStandardOutput()).trimmed(), LIB_ProgramNameAndVersion());
    // The icon is read from the program's compiled resources.
    EXPECT_FALSE(QIcon(QStringLiteral(":/icons/vellum-sys.png")).isNull());
}

// Qt's own buttons speak the program's language; VELLUM_LOCALE chooses it over the system's.
TEST(QtTexts, MessageBoxButtonsFollowTheChosenLocale) {
    // The default locale is kept, to be restored once the cases are done.
    const QLocale before;
    const struct {
        const char* locale;
        const char* ok;
        const char* cancel;
    } cases[] = {{"zh_CN", "确定", "取消"}, {"en_US", "OK", "Cancel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // VELLUM_LOCALE picks the locale; QtTranslations is built from it for each case.
        qputenv("VELLUM_LOCALE", c.locale);
        const QtTranslations texts(LIB_ProgramLocale());
        EXPECT_EQ(QLocale().name(), QLatin1String(c.locale));
        QMessageBox box;
        // The mnemonic marker '&' is removed before comparing button texts.
        EXPECT_EQ(box.addButton(QMessageBox::Ok)->text().remove(QLatin1Char('&')), QString::fromUtf8(c.ok));
        EXPECT_EQ(box.addButton(QMessageBox::Cancel)->text().remove(QLatin1Char('&')),
                  QString::fromUtf8(c.cancel));
    }
    qunsetenv("VELLUM_LOCALE");
    // With the variable unset the system locale is used, or zh_CN when the system reports the C
    // locale.
    EXPECT_EQ(LIB_ProgramLocale().name(), QLocale::system().language() == QLocale::C
                                              ? QStringLiteral("zh_CN")
                                              : QLocale::system().name());
    // Restores the default locale kept at the start.
    QLocale::setDefault(before);
}

// The window tests and the operator tests run on SQLite only.
INSTANTIATE_TEST_SUITE_P(Sqlite, MainWindow, testing::Values(std::string("sqlite")), testsupport::engineName);
INSTANTIATE_TEST_SUITE_P(Sqlite, MainWindowWithOperators, testing::Values(std::string("sqlite")),
                         testsupport::engineName);
// Fixtures that depend on the database run once per engine from testsupport::testEngines(), named
// by testsupport::engineName.
INSTANTIATE_TEST_SUITE_P(Engines, MainWindowOnEngines, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);
INSTANTIATE_TEST_SUITE_P(Engines, MainWindowOnDemoData, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace

#include "MainWindowTest.moc"
