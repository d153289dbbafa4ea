/*
 * Tests the MARC index window against each engine that testsupport::testEngines lists, driving it
 * through subOperate with key names such as "New", "Save" and "Delete". The fixture reads
 * marc_idx_para, title_field and opac_marc_idx_para as sorted, colon-joined strings, so a whole
 * table can be compared as one list before and after an operation. rowsShown rebuilds what
 * marc_idx_para should hold from the window's grids and abbreviation fields, so a save can be
 * checked to store exactly what is on screen. Tests also check the log row count of each type, the
 * dirty flag and the definitions reloaded into gMarcIndex.
 */
#include "catalogue/frmMarcIndex.h"

#include "MarcIndexDefinitions.h"
#include "MessageService.h"
#include "support/WindowTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using Tab = frmMarcIndex::Tab;

class MarcIndexWindow : public testsupport::OpenWindowTest<frmMarcIndex> {
protected:
    // Each row becomes type:use:group:name:stopword:fields, the layout rowsShown builds. ORDER BY
    // 1 sorts on the whole joined string, so insertion order does not matter.
    QStringList indexRows() {
        return column(QStringLiteral("SELECT marc_type_id || ':' || use_type || ':' || marc_idx_grp || ':' "
                                     "|| marc_idx_grp_name || ':' || "
                                     "stopword_flag || ':' || marc_field FROM marc_idx_para ORDER BY 1"));
    }
    // The serial is cast to text before it is joined, giving rows of the form type:serial:field.
    QStringList titleRows() {
        return column(QStringLiteral("SELECT marc_type_id || ':' || CAST(serial AS VARCHAR(4)) || ':' || "
                                     "marc_field FROM title_field ORDER BY 1"));
    }
    QStringList fullTextRows() {
        return column(
            QStringLiteral("SELECT marc_type_id || ':' || marc_idx_grp || ':' || marc_idx_grp_name || "
                           "':' || marc_field FROM opac_marc_idx_para ORDER BY 1"));
    }
    // Writes through GridModel::setData, as typing would. A refused write is a fatal assertion
    // inside a void helper, so it marks the test failed and returns from this helper only; the
    // caller goes on.
    void edit(Tab tab, int row, int column, const QString& value) {
        GridModel& grid = window->grid(tab);
        ASSERT_TRUE(grid.setData(grid.index(row, column), value)) << "cell " << row << "," << column;
    }
    // What the index grids and the mode fields hold, as marc_idx_para rows.
    QStringList rowsShown() const {
        // Pairs each grid tab with the type id and use_type its rows are stored under. For
        // example, the new CnIndex row of the save test becomes
        // 0:1:02:个人责任者:0:701a+701b,701a,999x.
        const struct {
            Tab tab;
            const char* kindAndUse;
        } grids[] = {{Tab::CnIndex, "0:1"},          {Tab::UsIndex, "1:1"},
                     {Tab::CnAuthorityIndex, "0:2"}, {Tab::UsAuthorityIndex, "1:2"},
                     {Tab::Abbreviated, "0:0"},      {Tab::CnOrderIndex, "0:3"},
                     {Tab::UsOrderIndex, "1:3"}};
        QStringList rows;
        for (const auto& g : grids) {
            const GridModel& grid = window->grid(g.tab);
            for (int r = 0; r < grid.rowCount(); ++r) {
                rows << QLatin1String(g.kindAndUse) + QLatin1Char(':') +
                            QStringList{grid.cell(r, frmMarcIndex::GroupColumn),
                                        grid.cell(r, frmMarcIndex::NameColumn),
                                        grid.cell(r, frmMarcIndex::StopwordColumn),
                                        grid.cell(r, frmMarcIndex::FieldsColumn)}
                                .join(QLatin1Char(':'));
            }
        }
        // Each MARC kind's abbreviation field is stored as one extra row under use 0 and group 02,
        // named 特色索引. Kind 1 with field "4" gives 1:0:02:特色索引:0:4.
        for (int kind = 0; kind < MarcKinds; ++kind)
            rows << QStringLiteral("%1:0:02:特色索引:0:%2")
                        .arg(kind)
                        .arg(window->abbreviationField(kind)->text());
        // Sorted so that the list can be compared with indexRows, whose rows also come back
        // sorted.
        rows.sort();
        return rows;
    }
};

