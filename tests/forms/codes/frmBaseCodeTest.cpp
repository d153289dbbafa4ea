/*
 * Tests the generator that proposes the next free code, and the tabbed window that edits the base
 * code tables. Each tab has its own GridModel: New adds a row, setData edits cells, and Save
 * writes the pending rows of the current tab. A successful save clears the dirty state; a failed
 * one leaves the table, the grid and the log as they were. Leaving a changed tab, Cancel and
 * Delete ask through a message box whose answers the fixture queues with answerNext. Checks
 * compare the grids with SQL reads of the tables and with entries of the shared code cache.
 */
#include "codes/frmBaseCode.h"

#include "CodeCache.h"
#include "CodeGenerator.h"
#include "LibMsg.h"
#include "basLibCommon.h"
#include "support/WindowTest.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The cases fix how a gap is chosen: the first free code above the lowest one in use. So 01, 02,
// 04 gives 03, while 02, 03 gives 04 and leaves 01 unused. With no codes, the result is 1 padded
// to the pattern's width, 001 for 000.
TEST(CodeGenerator, ProposesTheNextFreeCode) {
    struct Case {
        QStringList codes;
        const char* pattern;
        const char* expected; // nullptr: the code space is used up
    } cases[] = {
        {{}, "000", "001"},
        {{"01", "02", "04"}, "00", "03"},
        {{"01", "02", "03"}, "00", "04"},
        {{"00", "01", "99"}, "00", "02"},
        {{"00", "99"}, "00", "01"},
        {{"02", "03"}, "00", "04"},
        {{"01", "99"}, "00", "02"},
    };
    for (const auto& c : cases) {
        const auto next = nextFreeCode(c.codes, QString::fromLatin1(c.pattern));
        ASSERT_TRUE(next.has_value()) << c.codes.join(',').toStdString();
        EXPECT_EQ(*next, QString::fromLatin1(c.expected)) << c.codes.join(',').toStdString();
    }
    // Codes 0001 to 9999 take every four-digit code but 0000, which is not proposed either, so the
    // result must be empty.
    QStringList full;
    for (int i = 1; i <= 9999; ++i)
        full << QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    EXPECT_FALSE(nextFreeCode(full, QStringLiteral("0000")).has_value());
}

class BaseCodeWindow : public testsupport::OpenWindowTest<frmBaseCode> {
protected:
    // Tabs are selected through the window, so leaving a changed tab asks first, as
    // ChangedTabAsksBeforeItIsLeft shows.
    void show(int tab) { window->selectTab(tab); }
};

TEST_P(BaseCodeWindow, NewRowsGetTheirCodeAndStoreByKey) {
    // Emptying the table and reloading the tab makes the generated code predictable: the first one
    // is 001.
    execute(QStringLiteral("DELETE FROM carrier_code"));
    ASSERT_TRUE(window->reloadTab(frmBaseCode::Carrier, true));
    show(frmBaseCode::Carrier);
    GridModel& grid = window->grid(frmBaseCode::Carrier);
    window->subOperate(QStringLiteral("New"));
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("001"));
    // A new row starts with column 2 ticked, and Save stays disabled until the required name is
    // filled.
    EXPECT_TRUE(grid.isChecked(0, 2));
    EXPECT_TRUE(window->isKeyEnabled(QStringLiteral("Cancel")));
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Save"))) << "the name is still empty";
    ASSERT_TRUE(grid.setData(grid.index(0, 1), QStringLiteral(" cd-rom ")));
    EXPECT_TRUE(window->isKeyEnabled(QStringLiteral("Save")));
    const int logged = logRows("60026");
    window->subOperate(QStringLiteral("Save"));
    // The typed value is trimmed and upper-cased on save, so ' cd-rom ' is stored as CD-ROM.
    EXPECT_EQ(column(QStringLiteral("SELECT carrier_name FROM carrier_code WHERE carrier_code = '001'")),
              QStringList{QStringLiteral("CD-ROM")})
        << "values are trimmed and upper-cased";
    EXPECT_EQ(logRows("60026"), logged + 1);
    EXPECT_FALSE(window->isDirty());
    EXPECT_TRUE(grid.isCellLocked(0, 0)) << "a stored code cannot be edited any more";
}

