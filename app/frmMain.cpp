#include "frmMain.h"

#include "AddinDispatch.h"
#include "AddinEntries.h"
#include "ChildWindow.h"
#include "ClientLauncher.h"
#include "EnvValues.h"
#include "FunctionTable.h"
#include "GridExport.h"
#include "LibMsg.h"
#include "LocationMenu.h"
#include "MessageService.h"
#include "NavigationTrees.h"
#include "OperLogCodes.h"
#include "OrgTreeWindow.h"
#include "Rights.h"
#include "RuntimeEnv.h"
#include "StartAndExit.h"
#include "ToolOpener.h"
#include "WebLinks.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "cAddinsCollection.h"
#include "cThemesCollection.h"
#include "frmSysLogo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace {

const QString StyleSetting = QStringLiteral("Settings/StyleID");
const QString ThemeFolder = QStringLiteral("themes");
const QString AddinFolder = QStringLiteral("addins");
const QString AddinConfigFile = QStringLiteral("addin.xml");

// How long a window's note stays in the status bar.
constexpr int NoteTimeoutMs = 8000;
// A restored maintenance window opens at least this large, within the work area.
constexpr QSize RestoredChildSize(900, 600);
constexpr QSize ToolbarIconSize(24, 24);
const QKeySequence CloseWindowKey(QStringLiteral("Ctrl+F4"));
const QString StartLogFailedNote = QStringLiteral("程序启动未能写入操作日志。");

struct ToolbarButton {
    const char* key;
    const char* caption;
    const char* toolTip;
    QStyle::StandardPixmap icon;
    const char* shortcut;
};

// In button order; a button without a tooltip of its own shows its caption. A shortcut is a button's
// second face: it works only while the button is enabled.
const ToolbarButton ToolbarButtons[] = {
    {"New", "新增", nullptr, QStyle::SP_FileIcon, "Ctrl+N"},
    {"Copy", "复制", nullptr, QStyle::SP_FileLinkIcon, nullptr},
    {"Modify", "修改", nullptr, QStyle::SP_FileDialogDetailedView, nullptr},
    {"Delete", "删除", nullptr, QStyle::SP_TrashIcon, "Del"},
    {"Save", "保存", "保存所做的修改", QStyle::SP_DialogSaveButton, "Ctrl+S"},
    {"Cancel", "取消", "取消所做的修改", QStyle::SP_DialogCancelButton, "Esc"},
    {"Print", "打印", nullptr, QStyle::SP_ComputerIcon, "Ctrl+P"},
    {"Search", "查询", nullptr, QStyle::SP_FileDialogContentsView, "Ctrl+F"},
    {"Up", "上移", "上移选定规则组合", QStyle::SP_ArrowUp, nullptr},
    {"Down", "下移", "下移选定规则组合", QStyle::SP_ArrowDown, nullptr},
};

// Every button gets an icon of one size, so that the captions under them stay level.
QIcon uniformIcon(const QIcon& icon) {
    QPixmap canvas(ToolbarIconSize);
    canvas.fill(Qt::transparent);
    const QPixmap pixmap = icon.pixmap(ToolbarIconSize);
    QPainter painter(&canvas);
    painter.drawPixmap((canvas.width() - pixmap.width()) / 2, (canvas.height() - pixmap.height()) / 2,
                       pixmap);
    return QIcon(canvas);
}

QString withShortcut(const QString& toolTip, const QKeySequence& shortcut) {
    return shortcut.isEmpty() ? toolTip
                              : toolTip + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) +
                                    QLatin1Char(')');
}

// A window's caption for a button, or the button's own; a button without a tooltip of its own shows
// the caption there too.
void showCaption(QAction& action, const ToolbarButton& button, const QString& windowCaption) {
    const QString caption = windowCaption.isEmpty() ? QString::fromUtf8(button.caption) : windowCaption;
    action.setText(caption);
    action.setToolTip(
        withShortcut(button.toolTip ? QString::fromUtf8(button.toolTip) : caption, action.shortcut()));
}

bool isOrganisationKind(const QString& kind) {
    return kind == QLatin1String("Campus") || kind == QLatin1String("Branch") ||
           kind == QLatin1String("Location");
}