TEST_P(MarcIndexWindow, SaveStoresExactlyTheGridRowsAndReloadsTheDefinitions) {
    // A group of a kind no grid shows, read with the rest when the window reads the definitions again.
    execute(QStringLiteral("INSERT INTO marc_idx_para VALUES ('7', '1', '99', '旧组', '0', '999a')"));
    // Reads the definitions again, so the type 7 group is among what the window has loaded when it
    // saves.
    ASSERT_TRUE(window->reloadTab(Tab::CnIndex, true));
    // These are baselines: the log count and the two tables the save must leave as they are.
    const int logged = logRows("60019");
    const QStringList titles = titleRows();
    const QStringList fullText = fullTextRows();
    window->showTab(Tab::CnIndex);
    window->subOperate(QStringLiteral("New"));
    // New appends its row at the end of the grid, so the last row is the new one.
    const int row = window->grid(Tab::CnIndex).rowCount() - 1;
    EXPECT_EQ(window->grid(Tab::CnIndex).cell(row, frmMarcIndex::GroupColumn), QStringLiteral("02"))
        << "the first free number";
    edit(Tab::CnIndex, row, frmMarcIndex::NameColumn, QStringLiteral("个人责任者"));
    edit(Tab::CnIndex, row, frmMarcIndex::FieldsColumn, QStringLiteral("701a+701b,701a,999x"));
    EXPECT_EQ(window->grid(Tab::CnIndex).cell(row, frmMarcIndex::IndexNamesColumn),
              QStringLiteral("个人名称—等同知识责任,999"))
        << "each tag once; an unknown tag stands alone";
    ASSERT_TRUE(window->isKeyEnabled(QStringLiteral("Save")));
    window->subOperate(QStringLiteral("Save"));

    EXPECT_EQ(indexRows(), rowsShown()) << "no stale group survives";
    // No grid pairs with type 7 in rowsShown, so its row has to be missing from the table as well.
    EXPECT_FALSE(indexRows().contains(QStringLiteral("7:1:99:旧组:0:999a")));
    EXPECT_TRUE(indexRows().contains(QStringLiteral("0:1:02:个人责任者:0:701a+701b,701a,999x")));
    EXPECT_EQ(titleRows(), titles);
    EXPECT_EQ(fullTextRows(), fullText);
    // The save writes exactly one log row of type 60019.
    EXPECT_EQ(logRows("60019"), logged + 1);
    EXPECT_FALSE(window->isDirty());
    // The save refreshes gMarcIndex. Index 2 among kind 0's bibliographic groups holds the fields
    // typed into the new group.
    const auto& groups = gMarcIndex.groups[0][frmMarcIndex::BibliographicUse];
    ASSERT_GT(groups.size(), 2U);
    EXPECT_EQ(groups[2].fields, QStringLiteral("701a+701b,701a,999x"));
}

TEST_P(MarcIndexWindow, FailureInTheMiddleOfTheSaveLeavesTheThreeTablesAsTheyWere) {
    // The database refuses 999z in opac_marc_idx_para.marc_field, so the save fails at the
    // full-text table, in the middle of writing the three tables.
    refuseValue(QStringLiteral("opac_marc_idx_para"), QStringLiteral("marc_field"), QStringLiteral("999z"));
    const QStringList index = indexRows();
    const QStringList titles = titleRows();
    const QStringList fullText = fullTextRows();
    const int logged = logRows("60019");
    window->showTab(Tab::UsFullText);
    edit(Tab::UsFullText, 4, frmMarcIndex::FullTextFieldsColumn, QStringLiteral("999z"));
    window->subOperate(QStringLiteral("Save"));
    EXPECT_EQ(indexRows(), index);
    EXPECT_EQ(titleRows(), titles);
    EXPECT_EQ(fullTextRows(), fullText);
    // A failed save writes no log row.
    EXPECT_EQ(logRows("60019"), logged);
    EXPECT_TRUE(window->isDirty()) << "the input stays for another try";
}

