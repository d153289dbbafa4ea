/*
 * Exercises the rule combination list, whose rows tie locations, circulation types and reader
 * types to a circulation rule and are numbered 00001 upward in grid order. Each New or Modify
 * opens an editor, which the test fills through a callback registered with
 * testsupport::onNextEditor before the command runs. The driver then records whether the editor
 * stayed open and what its caption was. Checks read rule_comp back ordered by no, so every move,
 * insert and delete shows as a renumbering of the whole list. Further tests cover which row
 * applies to a query and which rows can never apply.
 */
#include "circulation/frmRule.h"

#include "LibMsg.h"
#include "MessageService.h"
#include "circulation/CodePicker.h"
#include "circulation/frmRuleNew.h"
#include "support/EditorDriver.h"
#include "support/WindowTest.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// The demo list holds six combinations, rules 1, 2, 3, 4, 6, 5 in that order.
class RuleCombinationWindow : public testsupport::OpenWindowTest<frmRule> {
protected:
    // Pickers are found by object name in the editor that the command opens.
    static CodePicker* picker(const ListEditor& editor, const char* name) {
        return editor.findChild<CodePicker*>(QLatin1String(name));
    }
    // Each combination as no:rule_no:locations:circulation types:reader types, in stored order; a
    // picker set to all stores *.
    QStringList stored() {
        return column(
            QStringLiteral("SELECT no || ':' || rule_no || ':' || loca_code_c || ':' || circ_type_code_c || "
                           "':' || redr_type_code_c FROM rule_comp ORDER BY no"));
    }
    QStringList storedRules() {
        return column(QStringLiteral("SELECT no || ':' || rule_no FROM rule_comp ORDER BY no"));
    }
    QString lastMessage() const {
        return messages.shown().empty() ? QString() : messages.shown().back().text;
    }
};

// Before the move, the rules read 1, 2, 3, 4, 6, 5. Up on row 2 swaps rules 3 and 2, and all six
// rows get fresh numbers 00001 to 00006 in one logged step.
TEST_P(RuleCombinationWindow, UpAndDownRenumberTheWholeListInGridOrder) {
    const int logged = logRows("60033");
    window->setCurrentRow(2);
    window->subOperate(QStringLiteral("Up"));
    EXPECT_EQ(storedRules(), (QStringList{"00001:0000000001", "00002:0000000003", "00003:0000000002",
                                          "00004:0000000004", "00005:0000000006", "00006:0000000005"}));
    EXPECT_EQ(window->currentRow(), 1) << "the cursor follows the row";
    EXPECT_EQ(logRows("60033"), logged + 1);

    window->setCurrentRow(window->rowCount() - 1);
    // Down is disabled on the last row; calling it anyway neither moves the row nor adds a log
    // row.
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Down")));
    window->subOperate(QStringLiteral("Down"));
    EXPECT_EQ(logRows("60033"), logged + 1) << "the last row does not move down";
    window->setCurrentRow(0);
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Up")));
}

TEST_P(RuleCombinationWindow, NewRowGoesBelowTheCurrentOneWithAllAsStar) {
    window->setCurrentRow(1);
    // The callback runs on the editor opened by the next command. The circulation types end as all
    // because setAll(true) after choose stores * instead of 01.
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        picker(editor, "pckLocations")->choose({QStringLiteral("WWLT"), QStringLiteral("ZWLT")});
        picker(editor, "pckCircTypes")->choose({QStringLiteral("01")});
        picker(editor, "pckCircTypes")->setAll(true);
        picker(editor, "pckReaderTypes")->choose({QStringLiteral("02")});
        EXPECT_TRUE(static_cast<frmRuleNew&>(editor).selectRule(QStringLiteral("0000000002")));
        editor.findChild<QLineEdit*>(QStringLiteral("txtRemark"))->setText(QStringLiteral("研究生外借"));
    });
    window->subOperate(QStringLiteral("New"));
    EXPECT_FALSE(driver->outcome.stayedOpen);
    EXPECT_EQ(driver->outcome.caption, QStringLiteral("新增-规则组合"));
    const QStringList rows = stored();
    ASSERT_EQ(rows.size(), 7);
    // The new row takes number 00003, below current row 1, and every later row shifts down one, so
    // rule 5 ends as 00007. The locations are stored in the picker's list order, ZWLT before WWLT,
    // not in the order they were chosen.
    EXPECT_EQ(rows[2], QStringLiteral("00003:0000000002:ZWLT,WWLT:*:02")) << "locations in list order";
    EXPECT_EQ(rows[6], QStringLiteral("00007:0000000005:GJS:*:*"));
    EXPECT_EQ(window->currentRow(), 2);
    // The grid shows location names joined by commas, and shows the word for all in place of *.
    EXPECT_EQ(window->shownText(2, 4), QStringLiteral("中文图书流通库,外文图书流通库"));
    EXPECT_EQ(window->shownText(2, 6), QStringLiteral("全部"));
}