bool hasChildren(const FunctionEntry& parent) {
    for (const FunctionEntry& entry : functionTable()) {
        if (entry.tree == parent.tree && entry.parentKey == parent.treeKey && !parent.treeKey.isEmpty())
            return true;
    }
    return false;
}

QMenu* addNamedMenu(QMenuBar* bar, const char* objectName, const QString& title) {
    QMenu* menu = bar->addMenu(title);
    menu->setObjectName(QLatin1String(objectName));
    return menu;
}

} // namespace

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent), m_mdi(new QMdiArea(this)), m_statusText(new QLabel(this)),
      m_listener(new ClientListener(LIB_SuiteWindowTitle(ProgramTitleWord), this)),
      m_addins(new cAddinsCollection(this)), m_themes(new cThemesCollection(this)) {
    setObjectName(QStringLiteral("frmMain"));
    m_mdi->setObjectName(QStringLiteral("mdiMain"));
    setCentralWidget(m_mdi);
    buildNavigation();
    buildToolbar();
    buildMenus();
    buildLocationMenu();
    qApp->installEventFilter(new GridExportMenu(this));
    m_statusText->setObjectName(QStringLiteral("lblStatusText"));
    statusBar()->addWidget(m_statusText, 1);
    showOperator();
    setWindowTitle(LIB_SuiteWindowTitle(ProgramTitleWord));
    connect(m_listener, &ClientListener::raiseRequested, this, &frmMain::bringToFront);
    configureToolbar();
    resize(1024, 720);
    setToolOpener([this](const QString& windowName) { openToolWindow(windowName); });
    loadAddins();
    loadThemes();
    writeStartLog();
}

// After the menus, the toolbar and the status bar: the add-ins put their entries there, and their
// start-up actions may address the main window's controls.
void frmMain::loadAddins() {
    m_addins->MainForm = this;
    m_addins->ConfigFile = AddinConfigFile;
    m_addins->ProgramStarter = LIB_StartProcess;
    m_addins->LoadAddins(gEnv.folders[folder::Program] + AddinFolder);
    LIB_AddAddinEntries(*m_addins, *this);
    LIB_SetAddinHandler(
        [addins = m_addins](const QString& path, const QString& itemType, const QString& key) {
            addins->DispatchToExtension(path, itemType, key);
        });
    configureToolbar();
    m_addins->RunStartupActions();
}

// Once the frame's own controls and the add-ins' entries are there, so that the theme reaches them.
void frmMain::loadThemes() {
    m_themes->setConfigFile(QLatin1String(cThemesCollection::DefaultConfigFile));
    m_themes->LoadThemes(gEnv.folders[folder::Program] + ThemeFolder);
    m_themes->chooseTheme(
        LIB_UserSettings()->value(StyleSetting, QLatin1String(cThemesCollection::DefaultStyle)).toString());
}

const QString& frmMain::styleId() const {
    return m_themes->currentStyle();
}

void frmMain::setStyleId(const QString& styleId) {
    m_themes->setCurrentStyle(styleId);
}

// The log file has the reason already; the operator learns that the start is not in the log.
void frmMain::writeStartLog() {
    if (LIB_WriteOperLog(sessionlog::ProgramStarted, {}, {}, {}, ProgramTitleWord) != 0)
        showNote(StartLogFailedNote);
}

// The child goes with the frame; its last signals must not reach a half-destroyed frame.
frmMain::~frmMain() {
    setToolOpener({});
    LIB_SetAddinHandler({});
    if (m_child)
        m_child->disconnect(this);
}

void frmMain::buildNavigation() {
    m_trees = new NavigationTrees;
    connect(m_trees, &NavigationTrees::functionChosen, this, &frmMain::openFunction);
    connect(m_trees, &NavigationTrees::refused, this, &frmMain::showNote);
    m_explorer = new QDockWidget(QStringLiteral("导航"), this);
    m_explorer->setObjectName(QStringLiteral("dockExplorer"));
    m_explorer->setFeatures(QDockWidget::DockWidgetMovable);
    m_explorer->setWidget(m_trees);
    addDockWidget(Qt::LeftDockWidgetArea, m_explorer);
}

void frmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = addNamedMenu(bar, "mnuFile", QStringLiteral("系统(&F)"));
    addCommand(file, QStringLiteral("mnuLogin"), QStringLiteral("重新登录(&L)"), [this] { relogin(); });
    QAction* closeWindow = addCommand(file, QStringLiteral("mnuCloseWindow"), QStringLiteral("关闭窗口(&C)"),
                                      [this] { closeChildFrame(); });
    closeWindow->setShortcut(CloseWindowKey);
    file->addSeparator();
    GridExportMenu::addEntries(*file,
                               [this]() -> const QTableView* { return exportableGrid(m_child.data()); });
    file->addSeparator();
    addCommand(file, QStringLiteral("mnuExit"), QStringLiteral("退出(&X)"), [this] { close(); });

    addTreeMenu(addNamedMenu(bar, "mnuSystem", QStringLiteral("系统参数代码(&S)")), FunctionTree::System);
    addTreeMenu(addNamedMenu(bar, "mnuCirculate", QStringLiteral("流通参数代码(&C)")),
                FunctionTree::Circulation);
    QMenu* tools = addNamedMenu(bar, "mnuTool", QStringLiteral("系统维护工具(&T)"));
    addTreeMenu(tools, FunctionTree::Tools);
    addToolMenuCommands(tools);

    QMenu* log = addNamedMenu(bar, "mnuStat", QStringLiteral("日志(&G)"));
    addFunctionAction(log, *findFunctionByMenuKey(QStringLiteral("mnuStatLogSearch")));
    addFunctionAction(log, *findFunctionByMenuKey(QStringLiteral("mnuStatLogStat")));

    addViewMenu();
    addJumpMenu();
    addOnlineMenu();
    QMenu* help = addNamedMenu(bar, "mnuHelp", QStringLiteral("帮助(&H)"));
    addFunctionAction(help, *findFunctionByMenuKey(QStringLiteral("mnuFindText")));
    addCommand(help, QStringLiteral("mnuHelpAbout"), QStringLiteral("关于(&A)"),
               [this] { frmSysLogo::showAbout(this); });
}

// A node with sub-nodes becomes a sub-menu that starts with the node's own command.
void frmMain::addTreeMenu(QMenu* menu, FunctionTree tree) {
    QHash<QString, QMenu*> subMenus;
    for (const FunctionEntry& entry : functionTable()) {
        if (entry.tree != tree)
            continue;
        QMenu* target = subMenus.value(entry.parentKey, menu);
        if (!hasChildren(entry)) {
            addFunctionAction(target, entry);
            continue;
        }
        QMenu* sub = target->addMenu(entry.caption);
        addFunctionAction(sub, entry);
        sub->addSeparator();
        subMenus.insert(entry.treeKey, sub);
    }
}

QAction* frmMain::addFunctionAction(QMenu* menu, const FunctionEntry& entry) {
    QAction* action = menu->addAction(entry.caption);
    action->setObjectName(entry.menuKey);
    action->setEnabled(entry.isAvailable());
    menu->setToolTipsVisible(true);
    m_functionActions.push_back({action, &entry});
    showFunctionRefusal(*action, entry);
    connect(action, &QAction::triggered, this, [this, key = entry.menuKey] { runMenuCommand(key); });
    return action;
}

// A function the operator cannot use says why when the pointer rests on it.
void frmMain::showFunctionRefusal(QAction& action, const FunctionEntry& entry) {
    const QString refusal = LIB_FunctionRefusal(entry);
    action.setToolTip(refusal.isEmpty() ? entry.caption : refusal);
    action.setStatusTip(refusal);
}

void frmMain::showFunctionRefusals() {
    for (const auto& [action, entry] : m_functionActions)
        showFunctionRefusal(*action, *entry);
}

QAction* frmMain::addCommand(QMenu* menu, const QString& key, const QString& caption,
                             const std::function<void()>& handler) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(key);
    m_commands.insert(key, handler);
    connect(action, &QAction::triggered, this, [this, key] { runMenuCommand(key); });
    return action;
}