TEST_P(MarcIndexWindow, DeleteRemovesOnlyTheRowOfItsTab) {
    // Each case confirms the deletion of row 1 of one tab, then reads the rows of that table that
    // share its group or type. In the CnIndex case, 01 (kind 0, use 1) is missing from the
    // expected list, so only that tab's group 03 went. In CnColumns, kind 0's serials run 1 to 5
    // with no gap, and kind 2's rows are untouched. In the full-text case, one group 02 row
    // remains.
    const struct {
        Tab tab;
        int row;
        const char* sql; // what remains to be seen
        QStringList expected;
    } cases[] = {
        {Tab::CnIndex,
         1,
         "SELECT marc_type_id || use_type FROM marc_idx_para WHERE marc_idx_grp = '03' ORDER BY 1",
         {"00", "02", "03", "11", "12", "13"}},
        {Tab::CnColumns,
         1,
         "SELECT marc_type_id || ':' || CAST(serial AS VARCHAR(4)) || ':' || marc_field FROM title_field "
         "WHERE marc_type_id IN ('0', '2') ORDER BY 1",
         {"0:1:200a", "0:2:210c", "0:3:210d", "0:4:010a", "0:5:905d", "2:1:200a", "2:2:200f", "2:3:400a"}},
        {Tab::UsFullText,
         1,
         "SELECT marc_type_id || marc_idx_grp FROM opac_marc_idx_para WHERE marc_idx_grp = '02' ORDER BY 1",
         {"C02"}},
    };
    for (const auto& c : cases) {
        const int logged = logRows("60019");
        window->showTab(c.tab);
        window->setCurrentRow(c.row);
        // Queues the answer the delete confirmation will receive.
        messages.answerNext(MsgOk);
        window->subOperate(QStringLiteral("Delete"));
        EXPECT_EQ(column(QLatin1String(c.sql)), c.expected) << c.sql;
        EXPECT_EQ(logRows("60019"), logged + 1) << c.sql;
    }
    EXPECT_EQ(window->grid(Tab::CnColumns).cell(1, frmMarcIndex::SerialColumn), QStringLiteral("2"))
        << "the columns are numbered again";
}