// The save upper-cases what it stores; the grid then shows the rows as the table holds them.
TEST_P(BaseCodeWindow, GridShowsTheRowsAsStoredAfterASave) {
    show(frmBaseCode::Classification);
    GridModel& grid = window->grid(frmBaseCode::Classification);
    ASSERT_GT(grid.rowCount(), 0);
    // Row 0's remark is edited and a row is added, so the save covers an update and an insert
    // together.
    ASSERT_TRUE(grid.setData(grid.index(0, 3), QStringLiteral(" old scheme ")));
    window->subOperate(QStringLiteral("New"));
    const int added = grid.rowCount() - 1;
    ASSERT_TRUE(grid.setData(grid.index(added, 1), QStringLiteral("lcc")));
    ASSERT_TRUE(grid.setData(grid.index(added, 2), QStringLiteral("050a")));
    const QString code = grid.cell(added, 0);
    window->subOperate(QStringLiteral("Save"));
    ASSERT_FALSE(window->isDirty());
    // COALESCE turns NULL columns into empty text so they compare equal to empty grid cells; after
    // the save, the grid order must match cls_id order.
    const QStringList stored =
        column(QStringLiteral("SELECT cls_id || '|' || cls_name || '|' || COALESCE(marc_field, '') || "
                              "'|' || COALESCE(remark, '') FROM classifica_code ORDER BY cls_id"));
    QStringList shown;
    for (int r = 0; r < grid.rowCount(); ++r)
        shown << QStringList{grid.cell(r, 0), grid.cell(r, 1), grid.cell(r, 2), grid.cell(r, 3)}.join(
            QLatin1Char('|'));
    EXPECT_EQ(shown, stored);
    EXPECT_TRUE(stored.contains(code + QStringLiteral("|LCC|050A|")))
        << stored.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(stored.first().endsWith(QStringLiteral("|OLD SCHEME")));
}

TEST_P(BaseCodeWindow, NameTypedIntoANewRowIsSavedWithoutEnter) {
    execute(QStringLiteral("DELETE FROM carrier_code"));
    ASSERT_TRUE(window->reloadTab(frmBaseCode::Carrier, true));
    show(frmBaseCode::Carrier);
    // The window must be shown and exposed because QTest key clicks reach real widgets through the
    // event system.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->subOperate(QStringLiteral("New"));
    const GridModel& grid = window->grid(frmBaseCode::Carrier);
    // The name cell holds a persistent index widget, not an editor opened on demand, so the test
    // types into it directly.
    QWidget* editor = window->view(frmBaseCode::Carrier)->indexWidget(grid.index(0, 1));
    ASSERT_NE(editor, nullptr) << "the required name opens for typing";
    QTest::keyClicks(editor, QStringLiteral("rom"));
    // Typing rom, moving to the start and typing cd- checks that the cell mirrors each keystroke
    // with the cursor position kept, giving cd-rom.
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClicks(editor, QStringLiteral("cd-"));
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("cd-rom")) << "the cell follows the typing, cursor and all";
    ASSERT_TRUE(window->isKeyEnabled(QStringLiteral("Save"))) << "the typed name is seen by the toolbar";
    window->subOperate(QStringLiteral("Save"));
    EXPECT_EQ(column(QStringLiteral("SELECT carrier_name FROM carrier_code WHERE carrier_code = '001'")),
              QStringList{QStringLiteral("CD-ROM")});
    EXPECT_FALSE(window->isDirty());
    // After the save, Return in the still-open editor hands back the text already stored, which
    // must not mark the tab dirty again.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits an edit on Return from its event loop
    EXPECT_FALSE(window->isDirty()) << "the editor closing on the text it handed over is no change";
}

TEST_P(BaseCodeWindow, WindowWhoseTabCannotBeReadReportsAndCloses) {
    // Renaming the table makes the read of one tab fail when the window opens.
    execute(QStringLiteral("ALTER TABLE source_code RENAME TO source_code_gone"));
    messages.clear();
    testsupport::Opened<frmBaseCode> broken;
    // broken lives on the stack, so deletion on close is turned off; otherwise closing would
    // schedule the deletion of an object that the scope destroys itself.
    broken.setAttribute(Qt::WA_DeleteOnClose, false);
    broken.show();
    EXPECT_FALSE(broken.opened());
    EXPECT_FALSE(messages.shown().empty()) << "the failure is reported";
    // The close is expected only after pending events have run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(broken.isVisible()) << "and the window closes";
}

