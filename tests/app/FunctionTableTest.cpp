/*
 * Opens every registered non-tool window listed in functionTable and checks that it keeps its
 * identity. It must stay open with no message shown, its objectName must equal the entry's name,
 * and its kind must equal windowKind of that name. When the entry names a tab index, the tab at
 * that index must carry the entry's caption. The window is deleted after each check. A fixed list
 * of names must end up in checked, so that those windows cannot quietly drop out through the skip
 * of unregistered entries.
 */
#include "FunctionTable.h"

#include "ChildWindow.h"
#include "WindowRegistry.h"
#include "support/WindowTest.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// A window's name in the function table is its whole identity: the registration names it and
// derives its kind, and the tab nodes of the trees carry the captions of its tabs.
class RegisteredWindows : public testsupport::WindowTest {};

TEST_P(RegisteredWindows, OpenUnderTheirNameWithAKnownKindAndTheTabsOfTheTree) {
    QStringList checked;
    for (const FunctionEntry& entry : functionTable()) {
        if (entry.tool)
            continue;
        const std::string where = entry.windowName.toStdString() + " " + entry.menuKey.toStdString();
        // Entries whose name findWindow does not know are skipped rather than failed. The required
        // list at the end keeps the main windows from disappearing this way.
        if (findWindow(entry.windowName) == nullptr)
            continue;
        messages.clear();
        ChildWindow* window = createWindow(entry.windowName);
        ASSERT_NE(window, nullptr) << where;
        // The guard becomes null if the window is destroyed while pending events are processed.
        // The test can then fail instead of touching a deleted object.
        const QPointer<ChildWindow> alive(window);
        window->show();
        QCoreApplication::processEvents();
        ASSERT_FALSE(alive.isNull()) << where << " closed itself while opening";
        EXPECT_TRUE(messages.shown().empty()) << where;
        EXPECT_EQ(window->objectName(), entry.windowName) << where;
        EXPECT_EQ(window->kind(), windowKind(entry.windowName)) << where;
        if (entry.tab >= 0) {
            const auto* tabs = window->findChild<QTabWidget*>();
            ASSERT_NE(tabs, nullptr) << where;
            EXPECT_EQ(tabs->tabText(entry.tab), entry.caption) << where;
        }
        // The test owns each window it creates, so it is deleted here before the next entry opens.
        delete window;
        checked << entry.windowName;
    }
    for (const char* name : {"frmBaseParam", "frmBaseCode", "frmCircBase", "frmPress", "frmWord",
                             "frmNewBook", "frmCircNewBook"})
        EXPECT_TRUE(checked.contains(QLatin1String(name))) << name;
}

// The prefix "frm" is removed, so "frmCircNewBook" becomes "CircNewBook". A name without the
// prefix, such as "Other", comes back unchanged.
TEST(WindowIdentity, KindIsTheNameWithoutItsPrefix) {
    EXPECT_EQ(windowKind(QStringLiteral("frmBaseCode")), QStringLiteral("BaseCode"));
    EXPECT_EQ(windowKind(QStringLiteral("frmCircNewBook")), QStringLiteral("CircNewBook"));
    EXPECT_EQ(windowKind(QStringLiteral("Other")), QStringLiteral("Other"));
}

INSTANTIATE_TEST_SUITE_P(Engines, RegisteredWindows, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