TEST_P(RuleCombinationWindow, EmptyListsAreRefusedAndDepartmentsMayStayEmpty) {
    const char* const required[] = {"pckLocations", "pckCircTypes", "pckReaderTypes"};
    const struct {
        const char* emptyPicker;
        const char* message;
    } cases[] = {{"pckLocations", "馆藏地不能为空。"},
                 {"pckCircTypes", "流通类型不能为空。"},
                 {"pckReaderTypes", "读者类型不能为空。"}};
    for (const auto& c : cases) {
        // In each case, every required picker is set to all except the one left empty, so only
        // that picker's message can appear.
        const auto driver = testsupport::onNextEditor([&c, &required](ListEditor& editor) {
            for (const char* name : required)
                picker(editor, name)->setAll(qstrcmp(name, c.emptyPicker) != 0);
        });
        window->subOperate(QStringLiteral("New"));
        EXPECT_TRUE(driver->outcome.stayedOpen) << c.message;
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
    }
    // None of the three refused saves adds a row.
    EXPECT_EQ(stored().size(), 6);
}

TEST_P(RuleCombinationWindow, ModifyAndDeleteKeepTheOrder) {
    window->setCurrentRow(3);
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        // The editor opens on the current row, whose reader types are stored as *; clearing all
        // and choosing 04 stores 04 instead.
        EXPECT_EQ(picker(editor, "pckLocations")->value(), QStringLiteral("WWLT")) << "the row is shown";
        EXPECT_EQ(picker(editor, "pckReaderTypes")->value(), QStringLiteral("*"));
        picker(editor, "pckReaderTypes")->setAll(false);
        picker(editor, "pckReaderTypes")->choose({QStringLiteral("04")});
    });
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_EQ(stored().value(3), QStringLiteral("00004:0000000004:WWLT:04:04"));

    window->setCurrentRow(0);
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    // Deleting row 0 renumbers the remaining five from 00001 and keeps their order.
    EXPECT_EQ(storedRules(), (QStringList{"00001:0000000002", "00002:0000000003", "00003:0000000004",
                                          "00004:0000000006", "00005:0000000005"}));
}

TEST_P(RuleCombinationWindow, WhichRuleAppliesAndWhichRowsAreDead) {
    // A query's four parts are given by position. The first query matches row 4, whose rule text
    // names the rule and its term, and the second query matches no row.
    const RuleQuery teachingBook{QStringLiteral("01"), QStringLiteral("05"), QStringLiteral("ZWLT"), {}};
    EXPECT_EQ(window->matchingRow(teachingBook).value_or(-1), 4);
    EXPECT_TRUE(window->whichRule(teachingBook).contains(QStringLiteral("教学参考书短期借阅")));
    EXPECT_TRUE(window->whichRule(teachingBook).contains(QStringLiteral("正常借期7天")));
    const RuleQuery visitor{QStringLiteral("07"), QStringLiteral("01"), QStringLiteral("ZWLT"), {}};
    EXPECT_FALSE(window->matchingRow(visitor).has_value());
    EXPECT_TRUE(window->whichRule(visitor).startsWith(QStringLiteral("没有适用的规则组合")));
    for (int row = 0; row < window->rowCount(); ++row)
        EXPECT_FALSE(window->isDead(row)) << row;

    window->setCurrentRow(window->rowCount() - 1);
    // With the last row current, New appends a row covering all locations and circulation types
    // for reader types 01 and 06.
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        picker(editor, "pckLocations")->setAll(true);
        picker(editor, "pckCircTypes")->setAll(true);
        picker(editor, "pckReaderTypes")->choose({QStringLiteral("01"), QStringLiteral("06")});
        static_cast<frmRuleNew&>(editor).selectRule(QStringLiteral("0000000003"));
    });
    window->subOperate(QStringLiteral("New"));
    // Row 0 becomes dead and red once the new last row covers it, while row 1 does not. The query
    // that matched row 4 now resolves to row 6, the lowest matching row.
    EXPECT_TRUE(window->isDead(0)) << "the new last row covers the first";
    EXPECT_TRUE(window->isRowRed(0));
    EXPECT_FALSE(window->isDead(1));
    EXPECT_EQ(window->matchingRow(teachingBook).value_or(-1), 6) << "the lowest row wins";
}

TEST_P(RuleCombinationWindow, FailedSaveLeavesTheListAsItWas) {
    // The database refuses a remark of BAD, so the Modify must leave the editor open, the stored
    // list unchanged and no new log row under 60033.
    refuseValue(QStringLiteral("rule_comp"), QStringLiteral("remark"), QStringLiteral("BAD"));
    const QStringList before = stored();
    const int logged = logRows("60033");
    window->setCurrentRow(4);
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        editor.findChild<QLineEdit*>(QStringLiteral("txtRemark"))->setText(QStringLiteral("BAD"));
    });
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_TRUE(driver->outcome.stayedOpen);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(logRows("60033"), logged);
}

// Every test of the fixture runs once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, RuleCombinationWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
