/*
 * Tests frmSysTool, a launcher whose list of tool captions depends on its window title. When a
 * tool is picked, the launcher opens it through the opener set by setToolOpener, and only if the
 * tool registry holds a factory for its window name. The tests compare the captions with
 * launcherTools and functionTable, and change the registry for the duration of one test, restoring
 * it at the end.
 */
#include "tools/frmSysTool.h"

#include "FunctionTable.h"
#include "ToolOpener.h"
#include "WindowRegistry.h"

#include <QDialog>
#include <QListWidget>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Collects the item texts in row order, including greyed items.
QStringList captions(const frmSysTool& launcher) {
    QStringList out;
    for (int row = 0; row < launcher.toolList()->count(); ++row)
        out << launcher.toolList()->item(row)->text();
    return out;
}

TEST(ToolList, ListsEveryToolInOrderOrTheGroupItsCaptionNames) {
    frmSysTool launcher;
    // With the initial title, the list shows all eighteen tools.
    EXPECT_EQ(
        captions(launcher),
        (QStringList{"MARC索引重组", "MARC字段转换", "MARC字段增删", "种次号最大号自动生成", "MARC导出程序",
                     "MARC文件子字段导出", "MARC导入程序", "规范MARC导入", "MARC子字段内容替换",
                     "数字资源管理", "流通数据初始化", "流通类型重整", "密码管理", "用户状态", "物理表优化",
                     "系统维护小工具", "检测基本代码完整性", "数据库解锁工具"}));
    // Setting the title alone filters the list again; the maintenance, system and MARC titles each
    // keep their own subset, in the same order.
    launcher.setWindowTitle(QStringLiteral("维护工具"));
    EXPECT_EQ(captions(launcher), (QStringList{"密码管理", "用户状态", "物理表优化", "系统维护小工具",
                                               "检测基本代码完整性", "数据库解锁工具"}));
    launcher.setWindowTitle(QStringLiteral("系统工具"));
    EXPECT_EQ(captions(launcher), (QStringList{"流通数据初始化", "流通类型重整"}));
    launcher.setWindowTitle(QStringLiteral("MARC工具"));
    EXPECT_EQ(captions(launcher).size(), 10);
}

// The list and the tools tree open the same window for a caption, so a tool built for one is offered by both.
TEST(ToolList, NamesTheWindowsOfTheFunctionTable) {
    // Only captions that appear in both tables are compared; captions found in just one table are
    // not checked here.
    for (const LauncherTool& tool : launcherTools()) {
        for (const FunctionEntry& entry : functionTable()) {
            if (entry.caption == tool.caption) {
                EXPECT_EQ(entry.windowName, tool.windowName) << qPrintable(tool.caption);
            }
        }
    }
}

// A tool that is registered while the test runs, and one that is taken away: the list follows the registry.
TEST(ToolList, OpensRegisteredToolsThroughTheOpenerAndGreysTheRest) {
    const QString present = QStringLiteral("frmCheckCode");
    const QString absent = QStringLiteral("frmUnLock");
    // Both factories are saved before the registry is changed, so the end of the test can return
    // it to its earlier state for later tests.
    const ToolFactory* existing = findTool(absent);
    ASSERT_NE(existing, nullptr);
    const ToolFactory restored = *existing;
    const std::optional<ToolFactory> presentBefore =
        findTool(present) != nullptr ? std::optional<ToolFactory>(*findTool(present)) : std::nullopt;
    unregisterTool(absent);
    registerTool(present, [](QWidget* parent) { return new QDialog(parent); });
    QStringList opened;
    // The opener records window names instead of opening windows, which lets the test see what the
    // launcher tried to open.
    setToolOpener([&opened](const QString& windowName) { opened << windowName; });

    frmSysTool launcher;
    launcher.setWindowTitle(QStringLiteral("维护工具"));
    QListWidget* list = launcher.toolList();
    // In the maintenance subset, rows 4 and 5 are the code-check tool and the unlock tool.
    QListWidgetItem* checkCode = list->item(4);
    QListWidgetItem* unlock = list->item(5);
    EXPECT_TRUE(checkCode->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_TRUE(checkCode->toolTip().isEmpty());
    EXPECT_FALSE(unlock->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_EQ(unlock->toolTip(), QStringLiteral("此工具尚未提供"));

    list->setCurrentItem(checkCode);
    // Opening the greyed unlock item does nothing, so only the registered tool's name is recorded.
    launcher.openCurrent();
    list->setCurrentItem(unlock);
    launcher.openCurrent();
    EXPECT_EQ(opened, QStringList{present});

    // The EXPECT checks above do not return early, so the registry and the opener are restored
    // even when a check fails.
    setToolOpener({});
    if (presentBefore)
        registerTool(present, *presentBefore);
    else
        unregisterTool(present);
    registerTool(absent, restored);
}

} // namespace
