#include "frmMain.h"

#include "AddinDispatch.h"
#include "ChildWindow.h"
#include "ClientLauncher.h"
#include "FunctionTable.h"
#include "LibMsg.h"
#include "MessageService.h"
#include "Rights.h"
#include "RuntimeEnv.h"
#include "WebLinks.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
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
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

namespace {

const QString ProgramTitle = QStringLiteral("系统管理");
const QString StyleSetting = QStringLiteral("Settings/StyleID");
const QString DefaultStyle = QStringLiteral("DefaultTheme");

struct ToolbarButton {
    const char* key;
    const char* caption;
    const char* toolTip;
    QStyle::StandardPixmap icon;
};

// In button order; a button without a tooltip of its own shows its caption.
const ToolbarButton ToolbarButtons[] = {
    {"New", "新增", nullptr, QStyle::SP_FileIcon},
    {"Copy", "复制", nullptr, QStyle::SP_FileLinkIcon},
    {"Modify", "修改", nullptr, QStyle::SP_FileDialogDetailedView},
    {"Delete", "删除", nullptr, QStyle::SP_TrashIcon},
    {"Save", "保存", "保存所做的修改", QStyle::SP_DialogSaveButton},
    {"Cancel", "取消", "取消所做的修改", QStyle::SP_DialogCancelButton},
    {"Print", "打印", nullptr, QStyle::SP_ComputerIcon},
    {"Search", "查询", nullptr, QStyle::SP_FileDialogContentsView},
    {"Up", "上移", "上移选定规则组合", QStyle::SP_ArrowUp},
    {"Down", "下移", "下移选定规则组合", QStyle::SP_ArrowDown},
};

// The location context menu's keys that act as toolbar buttons of the active window.
const QHash<QString, QString>& locationToolbarKeys() {
    static const QHash<QString, QString> keys = {
        {QStringLiteral("LocationNewCampus"), QStringLiteral("New")},
        {QStringLiteral("LocationNewBranch"), QStringLiteral("New")},
        {QStringLiteral("LocationNewLocation"), QStringLiteral("New")},
        {QStringLiteral("LocationNewTeam"), QStringLiteral("New")},
        {QStringLiteral("LocationModifyCampus"), QStringLiteral("Modify")},
        {QStringLiteral("LocationModifyBranch"), QStringLiteral("Modify")},
        {QStringLiteral("LocationModifyLocation"), QStringLiteral("Modify")},
        {QStringLiteral("LocationModifyTeam"), QStringLiteral("Modify")},
        {QStringLiteral("LocationDeleteCampus"), QStringLiteral("Delete")},
        {QStringLiteral("LocationDeleteBranch"), QStringLiteral("Delete")},
        {QStringLiteral("LocationDeleteLocation"), QStringLiteral("Delete")},
        {QStringLiteral("LocationDeleteTeam"), QStringLiteral("Delete")},
    };
    return keys;
}

// The keys the campus, branch and location windows take from the context menu themselves.
const QHash<QString, QString>& locationWindowKeys() {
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
      m_listener(new ClientListener(LIB_SuiteWindowTitle(ProgramTitle), this)) {
    setObjectName(QStringLiteral("frmMain"));
    m_styleId = LIB_UserSettings()->value(StyleSetting, DefaultStyle).toString();
    m_mdi->setObjectName(QStringLiteral("mdiMain"));
    setCentralWidget(m_mdi);
    buildNavigation();
    buildToolbar();
    buildMenus();
    buildLocationMenu();
    m_statusText->setObjectName(QStringLiteral("lblStatusText"));
    statusBar()->addWidget(m_statusText, 1);
    showOperator();
    setWindowTitle(LIB_SuiteWindowTitle(ProgramTitle));
    connect(m_listener, &ClientListener::raiseRequested, this, &frmMain::bringToFront);
    configureToolbar();
    resize(1024, 720);
    LIB_WriteOperLog(QStringLiteral("60042"), {}, {}, {}, ProgramTitle);
}

// The child goes with the frame; its last signals must not reach a half-destroyed frame.
frmMain::~frmMain() {
    if (m_child)
        m_child->disconnect(this);
}

void frmMain::buildNavigation() {
    auto* trees = new QSplitter(Qt::Vertical);
    trees->addWidget(buildTree(FunctionTree::System, QStringLiteral("tvSystem")));
    trees->addWidget(buildTree(FunctionTree::Circulation, QStringLiteral("tvCirculate")));
    trees->addWidget(buildTree(FunctionTree::Tools, QStringLiteral("tvTools")));
    m_explorer = new QDockWidget(QStringLiteral("导航"), this);
    m_explorer->setObjectName(QStringLiteral("dockExplorer"));
    m_explorer->setFeatures(QDockWidget::DockWidgetMovable);
    m_explorer->setWidget(trees);
    addDockWidget(Qt::LeftDockWidgetArea, m_explorer);
}

QTreeWidget* frmMain::buildTree(FunctionTree tree, const QString& objectName) {
    auto* view = new QTreeWidget;
    view->setObjectName(objectName);
    view->setHeaderHidden(true);
    const TreeRoot rootNode = treeRoot(tree);
    auto* root = new QTreeWidgetItem(view, {rootNode.caption});
    root->setData(0, KeyRole, rootNode.key);
    QHash<QString, QTreeWidgetItem*> nodes;
    for (const FunctionEntry& entry : functionTable()) {
        if (entry.tree != tree || entry.menuOnly)
            continue;
        auto* item = new QTreeWidgetItem(nodes.value(entry.parentKey, root), {entry.caption});
        item->setData(0, KeyRole, entry.treeKey);
        item->setData(0, MenuKeyRole, entry.menuKey);
        // Greyed by hand: a disabled group node would disable the tools under it as well.
        const bool available = entry.isAvailable();
        item->setData(0, AvailableRole, available);
        if (!available) {
            item->setForeground(0, view->palette().brush(QPalette::Disabled, QPalette::Text));
            item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
        }
        nodes.insert(entry.treeKey, item);
    }
    view->expandToDepth(tree == FunctionTree::Tools ? 1 : 0);
    connect(view, &QTreeWidget::itemClicked, this, &frmMain::nodeActivated);
    connect(view, &QTreeWidget::itemActivated, this, &frmMain::nodeActivated);
    return view;
}

void frmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = addNamedMenu(bar, "mnuFile", QStringLiteral("系统(&F)"));
    addCommand(file, QStringLiteral("mnuLogin"), QStringLiteral("重新登录(&L)"), [this] { relogin(); });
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
    connect(action, &QAction::triggered, this, [this, key = entry.menuKey] { runMenuCommand(key); });
    return action;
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
               [] { LIB_OpenAddress(LIB_MakerLinks().web); });
    addCommand(online, QStringLiteral("mnuOnlineEnter"), QStringLiteral("在线手册"),
               [this] { openManual(); });
    addCommand(online, QStringLiteral("mnuOnlineCloud"), QStringLiteral("青简云平台"),
               [this] { openCloud(); });
    addCommand(online, QStringLiteral("mnuLastUpdating"), QStringLiteral("最近更新"),
               [] { LIB_OpenAddress(LIB_MakerLinks().updates); });
}

