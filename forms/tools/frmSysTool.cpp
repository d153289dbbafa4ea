/*
 * Shows the launcher's tool list, filtered by the window title when the title names a tool group,
 * and opens the chosen tool by its window name. launcherTools supplies the captions, window names
 * and groups in display order. fillList rebuilds the list at construction and on every title
 * change. openCurrent passes the current enabled item's window name to openToolByName.
 */
#include "frmSysTool.h"

#include "ToolOpener.h"
#include "WindowRegistry.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

VELLUM_REGISTER_TOOL(frmSysTool)

namespace {

const QString MarcTools = QStringLiteral("MARC工具");
const QString OtherTools = QStringLiteral("系统工具");
const QString MaintenanceTools = QStringLiteral("维护工具");
const QString NotYetAvailable = QStringLiteral("此工具尚未提供");

constexpr int WindowRole = Qt::UserRole;

// A window name counts as registered when either the tool registry or the window registry knows
// it.
bool isRegistered(const QString& windowName) {
    return findTool(windowName) != nullptr || findWindow(windowName) != nullptr;
}

} // namespace

const std::vector<LauncherTool>& launcherTools() {
    // Built once, on the first call; its order is the list's order.
    static const std::vector<LauncherTool> tools{
        {QStringLiteral("MARC索引重组"), QStringLiteral("frmRebuiltMarcIDX"), MarcTools},
        {QStringLiteral("MARC字段转换"), QStringLiteral("frmMarcFieldConversion"), MarcTools},
        {QStringLiteral("MARC字段增删"), QStringLiteral("frmRebuiltMarc"), MarcTools},
        {QStringLiteral("种次号最大号自动生成"), QStringLiteral("frmCallNoMaxNo"), MarcTools},
        {QStringLiteral("MARC导出程序"), QStringLiteral("frmMarcExport"), MarcTools},
        {QStringLiteral("MARC文件子字段导出"), QStringLiteral("frmMarcFileFieldOutput"), MarcTools},
        {QStringLiteral("MARC导入程序"), QStringLiteral("frmMarcImport"), MarcTools},
        {QStringLiteral("规范MARC导入"), QStringLiteral("frmMarcData"), MarcTools},
        {QStringLiteral("MARC子字段内容替换"), QStringLiteral("frmMarcFieldReplace"), MarcTools},
        {QStringLiteral("数字资源管理"), QStringLiteral("frmEbook"), MarcTools},
        {QStringLiteral("流通数据初始化"), QStringLiteral("frmynumini"), OtherTools},
        {QStringLiteral("流通类型重整"), QStringLiteral("frmRebuiltCallNo"), OtherTools},
        {QStringLiteral("密码管理"), QStringLiteral("frmPwdMan"), MaintenanceTools},
        {QStringLiteral("用户状态"), QStringLiteral("frmUserStatus"), MaintenanceTools},
        {QStringLiteral("物理表优化"), QStringLiteral("frmTableOptimize"), MaintenanceTools},
        {QStringLiteral("系统维护小工具"), QStringLiteral("frmSomeTool"), MaintenanceTools},
        {QStringLiteral("检测基本代码完整性"), QStringLiteral("frmCheckCode"), MaintenanceTools},
        {QStringLiteral("数据库解锁工具"), QStringLiteral("frmUnLock"), MaintenanceTools},
    };
    return tools;
}

frmSysTool::frmSysTool(QWidget* parent) : QDialog(parent), m_lstTools(new QListWidget(this)) {
    m_lstTools->setObjectName(QStringLiteral("lstTools"));
    auto* openButton = new QPushButton(QStringLiteral("打开(&O)"), this);
    auto* exitButton = new QPushButton(QStringLiteral("退出(&X)"), this);
    connect(openButton, &QPushButton::clicked, this, &frmSysTool::openCurrent);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_lstTools, &QListWidget::itemActivated, this, &frmSysTool::openCurrent);
    // The main window names the group after creating the launcher.
    connect(this, &QWidget::windowTitleChanged, this, &frmSysTool::fillList);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(openButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lstTools);
    layout->addLayout(buttons);
    // At construction the title is still empty, which names no group, so all tools are listed
    // until a title is set.
    fillList();
    resize(320, 420);
}

void frmSysTool::fillList() {
    const auto& tools = launcherTools();
    // For example, the title "维护工具" lists its six tools and "MARC工具" its ten; a title matching no
    // group lists all eighteen.
    const bool groupNamed = std::any_of(
        tools.begin(), tools.end(), [this](const LauncherTool& tool) { return tool.group == windowTitle(); });
    // Clearing first keeps a later fill from appending to the earlier one.
    m_lstTools->clear();
    for (const LauncherTool& tool : tools) {
        if (groupNamed && tool.group != windowTitle())
            continue;
        auto* item = new QListWidgetItem(tool.caption, m_lstTools);
        item->setData(WindowRole, tool.windowName);
        if (!isRegistered(tool.windowName)) {
            // openCurrent also checks the enabled flag, so such an item never opens.
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            item->setToolTip(NotYetAvailable);
        }
    }
}

void frmSysTool::openCurrent() {
    const QListWidgetItem* item = m_lstTools->currentItem();
    // Both the open button and itemActivated land here and act on the current item; when there is
    // none, or it is disabled, nothing opens.
    if (item == nullptr || !item->flags().testFlag(Qt::ItemIsEnabled))
        return;
    openToolByName(item->data(WindowRole).toString());
}
