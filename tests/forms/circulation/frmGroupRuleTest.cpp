/*
 * Tests the group rule window, whose rules live in group_rule_comp, once for each test engine.
 * stored reads each row as group:reader types:circulation types:limit. rule returns a callback
 * that testsupport::onNextEditor applies to the next editor the window opens; the returned
 * driver's outcome tells whether that editor stayed open. Tests add, modify and delete rules
 * through subOperate, then check the table, the shown names, the last message and the log row
 * counts.
 */
#include "circulation/frmGroupRule.h"

#include "MessageService.h"
#include "circulation/CodePicker.h"
#include "support/EditorDriver.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class GroupRuleWindow : public testsupport::OpenWindowTest<frmGroupRule> {
protected:
    // Finds a CodePicker inside the editor by its object name.
    static CodePicker* picker(const ListEditor& editor, const char* name) {
        return editor.findChild<CodePicker*>(QLatin1String(name));
    }
    QStringList stored() {
        return column(QStringLiteral(
            "SELECT r_group_id || ':' || redr_type_code_r || ':' || circ_type_code_r || ':' || "
            "CAST(max_lend_qty AS INTEGER) FROM group_rule_comp ORDER BY 1"));
    }
    // Picks the branch by its item data, the reader types as given and circulation type 01, then
    // applies setAll(allCircs); with it set, the row stores "*" for circulation types. The limit
    // is typed as given, and "" is stored as 0.
    static std::function<void(ListEditor&)> rule(const char* branch, QStringList readers, bool allCircs,
                                                 const char* limit) {
        return [=](ListEditor& editor) {
            auto* branches = editor.findChild<QComboBox*>(QStringLiteral("cboBranch"));
            branches->setCurrentIndex(branches->findData(QLatin1String(branch)));
            picker(editor, "pckReaderTypes")->choose(readers);
            picker(editor, "pckCircTypes")->choose({QStringLiteral("01")});
            picker(editor, "pckCircTypes")->setAll(allCircs);
            editor.findChild<QLineEdit*>(QStringLiteral("txtMaxLendQty"))->setText(QLatin1String(limit));
        };
    }
    QString lastMessage() const {
        // Returns the text of the latest message shown, or an empty string when none was shown.
        return messages.shown().empty() ? QString() : messages.shown().back().text;
    }
};

TEST_P(GroupRuleWindow, ASecondIdenticalRuleIsRefusedAnotherOrderIsAnotherRule) {
    const int before = static_cast<int>(stored().size());
    const auto added = testsupport::onNextEditor(rule("0002", {"01", "02"}, true, ""));
    window->subOperate(QStringLiteral("New"));
    EXPECT_FALSE(added->outcome.stayedOpen);
    EXPECT_TRUE(stored().contains(QStringLiteral("0002:01,02:*:0"))) << "all is *, an empty limit 0";
    EXPECT_EQ(window->shownText(window->currentRow(), frmGroupRule::ReaderNames),
              QStringLiteral("本科生,硕士研究生"));
    EXPECT_EQ(window->shownText(window->currentRow(), frmGroupRule::CircNames), QStringLiteral("全部"));
    EXPECT_EQ(logRows("60034"), 1);

    // Same branch and the same reader types in reverse order, with another limit: this still
    // counts as the existing rule.
    const auto again = testsupport::onNextEditor(rule("0002", {"02", "01"}, true, "3"));
    window->subOperate(QStringLiteral("New"));
    EXPECT_TRUE(again->outcome.stayedOpen);
    EXPECT_EQ(lastMessage(), QStringLiteral("该规则已经存在。"));
    EXPECT_EQ(static_cast<int>(stored().size()), before + 1)
        << "list order is the offered order, so the same text";

    // Cleared so that lastMessage reports only what the next New shows.
    messages.clear();
    const auto empty = testsupport::onNextEditor(rule("0002", {}, true, "3"));
    window->subOperate(QStringLiteral("New"));
    EXPECT_EQ(lastMessage(), QStringLiteral("读者类型不能为空。"));
}

TEST_P(GroupRuleWindow, ModifyChangesOnlyTheLimitAndDeleteRemovesTheRow) {
    // Selects group 0003's rule for all reader types and circulation types 01,02.
    window->setCurrentRow(
        window->findRow({QStringLiteral("0003"), QStringLiteral("*"), QStringLiteral("01,02")}));
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        // In Modify the branch is locked and the pickers show the stored values; only the limit is
        // changed.
        EXPECT_FALSE(editor.findChild<QComboBox*>(QStringLiteral("cboBranch"))->isEnabled());
        EXPECT_EQ(picker(editor, "pckReaderTypes")->value(), QStringLiteral("*"));
        EXPECT_EQ(picker(editor, "pckCircTypes")->value(), QStringLiteral("01,02"));
        editor.findChild<QLineEdit*>(QStringLiteral("txtMaxLendQty"))->setText(QStringLiteral("9"));
    });
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_TRUE(stored().contains(QStringLiteral("0003:*:01,02:9")));
    EXPECT_EQ(logRows("60035"), 1);

    // Confirms the delete.
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_FALSE(stored().contains(QStringLiteral("0003:*:01,02:9")));
    EXPECT_EQ(logRows("60036"), 1);
}

TEST_P(GroupRuleWindow, FailedSaveLeavesTheTableAsItWas) {
    // The database refuses reader type 05, so the insert fails: the editor stays open, the table
    // is unchanged and no 60034 log row appears.
    refuseValue(QStringLiteral("group_rule_comp"), QStringLiteral("redr_type_code_r"), QStringLiteral("05"));
    const QStringList before = stored();
    const auto driver = testsupport::onNextEditor(rule("0002", {"05"}, false, "2"));
    window->subOperate(QStringLiteral("New"));
    EXPECT_TRUE(driver->outcome.stayedOpen);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(logRows("60034"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, GroupRuleWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