void frmMain::buildToolbar() {
    m_toolbar = addToolBar(QStringLiteral("工具栏"));
    m_toolbar->setObjectName(QStringLiteral("tbrStandard"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const ToolbarButton& button : ToolbarButtons) {
        const QString key = QLatin1String(button.key);
        QAction* action =
            m_toolbar->addAction(style()->standardIcon(button.icon), QString::fromUtf8(button.caption));
        action->setObjectName(key);
        action->setToolTip(QString::fromUtf8(button.toolTip ? button.toolTip : button.caption));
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

// Shared by the campus, branch and location windows; they fill the three arrays with their rows.
void frmMain::buildLocationMenu() {
    m_locationMenu = new QMenu(this);
    m_locationMenu->setObjectName(QStringLiteral("mnuLocation"));
    const struct {
        const char* what;
        const char* caption;
    } objects[] = {{"Campus", "校区"}, {"Branch", "分馆"}, {"Location", "馆藏地"}, {"Team", "虚拟分馆"}};
    const struct {
        const char* verb;
        const char* caption;
    } verbs[] = {{"New", "新增"}, {"Modify", "修改"}, {"Delete", "删除"}};
    for (const auto& verb : verbs) {
        for (const auto& object : objects) {
            const QString key =
                QStringLiteral("Location%1%2").arg(QLatin1String(verb.verb), QLatin1String(object.what));
            QAction* action = m_locationMenu->addAction(QString::fromUtf8(verb.caption) +
                                                        QString::fromUtf8(object.caption));
            action->setObjectName(key);
            connect(action, &QAction::triggered, this, [this, key] { runLocationMenuKey(key); });
        }
        m_locationMenu->addSeparator();
    }
    addLocationArray(QStringLiteral("LocationMoveToCampus"), QStringLiteral("LocationCampus"),
                     QStringLiteral("移至校区"));
    addLocationArray(QStringLiteral("LocationMovetoBranch"), QStringLiteral("LocationBranch"),
                     QStringLiteral("移至分馆"));
    addLocationArray(QStringLiteral("LocationMoveToTeam"), QStringLiteral("LocationTeam"),
                     QStringLiteral("移至虚拟分馆"));
}

// Opening the sub-menu is the "MoveTo" command; choosing an entry passes its index.
void frmMain::addLocationArray(const QString& moveKey, const QString& arrayKey, const QString& caption) {
    QMenu* array = m_locationMenu->addMenu(caption);
    array->setObjectName(arrayKey);
    array->menuAction()->setObjectName(moveKey);
    connect(array, &QMenu::aboutToShow, this, [this, moveKey] { runLocationMenuKey(moveKey); });
    connect(array, &QMenu::triggered, this, [this, array, arrayKey](QAction* entry) {
        runLocationMenuKey(arrayKey, array->actions().indexOf(entry));
    });
}

void frmMain::showOperator() {
    m_statusText->setText(LIB_GetSysPara(1).toString() + QStringLiteral(" - ") + gstrOperNo);
}

void frmMain::nodeActivated(QTreeWidgetItem* item) {
    // One highlighted function across the three trees.
    for (QTreeWidget* tree : findChildren<QTreeWidget*>()) {
        if (tree != item->treeWidget())
            tree->clearSelection();
    }
    if (!item->data(0, AvailableRole).toBool())
        return;
    if (const FunctionEntry* entry = findFunctionByMenuKey(item->data(0, MenuKeyRole).toString()))
        openFunction(*entry);
}

void frmMain::openFunction(const FunctionEntry& entry) {
    if (entry.tool)
        openTool(entry);
    else
        openWindow(entry);
}

bool frmMain::admits(const FunctionEntry& entry) {
    if (entry.right != QLatin1String(RootOnlyRight))
        return entry.right.isEmpty() || LIB_CheckRight(entry.right);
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

void frmMain::openWindow(const FunctionEntry& entry) {
    if (ChildWindow* open = m_child; open != nullptr && m_childWindow == entry.windowName) {
        m_mdi->setActiveSubWindow(m_frame);
        if (entry.tab >= 0)
            open->selectTab(entry.tab);
        return;
    }
    const WindowFactory* factory = findWindow(entry.windowName);
    if (factory == nullptr || !admits(entry) || !closeCurrentChild())
        return;
    ChildWindow* child = (*factory)();
    if (child == nullptr)
        return;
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
    configureToolbar();
    return true;
}

void frmMain::showChild(ChildWindow* child, const QString& windowName) {
    QMdiSubWindow* frame = m_mdi->addSubWindow(child);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    m_child = child;
    m_frame = frame;
    m_childWindow = windowName;
    connect(child, &ChildWindow::keyStateChanged, this, &frmMain::keyStateChanged);
    // A child that closes itself, or through its frame, leaves no empty frame behind.
    connect(child, &QObject::destroyed, this,
            [this, frame = QPointer<QMdiSubWindow>(frame)] { childGone(frame); });
    frame->showMaximized();
    configureToolbar();
}

void frmMain::childGone(QMdiSubWindow* frame) {
    if (frame != nullptr)
        frame->deleteLater();
    m_childWindow.clear();
    configureToolbar();
}

// Buttons the active kind does not take are off; the child switches the others. Without a known kind
// every button is on, for the add-ins.
void frmMain::configureToolbar() {
    const ChildWindow* child = m_child;
    const QString kind = child != nullptr ? child->kind() : QString();
    const bool known = isKnownKind(kind);
    for (auto it = m_toolbarActions.cbegin(); it != m_toolbarActions.cend(); ++it)
        it.value()->setEnabled(!known || (kindAccepts(kind, it.key()) && child->isKeyEnabled(it.key())));
}

void frmMain::keyStateChanged(const QString& key, bool enabled) {
    const ChildWindow* child = m_child;
    if (child == nullptr || sender() != child || !kindAccepts(child->kind(), key))
        return;
    if (QAction* action = m_toolbarActions.value(key))
        action->setEnabled(enabled);
}

void frmMain::runToolbarKey(const QString& key) {
    ChildWindow* child = m_child;
    if (child == nullptr || !isKnownKind(child->kind())) {
        LIB_AddinDispatch(AddinToolbarPath, AddinToolbarItem, key);
        return;
    }
    if (kindAccepts(child->kind(), key))
        child->subOperate(key, 0);
}

void frmMain::runLocationMenuKey(const QString& key, int index) {
    if (const auto toolbarKey = locationToolbarKeys().constFind(key);
        toolbarKey != locationToolbarKeys().cend()) {
        runToolbarKey(*toolbarKey);
        return;
    }
    const auto windowKey = locationWindowKeys().constFind(key);
    ChildWindow* child = m_child;
    if (windowKey != locationWindowKeys().cend() && child != nullptr && isOrganisationKind(child->kind()))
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
    if (const SuiteClient* client = findSuiteClient(menuKey))
        LIB_LaunchClient(*client, gstrOperNo, gEnv.loginPassword);
}

void frmMain::openCloud() {
    LIB_OpenAddress(
        LIB_CloudAddress(LIB_MakerLinks().cloud, LIB_GetSysPara(1).toString(), LIB_GetEnv(1).toString()));
}

// The manual's page gets the operator number only: a password never goes into an address.
void frmMain::openManual() {
    LIB_OpenAddress(LIB_ManualAddress(LIB_MakerLinks().manual, gstrOperNo));
}

void frmMain::relogin() {
    if (frmSysLogo::runRelogin(this))
        showOperator();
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
    LIB_UserSettings()->setValue(StyleSetting, m_styleId);
    LIB_WriteOperLog(QStringLiteral("60043"), {}, {}, {}, ProgramTitle);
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
