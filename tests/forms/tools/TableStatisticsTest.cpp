/*
 * Tests the parser for the table-group file, the rules for picking tables from groups, and the
 * table statistics tool that uses them. The first tests call parseTableGroups, tablesOfGroups and
 * isPlainTableName directly on literal text. Another test checks the shipped group file against
 * every CREATE TABLE in the schema scripts. The TableStatistics fixture writes a group file into
 * the configuration folder before building frmTableOptimize, because the tool's list is already
 * filled when construction ends. The tests then drive the mode radio buttons, the group selection,
 * the start button and the queued message answers, and check the counter label and, on SQLite,
 * sqlite_stat1.
 */
#include "MessageService.h"
#include "RuntimeEnv.h"
#include "SchemaInstaller.h"
#include "TestPaths.h"
#include "support/WindowTest.h"
#include "tools/TableGroups.h"
#include "tools/frmTableOptimize.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Each case gives the expected groups in file order. A bracket line opens a group named by its
// trimmed content up to the closing bracket. Each later non-blank, trimmed line becomes a table of
// that group, so "[ a ]\r\n\r\n  t1  \r\n" gives one group a holding t1.
TEST(TableGroups, AreReadFromBracketLinesAndTheNamesBelowThem) {
    const struct {
        const char* name;
        const char* text;
        std::vector<TableGroup> groups;
    } cases[] = {
        {"two groups", "[a]\nt1\nt2\n[b]\nt3\n", {{"a", {"t1", "t2"}}, {"b", {"t3"}}}},
        {"blank lines, blanks around names and CRLF", "[ a ]\r\n\r\n  t1  \r\n\r\n", {{"a", {"t1"}}}},
        {"lines before the first group belong to none", "t0\n[a]\nt1", {{"a", {"t1"}}}},
        {"a group without tables", "[a]\n[b]\nt1", {{"a", {}}, {"b", {"t1"}}}},
        {"text after the bracket is not the name", "[a] old\nt1", {{"a", {"t1"}}}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TableGroup> groups = parseTableGroups(QString::fromUtf8(c.text));
        // ASSERT ends this case before the loop below can index past the shorter of the two lists.
        ASSERT_EQ(groups.size(), c.groups.size());
        for (std::size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].name, c.groups[i].name);
            EXPECT_EQ(groups[i].tables, c.groups[i].tables);
        }
    }
}

TEST(TableGroups, ChosenGroupsGiveEachTableOnceUpToTheLimit) {
    const std::vector<TableGroup> groups{{"a", {"t1", "t2"}}, {"b", {"T2", "t3"}}, {"c", {"t4"}}};
    // Group b lists "T2", which counts as the same table as t1's neighbour t2, so groups 0 and 1
    // give three names, and the first spelling is the one kept.
    EXPECT_EQ(tablesOfGroups(groups, {0, 1}, 200), (QStringList{"t1", "t2", "t3"}));
    EXPECT_EQ(tablesOfGroups(groups, {2, 0}, 200), (QStringList{"t1", "t2", "t4"})) << "in file order";
    // With a limit of 2, the names stop after t1 and t2 even though three groups are chosen.
    EXPECT_EQ(tablesOfGroups(groups, {0, 1, 2}, 2), (QStringList{"t1", "t2"}));
    EXPECT_EQ(tablesOfGroups(groups, {}, 200), QStringList{});

    // One group of 250 names against frmTableOptimize::MaxTables gives 200, so that limit caps
    // what a single group can contribute.
    std::vector<TableGroup> many{{"big", {}}};
    for (int i = 0; i < 250; ++i)
        many[0].tables << QStringLiteral("t%1").arg(i);
    EXPECT_EQ(tablesOfGroups(many, {0}, frmTableOptimize::MaxTables).size(), 200);
}

// Accepted names start with a letter or underscore and go on with letters, digits or underscores;
// empty text, a leading digit, spaces, dots, quotes, dashes and an appended statement are all
// refused.
TEST(TableGroups, OnlyPlainIdentifiersAreTableNames) {
    for (const char* name : {"reader", "lend_lst", "_t1", "LOG_DETL"})
        EXPECT_TRUE(isPlainTableName(QString::fromUtf8(name))) << name;
    for (const char* name : {"", "1t", "reader; DROP TABLE item", "a.b", "a b", "\"x\"", "t--"})
        EXPECT_FALSE(isPlainTableName(QString::fromUtf8(name))) << name;
}