void frmMain::addToolMenuCommands(QMenu* menu) {
    menu->addSeparator();
    for (const char* key : {"mnuToolTheme", "mnuToolAddins", "mnuToolNews", "mnuToolFeedback"})
        addFunctionAction(menu, *findFunctionByMenuKey(QLatin1String(key)));
    menu->addSeparator();
    addCommand(menu, QStringLiteral("mnuToolUpgrade"), QStringLiteral("智能升级"),
               [this] { LIB_StartUpgradeProgram(this); });
}

void frmMain::addViewMenu() {
    QMenu* view = addNamedMenu(menuBar(), "mnuView", QStringLiteral("查看(&V)"));
    const struct {
        const char* key;
        const char* caption;
        QWidget* widget;
    } toggles[] = {{"mnuViewToolbar", "工具栏", m_toolbar},
                   {"mnuViewStatusBar", "状态栏", statusBar()},
                   {"mnuViewExplorer", "导航栏", m_explorer}};
    for (const auto& toggle : toggles) {
        QAction* action = view->addAction(QString::fromUtf8(toggle.caption));
        action->setCheckable(true);
        action->setChecked(true);
        action->setObjectName(QLatin1String(toggle.key));
        QWidget* widget = toggle.widget;
        m_commands.insert(action->objectName(),
                          [widget, action] { widget->setVisible(action->isChecked()); });
        connect(action, &QAction::triggered, this, [this, action] { runMenuCommand(action->objectName()); });
    }
}

void frmMain::addJumpMenu() {
    QMenu* jump = addNamedMenu(menuBar(), "mnuJump", QStringLiteral("切换(&J)"));
    for (const SuiteClient& client : suiteClients())
        addCommand(jump, client.menuKey, client.titleWord,
                   [this, key = client.menuKey] { launchClient(key); });
}

void frmMain::addOnlineMenu() {
    QMenu* online = addNamedMenu(menuBar(), "mnuOnline", QStringLiteral("在线(&O)"));
    addCommand(online, QStringLiteral("mnuOnlineWeb"), QStringLiteral("访问网站"),
               [this] { openAddress(LIB_MakerLinks().web); });
    addCommand(online, QStringLiteral("mnuOnlineEnter"), QStringLiteral("在线手册"),
               [this] { openManual(); });
    addCommand(online, QStringLiteral("mnuOnlineCloud"), QStringLiteral("青简云平台"),
               [this] { openCloud(); });
    addCommand(online, QStringLiteral("mnuLastUpdating"), QStringLiteral("最近更新"),
               [this] { openAddress(LIB_MakerLinks().updates); });
}