TEST_P(BaseCodeWindow, SourceNamesKeepTheirCase) {
    show(frmBaseCode::Source);
    GridModel& grid = window->grid(frmBaseCode::Source);
    window->subOperate(QStringLiteral("New"));
    const int row = grid.rowCount() - 1;
    // Unlike a carrier name, a source name keeps its mixed case when stored.
    grid.setData(grid.index(row, 1), QStringLiteral("Gift of Mr. Wang"));
    window->subOperate(QStringLiteral("Save"));
    EXPECT_EQ(column(QStringLiteral("SELECT source_name FROM source_code WHERE source_code = '%1'")
                         .arg(grid.cell(row, 0))),
              QStringList{QStringLiteral("Gift of Mr. Wang")});
}

TEST_P(BaseCodeWindow, DocumentTypesSaveTheirNewOrder) {
    show(frmBaseCode::DocType);
    GridModel& grid = window->grid(frmBaseCode::DocType);
    ASSERT_GE(grid.rowCount(), 2);
    const QString first = grid.cell(0, 0);
    const QString second = grid.cell(1, 0);
    window->setCurrentRow(1);
    EXPECT_TRUE(window->isKeyEnabled(QStringLiteral("Up")));
    window->subOperate(QStringLiteral("Up"));
    EXPECT_EQ(window->currentRow(), 0);
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Up"))) << "the first row cannot go up";
    // Saving writes the grid order to doc_type_sort as three-digit values, so the row moved to the
    // top gets 001.
    window->subOperate(QStringLiteral("Save"));
    const QStringList order =
        column(QStringLiteral("SELECT doc_type_code FROM doc_type_code ORDER BY doc_type_sort"));
    ASSERT_GE(order.size(), 2);
    EXPECT_EQ(order[0], second);
    EXPECT_EQ(order[1], first);
    EXPECT_EQ(
        column(
            QStringLiteral("SELECT doc_type_sort FROM doc_type_code WHERE doc_type_code = '%1'").arg(second)),
        QStringList{QStringLiteral("001")});
}

TEST_P(BaseCodeWindow, ProtectedAndUnsavedRowsDeleteWithoutTheDatabase) {
    show(frmBaseCode::DocType);
    GridModel& grid = window->grid(frmBaseCode::DocType);
    int protectedRow = -1;
    // The loop finds the row whose code is 99, the document type the window does not delete from
    // the table.
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (grid.cell(r, 0) == QLatin1String("99"))
            protectedRow = r;
    }
    ASSERT_GE(protectedRow, 0) << "the seed holds document type 99";
    window->setCurrentRow(protectedRow);
    messages.clear();
    // Deleting the protected code asks nothing and leaves its stored row.
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_TRUE(messages.shown().empty()) << "nothing is asked for 99";
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM doc_type_code WHERE doc_type_code = '99'"))
                  .value(0)
                  .toDouble(),
              1.0);

    show(frmBaseCode::Carrier);
    GridModel& carriers = window->grid(frmBaseCode::Carrier);
    const int before = carriers.rowCount();
    const int deletions = logRows("60002");
    // A new, unsaved carrier row deleted with answer 1 leaves only the grid, and no row is added
    // under 60002.
    window->subOperate(QStringLiteral("New"));
    messages.answerNext(1);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(carriers.rowCount(), before);
    EXPECT_EQ(logRows("60002"), deletions) << "an unsaved row leaves no log row";
}

TEST_P(BaseCodeWindow, DeleteAsksThenRemovesTheStoredRow) {
    show(frmBaseCode::Language);
    GridModel& grid = window->grid(frmBaseCode::Language);
    ASSERT_GT(grid.rowCount(), 0);
    const QString code = grid.cell(0, 0);
    window->setCurrentRow(0);
    const int deletions = logRows("60002");
    // Answer 2 to the QCM003 question keeps the row; answer 1 then deletes it from the table and
    // adds one log row.
    messages.answerNext(2);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(messages.shown().back().text, LIB_GetMsgText(QStringLiteral("QCM003")));
    EXPECT_EQ(grid.cell(0, 0), code) << "Cancel keeps the row";
    messages.answerNext(1);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_TRUE(column(QStringLiteral("SELECT lang_code FROM language_code WHERE lang_code = '%1'").arg(code))
                    .isEmpty());
    EXPECT_EQ(logRows("60002"), deletions + 1);
}