// The shipped file groups every table of the schema, each once, and names nothing else.
TEST(TableGroups, TheShippedFileGroupsEverySchemaTableOnce) {
    // The file is read from the source tree through VELLUM_SOURCE_DIR, not from the configuration
    // folder a test may have written.
    QFile shipped(QStringLiteral(VELLUM_SOURCE_DIR "/cfg/sys/TableOptimize.txt"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QStringList schemaTables;
    // MultilineOption lets ^ match at the start of every line, so each CREATE TABLE at the start
    // of a line in tableScripts yields its name.
    const QRegularExpression create(QStringLiteral("^CREATE TABLE (\\w+)"),
                                    QRegularExpression::MultilineOption);
    for (auto it = create.globalMatch(vellum::schema::tableScripts()); it.hasNext();)
        schemaTables << it.next().captured(1);
    QStringList grouped;
    for (const TableGroup& group : parseTableGroups(QString::fromUtf8(shipped.readAll())))
        grouped << group.tables;
    // Comparing the list size with the size of its set reports a duplicate by cause; the sorted
    // comparison below would only show a mismatch.
    EXPECT_EQ(grouped.size(), QSet<QString>(grouped.begin(), grouped.end()).size()) << "a table named twice";
    schemaTables.sort();
    grouped.sort();
    EXPECT_EQ(grouped, schemaTables);
}

class TableStatistics : public testsupport::WindowTest {
protected:
    // Creates cfg/sys if needed and overwrites TableOptimize.txt; it has to run before the tool is
    // constructed for the groups to appear.
    void writeGroups(const QByteArray& text) {
        QDir().mkpath(gEnv.folders[folder::Cfg] + QStringLiteral("sys"));
        QFile file(gEnv.folders[folder::Cfg] + QStringLiteral("sys/TableOptimize.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

// In whole-database mode Start is enabled with nothing selected; in group mode it follows the
// selection, and a click while it is disabled shows no message.
TEST_P(TableStatistics, StartNeedsAGroupInGroupMode) {
    writeGroups("[a]\nreader\n[b]\nitem\n");
    frmTableOptimize tool;
    ASSERT_EQ(tool.groupList()->count(), 2);
    EXPECT_TRUE(tool.startButton()->isEnabled()) << "the whole database needs no choice";
    tool.chosenGroups()->setChecked(true);
    EXPECT_FALSE(tool.startButton()->isEnabled());
    tool.startButton()->click();
    EXPECT_TRUE(messages.shown().empty()) << "a disabled start does nothing";
    tool.groupList()->item(1)->setSelected(true);
    EXPECT_TRUE(tool.startButton()->isEnabled());
    tool.groupList()->item(1)->setSelected(false);
    EXPECT_FALSE(tool.startButton()->isEnabled());
    tool.wholeDatabase()->setChecked(true);
    EXPECT_TRUE(tool.startButton()->isEnabled());
}

// A table that does not exist and a name that is no identifier fail alone; the others are analysed.
TEST_P(TableStatistics, TheChosenGroupsTablesAreAnalysedOneByOne) {
    // Group a holds reader and a missing table, group b holds a name with a statement appended,
    // and group c holds item. Choosing a and b gives three names, so the question counts 3 tables,
    // two of them fail, and one succeeds. Item is not analysed because group c is not chosen.
    writeGroups("[a]\nreader\nno_such_table\n[b]\nreader; DROP TABLE call_no_lst\n[c]\nitem\n");
    const auto callNumbers = number(QStringLiteral("SELECT count(*) FROM call_no_lst"));
    frmTableOptimize tool;
    tool.chosenGroups()->setChecked(true);
    tool.groupList()->item(0)->setSelected(true);
    tool.groupList()->item(1)->setSelected(true);
    messages.answerNext(MsgOk);
    tool.startButton()->click();

    ASSERT_EQ(messages.shown().size(), 3U);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("是否开始更新3个表的统计信息？"));
    EXPECT_EQ(messages.shown()[1].kind, MsgKind::Error);
    EXPECT_EQ(messages.shown()[2].kind, MsgKind::Error);
    // An unchanged call_no_lst count shows that the appended DROP never ran.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM call_no_lst")), callNumbers);
    EXPECT_EQ(tool.counterLabel()->text(), QStringLiteral("已完成：成功 1 条，失败 2 条"));
    // sqlite_stat1 exists only on SQLite, so PostgreSQL runs skip the statistics check.
    if (!database->isPostgres()) {
        EXPECT_EQ(
            column(QStringLiteral("SELECT DISTINCT tbl FROM sqlite_stat1 WHERE tbl IN ('reader', 'item')")),
            QStringList{QStringLiteral("reader")});
    }
}

TEST_P(TableStatistics, TheWholeDatabaseRunsOnceAfterConfirmation) {
    frmTableOptimize tool;
    // No group file is written here, so the list starts empty and only the whole-database mode can
    // run.
    EXPECT_EQ(tool.groupList()->count(), 0) << "no file, no groups";
    messages.answerNext(MsgCancel);
    tool.startButton()->click();
    EXPECT_EQ(tool.counterLabel()->text(), QString()) << "refused at the question";
    messages.answerNext(MsgOk);
    tool.startButton()->click();
    // Messages are not cleared between the two clicks, so the two shown are the refused question
    // and the accepted one, with no error after them.
    EXPECT_EQ(messages.shown().size(), 2U) << "no error";
    // A whole-database run counts as a single success in the counter.
    EXPECT_EQ(tool.counterLabel()->text(), QStringLiteral("已完成：成功 1 条，失败 0 条"));
    if (!database->isPostgres()) {
        EXPECT_GT(number(QStringLiteral("SELECT count(DISTINCT tbl) FROM sqlite_stat1")), 10);
    }
}

// Each TEST_P runs once per engine from testEngines, and engineName names each instance.
INSTANTIATE_TEST_SUITE_P(Engines, TableStatistics, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