void frmMain::buildToolbar() {
    m_toolbar = addToolBar(QStringLiteral("工具栏"));
    m_toolbar->setObjectName(QStringLiteral("tbrStandard"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(ToolbarIconSize);
    for (const ToolbarButton& button : ToolbarButtons) {
        const QString key = QLatin1String(button.key);
        QAction* action = m_toolbar->addAction(uniformIcon(style()->standardIcon(button.icon)), QString());
        action->setObjectName(key);
        action->setShortcut(QKeySequence(QLatin1String(button.shortcut)));
        showCaption(*action, button, {});
        connect(action, &QAction::triggered, this, [this, key] { runToolbarKey(key); });
        m_toolbarActions.insert(key, action);
    }
    auto* wordSearch = new QLineEdit(m_toolbar);
    wordSearch->setObjectName(QStringLiteral("txtWordSearch"));
    wordSearch->setPlaceholderText(QStringLiteral("拼音词表查询"));
    wordSearch->setMaximumWidth(160);
    m_toolbar->addSeparator();
    m_toolbar->addWidget(wordSearch);
    connect(wordSearch, &QLineEdit::returnPressed, this,
            [this, wordSearch] { searchWord(wordSearch->text()); });
}

void frmMain::showChildCaptions() {
    const ChildWindow* child = m_child;
    for (const ToolbarButton& button : ToolbarButtons) {
        const QString key = QLatin1String(button.key);
        if (QAction* action = m_toolbarActions.value(key))
            showCaption(*action, button, child != nullptr ? child->keyCaption(key) : QString());
    }
}

// Shared by the campus, branch and location windows; they fill its three arrays with their rows.
void frmMain::buildLocationMenu() {
    m_locationMenu = new LocationMenu(this);
    connect(m_locationMenu, &LocationMenu::chosen, this, &frmMain::runLocationMenuKey);
}

// The active organisation window's commands and groupings, with its selected location's own grouping
// greyed.
void frmMain::showLocationEntries() {
    showLocationCommands();
    const auto* window = qobject_cast<const OrgTreeWindow*>(m_child.data());
    std::vector<LocationMenu::Entry> entries;
    if (window != nullptr) {
        for (const OrgLevel& level : window->menuEntries()) {
            const int index = static_cast<int>(entries.size());
            entries.push_back(
                {.code = level.code, .name = level.name, .enabled = window->menuEntryEnabled(index)});
        }
    }
    m_locationMenu->showEntries(window != nullptr ? window->definition().menuKey : QString(), entries);
}

void frmMain::showLocationCommands() {
    m_locationMenu->showCommands(
        [this](const LocationMenu::Command& command) { return locationCommandState(command); });
}

// A command is offered by the window whose nodes are of its kind, and acts when the toolbar key it stands
// for acts under the same caption: "删除馆藏地" only while Delete deletes a location.
LocationMenu::CommandState frmMain::locationCommandState(const LocationMenu::Command& command) const {
    const auto* window = qobject_cast<const OrgTreeWindow*>(m_child.data());
    if (window == nullptr)
        return {};
    const NodeCommandRules& nouns = window->definition().commands;
    return {.offered = command.noun == nouns.levelNoun || command.noun == nouns.locationNoun,
            .enabled = childTakes(command.toolbarKey) && window->isKeyEnabled(command.toolbarKey) &&
                       window->keyCaption(command.toolbarKey) == command.caption};
}

// The organisation trees open the location menu on a right click.
void frmMain::offerLocationMenu(OrgTreeWindow& window) {
    OrgTree* tree = window.tree();
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& position) {
        showLocationCommands();
        m_locationMenu->popup(tree->viewport()->mapToGlobal(position));
    });
    connect(&window, &OrgTreeWindow::organisationChanged, this, &frmMain::showLocationEntries);
}

void frmMain::showOperator() {
    m_statusText->setText(LIB_GetSysPara(1).toString() + QStringLiteral(" - ") + gstrOperNo);
}

void frmMain::openFunction(const FunctionEntry& entry) {
    if (const QString refusal = LIB_FunctionRefusal(entry); !refusal.isEmpty())
        showNote(refusal);
    if (entry.tool)
        openTool(entry);
    else
        openWindow(entry);
}

bool frmMain::admits(const FunctionEntry& entry) {
    if (const QString right = entry.neededRight(); right != QLatin1String(RootOnlyRight))
        return right.isEmpty() || LIB_CheckRight(right);
    if (gstrOperNo == QLatin1String(RootOperator))
        return true;
    LIB_ShowMsg(QStringLiteral("I此功能只限ROOT用户使用。"));
    return false;
}

// Tools are dialogues of their own, outside the child switch.
void frmMain::openTool(const FunctionEntry& entry) {
    const ToolFactory* factory = findTool(entry.windowName);
    if (factory == nullptr || !admits(entry))
        return;
    QPointer<QDialog> dialog = (*factory)(this);
    if (dialog.isNull())
        return;
    if (entry.launcher)
        dialog->setWindowTitle(entry.caption);
    dialog->exec();
    delete dialog.data();
}

// The tool list opens a tool as its tree node would, rights included.
void frmMain::openToolWindow(const QString& windowName) {
    for (const FunctionEntry& entry : functionTable()) {
        if (entry.tool && !entry.launcher && entry.windowName == windowName) {
            openFunction(entry);
            return;
        }
    }
}

void frmMain::openWindow(const FunctionEntry& entry) {
    if (ChildWindow* open = m_child; open != nullptr && m_childWindow == entry.windowName) {
        m_mdi->setActiveSubWindow(m_frame);
        if (entry.tab >= 0)
            open->selectTab(entry.tab);
        return;
    }
    ChildWindow* child = findWindow(entry.windowName) != nullptr && admits(entry) && closeCurrentChild()
                             ? createWindow(entry.windowName)
                             : nullptr;
    if (child == nullptr) {
        // The navigation shows the window that is open, not the one refused.
        m_trees->showWindow(m_childWindow);
        return;
    }
    showChild(child, entry.windowName);
    if (entry.tab >= 0)
        child->selectTab(entry.tab);
}