TEST_P(BaseCodeWindow, ChangedTabAsksBeforeItIsLeft) {
    show(frmBaseCode::Country);
    GridModel& grid = window->grid(frmBaseCode::Country);
    window->subOperate(QStringLiteral("New"));
    // The country tab needs a typed code, so a name alone leaves Save disabled even though the row
    // counts as a change.
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Save"))) << "a typed code is required";
    grid.setData(grid.index(grid.rowCount() - 1, 1), QStringLiteral("测试国"));
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Save")));
    const int rows = grid.rowCount();

    // Answer 2 to the leave question keeps both the tab and the pending row.
    messages.answerNext(2);
    show(frmBaseCode::Language);
    EXPECT_EQ(window->currentTab(), frmBaseCode::Country) << "refusing WCM003 keeps the tab";
    EXPECT_EQ(grid.rowCount(), rows) << "and its edits";

    messages.answerNext(2);
    // Cancel asks too: answer 2 keeps the edits, while answer 1 drops the new row and clears the
    // dirty state.
    window->subOperate(QStringLiteral("Cancel"));
    EXPECT_EQ(grid.rowCount(), rows) << "refusing WCM001 keeps the edits";
    messages.answerNext(1);
    window->subOperate(QStringLiteral("Cancel"));
    EXPECT_EQ(grid.rowCount(), rows - 1);
    EXPECT_FALSE(window->isDirty());

    // Answer 1 to the leave question changes the tab and drops the pending new row.
    window->subOperate(QStringLiteral("New"));
    messages.answerNext(1);
    show(frmBaseCode::Language);
    EXPECT_EQ(window->currentTab(), frmBaseCode::Language);
    EXPECT_EQ(grid.rowCount(), rows - 1) << "leaving drops the edits";
    EXPECT_FALSE(window->isDirty());
}

TEST_P(BaseCodeWindow, SavingClassificationsRefreshesTheCache) {
    show(frmBaseCode::Classification);
    GridModel& grid = window->grid(frmBaseCode::Classification);
    window->subOperate(QStringLiteral("New"));
    const int row = grid.rowCount() - 1;
    const QString code = grid.cell(row, 0);
    grid.setData(grid.index(row, 1), QStringLiteral("测试分类法"));
    // LIB_GetClsName returns an empty string for the new code before the save and its name right
    // after, without the cache being reloaded by hand.
    EXPECT_EQ(LIB_GetClsName(code), QString());
    window->subOperate(QStringLiteral("Save"));
    EXPECT_EQ(LIB_GetClsName(code), QStringLiteral("测试分类法"));
}

// Every tab whose table other windows read from the cache re-reads its entry after a save and a delete.
TEST_P(BaseCodeWindow, SavesAndDeletesReachTheCacheOfEveryCachedTable) {
    // Carrier and ClsGroup codes are generated; the other codes are typed in before the name.
    const struct Case {
        int tab;
        int entry;
        const char* typedCode; // nullptr: the code is generated
    } cases[] = {
        {frmBaseCode::DocType, cache::DocType, "77"},      {frmBaseCode::Carrier, cache::Carrier, nullptr},
        {frmBaseCode::Country, cache::Country, "XQ"},      {frmBaseCode::Language, cache::Language, "XQZ"},
        {frmBaseCode::ClsGroup, cache::ClsGroup, nullptr},
    };
    // Cache records run from index 2 to recordCount() + 2, and the stored codes are compared after
    // trimming.
    const auto cached = [](int entry, const QString& code) {
        const SelectResult& rows = gCodeCache[static_cast<std::size_t>(entry)];
        for (qsizetype r = 2; r < rows.recordCount() + 2; ++r) {
            if (rows.text(r, 0).trimmed() == code)
                return true;
        }
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tab " + std::to_string(c.tab));
        show(c.tab);
        GridModel& grid = window->grid(c.tab);
        window->subOperate(QStringLiteral("New"));
        const int row = grid.rowCount() - 1;
        if (c.typedCode) {
            ASSERT_TRUE(grid.setData(grid.index(row, 0), QString::fromLatin1(c.typedCode)));
        }
        const QString code = grid.cell(row, 0);
        ASSERT_TRUE(grid.setData(grid.index(row, 1), QStringLiteral("缓存测试")));
        EXPECT_FALSE(cached(c.entry, code));
        window->subOperate(QStringLiteral("Save"));
        EXPECT_FALSE(window->isDirty());
        EXPECT_TRUE(cached(c.entry, code)) << "a saved code is known at once";
        // Tabs where Delete is disabled skip the delete check.
        if (!window->isKeyEnabled(QStringLiteral("Delete")))
            continue;
        window->setCurrentRow(row);
        messages.answerNext(MsgOk);
        window->subOperate(QStringLiteral("Delete"));
        EXPECT_FALSE(cached(c.entry, code)) << "a deleted code is gone at once";
    }
}

