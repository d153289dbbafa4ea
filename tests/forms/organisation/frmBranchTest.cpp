/*
 * Tests two tree windows that create, rename and delete groupings directly in the database:
 * frmBranch for branches and frmLocation for virtual branches. Tree keys are R for the root, T
 * plus an id for a grouping, and L plus a code for a location. Each test acts through select,
 * subOperate and in-place renames, then checks branch, loca_group and location_lst along with the
 * count of log rows for each code.
 */
#include "organisation/frmBranch.h"

#include "organisation/frmLocation.h"
#include "support/WindowTest.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// The branch window and the virtual-branch tree of the location window: groupings created at
// once and renamed in place.
class GroupingWindows : public testsupport::WindowTest {
protected:
    // A rename arrives as a change to the node's text. processEvents lets any queued handling run
    // before the test reads the database.
    void rename(OrgTreeWindow& window, const char* key, const QString& text) {
        window.tree()->node(QLatin1String(key))->setText(0, text);
        QCoreApplication::processEvents();
    }
};

TEST_P(GroupingWindows, NewBranchTakesTheFirstFreeIdAndIsRenamedInPlace) {
    testsupport::Opened<frmBranch> window;
    ASSERT_TRUE(window.opened());
    window.select(QStringLiteral("R"));
    EXPECT_EQ(window.commandCaption(QStringLiteral("New")), QStringLiteral("新增分馆"));
    // New saves immediately, before any rename. It stores id 00003 with a default name built from
    // the id and use_flag 1, and makes the new node current.
    window.subOperate(QStringLiteral("New"));
    EXPECT_EQ(
        column(QStringLiteral("SELECT branch_name || ':' || use_flag FROM branch WHERE branch_id = '00003'")),
        QStringList{QStringLiteral("新分馆00003:1")});
    EXPECT_EQ(logRows("60044"), 1);
    EXPECT_EQ(window.tree()->currentKey(), QStringLiteral("T00003"));

    // A name that is blank after trimming is ignored: the stored name stays, the node text is put
    // back, and no rename is logged.
    rename(window, "T00003", QStringLiteral("  "));
    EXPECT_EQ(column(QStringLiteral("SELECT branch_name FROM branch WHERE branch_id = '00003'")),
              QStringList{QStringLiteral("新分馆00003")})
        << "an empty name leaves the stored name";
    EXPECT_EQ(window.tree()->node(QStringLiteral("T00003"))->text(0), QStringLiteral("新分馆00003"));
    EXPECT_EQ(logRows("60045"), 0);

    // The name is trimmed before it is stored, and the last menu entry then shows it.
    rename(window, "T00003", QStringLiteral(" 东区分馆 "));
    EXPECT_EQ(column(QStringLiteral("SELECT branch_name FROM branch WHERE branch_id = '00003'")),
              QStringList{QStringLiteral("东区分馆")});
    EXPECT_EQ(logRows("60045"), 1);
    EXPECT_EQ(window.menuEntries().back().name, QStringLiteral("东区分馆"));
}

TEST_P(GroupingWindows, BranchWithLocationsIsKeptAndTheDefaultBranchOffersNoDelete) {
    testsupport::Opened<frmBranch> window;
    // The default branch 00000 offers no Delete at all. Branch 00001 offers it, but the delete is
    // refused because locations still belong to it.
    window.select(QStringLiteral("T00000"));
    EXPECT_FALSE(window.isKeyEnabled(QStringLiteral("Delete")));
    window.select(QStringLiteral("T00001"));
    window.subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("该分馆已存在所属馆藏地，不能删除。"));
    EXPECT_EQ(column(QStringLiteral("SELECT branch_id FROM branch WHERE branch_id = '00001'")).size(), 1);
    EXPECT_EQ(logRows("60046"), 0);
}

TEST_P(GroupingWindows, VirtualBranchProposalNeverTakesAHeldId) {
    // With ids 0002 and 0003 a count-based proposal would be 0003, which is held.
    execute(QStringLiteral("DELETE FROM group_rule_comp"));
    execute(QStringLiteral("DELETE FROM loca_group WHERE group_id IN ('0001', '0004', '0005')"));
    execute(QStringLiteral(
        "UPDATE location_lst SET group_id = '0003' WHERE group_id IN ('0001', '0004', '0005')"));
    testsupport::Opened<frmLocation> window;
    ASSERT_TRUE(window.opened());
    window.select(QStringLiteral("R"));
    EXPECT_EQ(window.commandCaption(QStringLiteral("New")), QStringLiteral("新增虚拟分馆"));
    window.subOperate(QStringLiteral("New"));
    EXPECT_EQ(column(QStringLiteral("SELECT group_name FROM loca_group WHERE group_id = '0004'")),
              QStringList{QStringLiteral("新虚拟分馆0004")});
    EXPECT_EQ(logRows("60006"), 1);

    rename(window, "T0004", QString());
    EXPECT_EQ(column(QStringLiteral("SELECT group_name FROM loca_group WHERE group_id = '0004'")),
              QStringList{QStringLiteral("新虚拟分馆0004")});
    rename(window, "T0004", QStringLiteral("新书阅览"));
    EXPECT_EQ(column(QStringLiteral("SELECT group_name FROM loca_group WHERE group_id = '0004'")),
              QStringList{QStringLiteral("新书阅览")});
    EXPECT_EQ(logRows("60007"), 1);

    window.select(QStringLiteral("T0004"));
    // Delete asks for confirmation, and the queued MsgOk lets it go through.
    messages.answerNext(MsgOk);
    window.subOperate(QStringLiteral("Delete"));
    EXPECT_TRUE(column(QStringLiteral("SELECT group_id FROM loca_group WHERE group_id = '0004'")).isEmpty());
    EXPECT_EQ(logRows("60008"), 1);
}

TEST_P(GroupingWindows, NewVirtualBranchDoesNotAdoptLocationsOfADeletedOne) {
    execute(QStringLiteral("DELETE FROM group_rule_comp"));
    // Group 0005 is removed while its locations keep group_id 0005, so that id stays held and the
    // proposal goes on to 0006.
    execute(QStringLiteral("DELETE FROM loca_group WHERE group_id = '0005'"));
    testsupport::Opened<frmLocation> window;
    EXPECT_EQ(window.tree()->parentKey(QStringLiteral("LCFB")), QStringLiteral("R"))
        << "locations of no virtual branch hang under the root";
    EXPECT_EQ(window.proposedCode(), QStringLiteral("0006")) << "0005 is still held by locations";
}

TEST_P(GroupingWindows, MoveToAnotherVirtualBranchByMenu) {
    testsupport::Opened<frmLocation> window;
    window.select(QStringLiteral("LZWLT"));
    const int readingRooms = 1; // menu entries: the virtual branches in id order
    // Menu entry 1 is 0002. Choosing it stores the new group_id, logs the move and re-parents the
    // node under T0002.
    window.subOperate(QStringLiteral("Team"), readingRooms);
    EXPECT_EQ(column(QStringLiteral("SELECT group_id FROM location_lst WHERE location = 'ZWLT'")),
              QStringList{QStringLiteral("0002")});
    EXPECT_EQ(window.tree()->parentKey(QStringLiteral("LZWLT")), QStringLiteral("T0002"));
    EXPECT_EQ(logRows("60004"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, GroupingWindows, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