// The child switch: a child that keeps its unsaved changes refuses to close and stays.
bool frmMain::closeCurrentChild() {
    ChildWindow* child = m_child;
    if (child == nullptr)
        return true;
    if (!child->close())
        return false;
    child->disconnect(this);
    QMdiSubWindow* frame = m_frame;
    m_child = nullptr;
    m_frame = nullptr;
    m_childWindow.clear();
    if (frame != nullptr) {
        m_mdi->removeSubWindow(frame);
        delete frame;
    }
    statusBar()->clearMessage();
    configureToolbar();
    return true;
}

void frmMain::showChild(ChildWindow* child, const QString& windowName) {
    statusBar()->clearMessage();
    QMdiSubWindow* frame = m_mdi->addSubWindow(child);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    m_child = child;
    m_frame = frame;
    m_childWindow = windowName;
    connect(child, &ChildWindow::keyStateChanged, this, &frmMain::keyStateChanged);
    connect(child, &ChildWindow::statusNote, this, &frmMain::showNote);
    connect(child, &ChildWindow::parametersChanged, this, &frmMain::showOperator);
    connect(child, &ChildWindow::keyCaptionsChanged, this, &frmMain::childCaptionsChanged);
    if (auto* organisation = qobject_cast<OrgTreeWindow*>(child))
        offerLocationMenu(*organisation);
    // A child that closes itself, or through its frame, leaves no empty frame behind.
    connect(child, &QObject::destroyed, this,
            [this, frame = QPointer<QMdiSubWindow>(frame)] { childGone(frame); });
    // Ctrl+F4 is the main window's, so that it closes the window wherever the focus is.
    for (QAction* command : frame->systemMenu()->actions()) {
        if (command->shortcut() == CloseWindowKey)
            command->setShortcut({});
    }
    // The size it gets back when the operator restores it from maximised.
    frame->resize(RestoredChildSize.expandedTo(child->sizeHint()).boundedTo(m_mdi->viewport()->size()));
    frame->showMaximized();
    configureToolbar();
}

// Runs while the child is being destroyed: what is left of it must not be asked anything. Its notes
// go with it.
void frmMain::childGone(QMdiSubWindow* frame) {
    m_child = nullptr;
    m_frame = nullptr;
    m_childWindow.clear();
    if (frame != nullptr)
        frame->deleteLater();
    statusBar()->clearMessage();
    configureToolbar();
}

// A button is on only while it acts: with a window open, a key the window registered with and keeps
// on; with none open, a key an add-in takes at the toolbar (it goes to the add-in).
void frmMain::configureToolbar() {
    const ChildWindow* child = m_child;
    for (auto it = m_toolbarActions.cbegin(); it != m_toolbarActions.cend(); ++it) {
        const bool enabled = child != nullptr
                                 ? childTakes(it.key()) && child->isKeyEnabled(it.key())
                                 : m_addins->TakesKey(AddinToolbarPath, AddinToolbarItem, it.key());
        it.value()->setEnabled(enabled);
    }
    showChildCaptions();
    showLocationEntries();
}

bool frmMain::childTakes(const QString& key) const {
    const WindowRegistration* registration = m_child != nullptr ? findWindow(m_childWindow) : nullptr;
    return registration != nullptr && registration->toolbarKeys.contains(key);
}

// The selection moved: the captions and the greyed menu entry follow it.
void frmMain::childCaptionsChanged() {
    if (sender() != m_child)
        return;
    showChildCaptions();
    showLocationEntries();
}

// The way the frame's own close button goes, so that the child can keep its unsaved changes.
void frmMain::closeChildFrame() {
    if (QMdiSubWindow* frame = m_frame)
        frame->close();
}

void frmMain::showNote(const QString& text) {
    statusBar()->showMessage(text, NoteTimeoutMs);
}

void frmMain::keyStateChanged(const QString& key, bool enabled) {
    const ChildWindow* child = m_child;
    if (child == nullptr || sender() != child || !childTakes(key))
        return;
    if (QAction* action = m_toolbarActions.value(key))
        action->setEnabled(enabled);
    showLocationCommands();
}