TEST_P(BaseCodeWindow, TypedCodesAreRequiredBeforeASave) {
    const struct Case {
        int tab;
        const char* code;
    } cases[] = {{frmBaseCode::DocType, "77"}, {frmBaseCode::Country, "QQ"}, {frmBaseCode::Language, "QQZ"}};
    for (const auto& [tab, code] : cases) {
        SCOPED_TRACE("tab " + std::to_string(tab));
        show(tab);
        GridModel& grid = window->grid(tab);
        window->subOperate(QStringLiteral("New"));
        const int row = grid.rowCount() - 1;
        ASSERT_TRUE(grid.setData(grid.index(row, 1), QStringLiteral("无代码")));
        EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Save"))) << "the code is still empty";
        messages.clear();
        // Save is called while its key is disabled; it must not reach the database or show any
        // message, and the grid stays dirty.
        window->subOperate(QStringLiteral("Save"));
        EXPECT_TRUE(messages.shown().empty()) << "nothing reaches the database";
        EXPECT_TRUE(window->isDirty());
        ASSERT_TRUE(grid.setData(grid.index(row, 0), QString::fromLatin1(code)));
        EXPECT_TRUE(window->isKeyEnabled(QStringLiteral("Save")));
        messages.answerNext(MsgOk);
        // The row is cancelled with a queued answer, so the next tab change does not ask.
        window->subOperate(QStringLiteral("Cancel"));
    }
}

TEST_P(BaseCodeWindow, FailedSaveLeavesTableAndGridAsTheyWere) {
    // A trigger stands in for a procedure that refuses one row.
    refuseValue(QStringLiteral("carrier_code"), QStringLiteral("carrier_name"), QStringLiteral("BAD"));
    show(frmBaseCode::Carrier);
    GridModel& grid = window->grid(frmBaseCode::Carrier);
    const QStringList before =
        column(QStringLiteral("SELECT carrier_code || carrier_name FROM carrier_code ORDER BY 1"));
    ASSERT_GT(grid.rowCount(), 0);
    // Row 0 is renamed and a row is added before the failing save, so the check proves the rename
    // is not stored either. The typed bad becomes BAD when upper-cased for the save, and is
    // refused.
    grid.setData(grid.index(0, 1), QStringLiteral("改名"));
    window->subOperate(QStringLiteral("New"));
    grid.setData(grid.index(grid.rowCount() - 1, 1), QStringLiteral("bad"));
    messages.clear();
    const int logged = logRows("60026");
    window->subOperate(QStringLiteral("Save"));
    EXPECT_FALSE(messages.shown().empty()) << "the failure is reported";
    EXPECT_EQ(column(QStringLiteral("SELECT carrier_code || carrier_name FROM carrier_code ORDER BY 1")),
              before);
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("改名")) << "the grid keeps the operator's edits";
    EXPECT_EQ(grid.cell(grid.rowCount() - 1, 1), QStringLiteral("bad"));
    EXPECT_TRUE(window->isDirty());
    EXPECT_EQ(logRows("60026"), logged);
}