TEST_P(MarcIndexWindow, AbbreviationModesAreSavedAndItsGroupIsKeptFree) {
    window->selectTab(2);
    ASSERT_EQ(window->currentTab(), Tab::Abbreviated) << "the tree's third section";
    EXPECT_TRUE(
        window->findChild<QLabel*>(QStringLiteral("lblHelp"))->text().contains(QStringLiteral("全拼音")));
    // The demo data holds mode A for kind 0 and mode 4 for kind 1.
    EXPECT_EQ(window->abbreviationField(0)->text(), QStringLiteral("A"));
    EXPECT_EQ(window->abbreviationField(1)->text(), QStringLiteral("4"));
    EXPECT_EQ(window->grid(Tab::Abbreviated).rowCount(), 2) << "the mode row is not a group";

    // In Qt, setText does not emit textEdited, so the signal is emitted by hand for the window to
    // see an edit.
    window->abbreviationField(0)->setText(QStringLiteral("3"));
    emit window->abbreviationField(0)->textEdited(QStringLiteral("3"));
    EXPECT_TRUE(window->isDirty());
    const auto* refusal = window->findChild<QLabel*>(QStringLiteral("lblSaveRefusal"));
    // Reads the refusal only while the label is shown; a hidden label counts as no refusal.
    const auto shownRefusal = [refusal] { return refusal->isHidden() ? QString() : refusal->text(); };
    window->subOperate(QStringLiteral("New"));
    EXPECT_EQ(window->grid(Tab::Abbreviated).cell(2, frmMarcIndex::GroupColumn), QStringLiteral("04"))
        << "the lowest free group after 01 and 03, past the mode's 02";
    // The new row's name is still empty, so the refusal names the grid's third row.
    EXPECT_EQ(shownRefusal(), QStringLiteral("第3行的“索引名称”不能为空，填写后才能保存。"));
    edit(Tab::Abbreviated, 2, frmMarcIndex::GroupColumn, QStringLiteral("02"));
    edit(Tab::Abbreviated, 2, frmMarcIndex::NameColumn, QStringLiteral("丛编"));
    edit(Tab::Abbreviated, 2, frmMarcIndex::FieldsColumn, QStringLiteral("225a"));
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Save"))) << "02 holds the mode";
    EXPECT_EQ(shownRefusal(), QStringLiteral("第3行的组号02由缩略方式占用，改用其他组号后才能保存。"));
    // Group 09 is neither used nor the mode's group, so the refusal clears and Save is enabled.
    edit(Tab::Abbreviated, 2, frmMarcIndex::GroupColumn, QStringLiteral("09"));
    ASSERT_TRUE(window->isKeyEnabled(QStringLiteral("Save")));
    EXPECT_EQ(shownRefusal(), QString());
    window->subOperate(QStringLiteral("Save"));
    // The rows of use 0 and group 02 are the modes: 03 is kind 0 with its new mode 3, and 14 is
    // kind 1 keeping mode 4.
    EXPECT_EQ(
        column(QStringLiteral("SELECT marc_type_id || marc_field FROM marc_idx_para WHERE use_type = '0' "
                              "AND marc_idx_grp = '02' ORDER BY 1")),
        (QStringList{"03", "14"}));
    EXPECT_EQ(gMarcIndex.abbreviated[frmMarcIndex::AbbreviatedUse].size(), 5U);
}

TEST_P(MarcIndexWindow, SectionsShowTheirOwnTabsAndAnUnsavedChangeKeepsItsSection) {
    // sstCode holds every tab; each section shows only its own tabs.
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("sstCode"));
    ASSERT_NE(tabs, nullptr);
    // Collects the indexes of the tabs the tab bar currently shows.
    const auto visibleTabs = [tabs] {
        QList<int> visible;
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (tabs->isTabVisible(tab))
                visible << tab;
        }
        return visible;
    };
    EXPECT_EQ(visibleTabs(),
              (QList<int>{Tab::CnIndex, Tab::UsIndex, Tab::CnAuthorityIndex, Tab::UsAuthorityIndex}));
    // Section 4 shows only the two full-text tabs.
    window->selectTab(4);
    EXPECT_EQ(window->currentTab(), Tab::CnFullText);
    EXPECT_EQ(visibleTabs(), (QList<int>{Tab::CnFullText, Tab::UsFullText}));

    edit(Tab::CnFullText, 0, frmMarcIndex::FullTextNameColumn, QStringLiteral("正题名"));
    // Cancel answers the question raised by leaving with an unsaved edit, so the move to section 1
    // is refused.
    messages.answerNext(MsgCancel);
    window->selectTab(1);
    EXPECT_EQ(window->currentTab(), Tab::CnFullText) << "the change is not left";
    EXPECT_EQ(visibleTabs(), (QList<int>{Tab::CnFullText, Tab::UsFullText}));
    // The section tree stays on 4 as well as the tabs.
    EXPECT_EQ(window->findChild<QTabWidget*>(QStringLiteral("sstSection"))->currentIndex(), 4);
}

// Runs every test once per engine, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, MarcIndexWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
