/*
 * Tests the organisation tree's free-code search, its per-key command rules, and how it builds the
 * tree and accepts location drops. Each test runs a table of cases through one function and
 * streams the failing input into the assertion message. The drop test counts `locationDropped`
 * signals with a QSignalSpy, so only moves that succeed are counted.
 */
#include "OrgTree.h"

#include "CodeGenerator.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Each case returns the lowest code of the pattern's width that is neither taken nor skipped. For
// example, {"00","02"} gives "01". The second case returns "05" though "00" is free, so the
// pattern's own value is not offered. "1" in the last case still blocks "01".
TEST(OrgCodes, FirstFreeCodeSkipsTakenAndReservedCodes) {
    struct Case {
        QStringList codes;
        const char* pattern;
        QStringList skipped;
        const char* expected; // nullptr: the code space is used up
    } cases[] = {
        {{"00", "01", "02", "03"}, "00", {"04"}, "05"},
        {{"01", "02", "03"}, "00", {"04"}, "05"},
        {{"00", "02"}, "00", {"04"}, "01"},
        {{}, "00000", {}, "00001"},
        {{"00000", "00001", "00003"}, "00000", {}, "00002"},
        {{"1", "02"}, "00", {}, "03"},
    };
    for (const auto& c : cases) {
        const auto next = firstFreeCode(c.codes, QString::fromLatin1(c.pattern), c.skipped);
        ASSERT_TRUE(next.has_value()) << c.codes.join(',').toStdString();
        EXPECT_EQ(*next, QString::fromLatin1(c.expected)) << c.codes.join(',').toStdString();
    }
    // All of 01 to 99 are taken for a two-digit pattern, so nothing is left. This call leaves out
    // the skipped list.
    QStringList full;
    for (int i = 1; i <= 99; ++i)
        full << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_FALSE(firstFreeCode(full, QStringLiteral("00")).has_value());
}

// The campus rules carry no child caption and two code lists; the team rules carry a child caption
// and no lists. Root "R" only allows create. For campus, "T01" allows modify and remove, "T00"
// allows modify but not remove, "T04" allows nothing, and locations allow nothing. The team rules
// let a grouping create a child, and the create caption switches to the child caption.
TEST(OrgTree, CommandsAndCaptionsFollowTheNodeKind) {
    const NodeCommandRules campus{QStringLiteral("校区"), {}, {QStringLiteral("04")}, {QStringLiteral("00")}};
    const NodeCommandRules team{QStringLiteral("虚拟分馆"), QStringLiteral("馆藏地"), {}, {}};
    struct Case {
        const NodeCommandRules* rules;
        const char* key;
        bool create, modify, remove;
        const char* createCaption;
        const char* modifyCaption;
    } cases[] = {
        {&campus, "R", true, false, false, "新增校区", "修改校区"},
        {&campus, "T01", false, true, true, "新增校区", "修改校区"},
        {&campus, "T00", false, true, false, "新增校区", "修改校区"},
        {&campus, "T04", false, false, false, "新增校区", "修改校区"},
        {&campus, "LZWLT", false, false, false, "新增校区", "修改校区"},
        {&team, "R", true, false, false, "新增虚拟分馆", "修改虚拟分馆"},
        {&team, "T0001", true, true, true, "新增馆藏地", "修改虚拟分馆"},
        {&team, "LZWLT", false, true, true, "新增馆藏地", "修改馆藏地"},
    };
    for (const auto& c : cases) {
        const NodeCommands commands = commandsFor(QString::fromLatin1(c.key), *c.rules);
        EXPECT_EQ(commands.create.enabled, c.create) << c.key;
        EXPECT_EQ(commands.modify.enabled, c.modify) << c.key;
        EXPECT_EQ(commands.remove.enabled, c.remove) << c.key;
        EXPECT_EQ(commands.create.caption, QString::fromUtf8(c.createCaption)) << c.key;
        EXPECT_EQ(commands.modify.caption, QString::fromUtf8(c.modifyCaption)) << c.key;
    }
}

// Groupings are keyed "T" plus their code and locations "L" plus their code. Location C points at
// grouping "09", which has no level. When the last argument is false it is dropped; when it is
// true it is hung under the root.
TEST(OrgTree, BuildsGroupingsAndDropsOnlyOntoAnotherGrouping) {
    OrgTree tree;
    const std::vector<OrgLevel> levels{{QStringLiteral("01"), QStringLiteral("一")},
                                       {QStringLiteral("02"), QStringLiteral("二")}};
    const std::vector<OrgLocation> locations{
        {QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("01")},
        {QStringLiteral("B"), QStringLiteral("乙"), QStringLiteral("02")},
        {QStringLiteral("C"), QStringLiteral("丙"), QStringLiteral("09")}};
    tree.build(QStringLiteral("校区"), levels, locations, false);
    EXPECT_EQ(tree.parentKey(QStringLiteral("LA")), QStringLiteral("T01"));
    EXPECT_EQ(tree.node(QStringLiteral("LC")), nullptr) << "a location of no grouping is left out";
    EXPECT_TRUE(tree.hasLocations(QStringLiteral("T02")));
    tree.build(QStringLiteral("虚拟分馆"), levels, locations, true);
    EXPECT_EQ(tree.parentKey(QStringLiteral("LC")), QStringLiteral("R")) << "or hangs under the root";

    // Only LA onto a different grouping moves. Its own grouping, the root, another location, a
    // dragged grouping and an unknown key are all refused.
    QSignalSpy drops(&tree, &OrgTree::locationDropped);
    struct Case {
        const char* dragged;
        const char* target;
        bool moves;
    } cases[] = {
        {"LA", "T02", true}, {"LA", "T01", false},  {"LA", "R", false},
        {"LA", "LB", false}, {"T01", "T02", false}, {"LA", "T77", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tree.dropLocation(QString::fromLatin1(c.dragged), QString::fromLatin1(c.target)), c.moves)
            << c.dragged << " onto " << c.target;
    }
    // Exactly one signal is emitted, for the single accepted drop. Its second argument is the
    // target grouping's key.
    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(drops.at(0).at(1).toString(), QStringLiteral("T02"));
}

} // namespace