TEST_P(BaseCodeWindow, NewRowsWithATakenCodeAreRefusedAndOverwriteNothing) {
    // Each case adds one new row (after an optional second one) whose code is already in use.
    const struct Case {
        int tab;
        const char* code;
        const char* stored; // the stored row as "code/name", unchanged afterwards
        const char* query;
        bool twiceInGrid; // the code is taken by another new row, not by a stored one
    } cases[] = {
        {frmBaseCode::DocType, "01", "01/中文图书/M",
         "SELECT doc_type_code || '/' || doc_type_name || '/' || doc_type_prop FROM doc_type_code WHERE "
         "doc_type_code = '01'",
         false},
        {frmBaseCode::Carrier, "001", nullptr, "SELECT carrier_code || '/' || carrier_name FROM carrier_code",
         false},
        {frmBaseCode::Country, "XX", nullptr,
         "SELECT country_code FROM country_code WHERE country_code = 'XX'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("tab ") + std::to_string(c.tab) + " code " + c.code);
        show(c.tab);
        GridModel& grid = window->grid(c.tab);
        const QString code = QString::fromUtf8(c.code);
        const QStringList before = column(QString::fromUtf8(c.query));
        if (c.stored) {
            ASSERT_EQ(before, QStringList{QString::fromUtf8(c.stored)});
        }
        const int stored = grid.rowCount();
        // With twiceInGrid, two rows are added, so the refused row is the last one, at stored + 1.
        const int copies = c.twiceInGrid ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            window->subOperate(QStringLiteral("New"));
            const int row = grid.rowCount() - 1;
            ASSERT_TRUE(grid.setData(grid.index(row, 0), code));
            ASSERT_TRUE(grid.setData(grid.index(row, 1), QStringLiteral("覆盖")));
        }
        messages.clear();
        const int logged = logRows("60026");
        window->subOperate(QStringLiteral("Save"));
        ASSERT_FALSE(messages.shown().empty());
        // ECM010 reports the clash, and the current row moves to the last row added.
        EXPECT_EQ(messages.shown().back().text, LIB_GetMsgText(QStringLiteral("ECM010")));
        EXPECT_EQ(column(QString::fromUtf8(c.query)), before) << "nothing is overwritten";
        EXPECT_EQ(logRows("60026"), logged);
        EXPECT_TRUE(window->isDirty()) << "the grid keeps the operator's rows";
        EXPECT_EQ(window->currentRow(), stored + copies - 1) << "the refused row is shown";
        messages.answerNext(MsgOk);
        window->subOperate(QStringLiteral("Cancel"));
    }
}

TEST_P(BaseCodeWindow, CellsTakeOnlyValuesOfTheirKind) {
    // Each case gives one value the cell refuses and one it takes, in a fresh new row that is
    // cancelled afterwards.
    const struct Case {
        int tab;
        int column;
        const char* refused;
        const char* accepted;
    } cases[] = {
        {frmBaseCode::DocType, 0, "中文", "12"},  {frmBaseCode::DocType, 3, "X", "S"},
        {frmBaseCode::Carrier, 0, "中文", "009"}, {frmBaseCode::Money, 0, "12345", "0099"},
        {frmBaseCode::Money, 2, "abc", "6.85"},   {frmBaseCode::Country, 0, "中国", "CN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("tab ") + std::to_string(c.tab) + " column " + std::to_string(c.column));
        show(c.tab);
        GridModel& grid = window->grid(c.tab);
        window->subOperate(QStringLiteral("New"));
        const QModelIndex cell = grid.index(grid.rowCount() - 1, c.column);
        EXPECT_FALSE(grid.setData(cell, QString::fromUtf8(c.refused)));
        EXPECT_TRUE(grid.setData(cell, QString::fromUtf8(c.accepted)));
        messages.answerNext(MsgOk);
        window->subOperate(QStringLiteral("Cancel"));
    }
}

TEST_P(BaseCodeWindow, CommandsThatDoNothingSayWhy) {
    // statusNote carries the reason a command did nothing, and the spy records each emission.
    QSignalSpy notes(window.get(), &ChildWindow::statusNote);
    show(frmBaseCode::DocType);
    GridModel& grid = window->grid(frmBaseCode::DocType);
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (grid.cell(r, 0) == QLatin1String("99"))
            window->setCurrentRow(r);
    }
    window->subOperate(QStringLiteral("Delete"));
    ASSERT_EQ(notes.count(), 1) << "a protected code says why it stays";
    EXPECT_TRUE(notes.takeFirst().at(0).toString().contains(QStringLiteral("99")));

    // With no current index, Delete and Up each emit one note, making two after the first note was
    // taken, and no message box is shown.
    window->view(frmBaseCode::DocType)->setCurrentIndex({});
    window->subOperate(QStringLiteral("Delete"));
    window->subOperate(QStringLiteral("Up"));
    EXPECT_EQ(notes.count(), 2) << "a command without a row says so";
    EXPECT_TRUE(messages.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, BaseCodeWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