void frmMain::runToolbarKey(const QString& key) {
    ChildWindow* child = m_child;
    if (child == nullptr) {
        LIB_AddinDispatch(AddinToolbarPath, AddinToolbarItem, key);
        return;
    }
    if (childTakes(key))
        child->subOperate(key, 0);
}

void frmMain::runLocationMenuKey(const QString& key, int index) {
    if (const auto command = LocationMenu::command(key)) {
        if (locationCommandState(*command).enabled)
            runToolbarKey(command->toolbarKey);
        return;
    }
    const auto windowKey = LocationMenu::windowKey(key);
    ChildWindow* child = m_child;
    if (windowKey && child != nullptr && isOrganisationKind(child->kind()))
        child->subOperate(*windowKey, index);
}

void frmMain::searchWord(const QString& text) {
    const FunctionEntry* entry = findFunctionByMenuKey(QStringLiteral("mnuSystemWord"));
    if (entry == nullptr || !entry->isAvailable())
        return;
    openFunction(*entry);
    if (ChildWindow* child = m_child; child != nullptr && m_childWindow == entry->windowName)
        QMetaObject::invokeMethod(child, "SearchWord", Q_ARG(QString, text));
}

void frmMain::runMenuCommand(const QString& key) {
    if (const FunctionEntry* entry = findFunctionByMenuKey(key)) {
        if (entry->isAvailable())
            openFunction(*entry);
        return;
    }
    if (const auto command = m_commands.constFind(key); command != m_commands.cend()) {
        (*command)();
        return;
    }
    LIB_AddinDispatch(AddinMenuPath, AddinMenuItem, key);
}

void frmMain::launchClient(const QString& menuKey) {
    const SuiteClient* client = findSuiteClient(menuKey);
    if (client == nullptr ||
        LIB_LaunchClient(*client, gstrOperNo, gEnv.loginPassword) != LaunchResult::Failed)
        return;
    reportFailure(
        QStringLiteral("没有找到%1客户端（%2），无法切换。").arg(client->titleWord, client->program));
}

void frmMain::openAddress(const QString& address) {
    if (LIB_OpenAddress(address))
        return;
    reportFailure(QStringLiteral("无法打开浏览器：%1").arg(address));
}

// A command that could not be carried out says so in a box and leaves the reason in the status bar.
void frmMain::reportFailure(const QString& note) {
    showNote(note);
    LIB_ShowMsg(QLatin1Char('I') + note);
}

void frmMain::openCloud() {
    openAddress(LIB_CloudAddress(LIB_MakerLinks().cloud, LIB_GetSysPara(1).toString(),
                                 LIB_GetEnv(envcode::ServerDate).toString()));
}

// The manual's page gets the operator number only: a password never goes into an address.
void frmMain::openManual() {
    openAddress(LIB_ManualAddress(LIB_MakerLinks().manual, gstrOperNo));
}

// Leaving the login window keeps the operator and the main window as they were.
void frmMain::relogin() {
    if (!frmSysLogo::runRelogin(this))
        return;
    showOperator();
    m_trees->refresh();
    showFunctionRefusals();
}

void frmMain::bringToFront() {
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (!confirmExit()) {
        event->ignore();
        return;
    }
    event->accept();
    LIB_Exit();
}

bool frmMain::confirmExit() {
    if (LIB_ShowMsg(QStringLiteral("QCM000")) != MsgOk || !closeOtherWindows())
        return false;
    LIB_UserSettings()->setValue(StyleSetting, m_themes->currentStyle());
    m_addins->RemoveMarked();
    LIB_WriteOperLog(sessionlog::ProgramEnded, {}, {}, {}, ProgramTitleWord);
    return true;
}

// The windows of this frame (floating panes, menus) go with it.
bool frmMain::closeOtherWindows() {
    if (!closeCurrentChild())
        return false;
    for (QMdiSubWindow* frame : m_mdi->subWindowList()) {
        if (!frame->close())
            return false;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->parent() != this && window->isVisible() && !window->close())
            return false;
    }
    return true;
}
