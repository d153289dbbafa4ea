/*
 * Checks a code table window built over a one-tab fixture table: cell editors accept no more
 * characters than the column's VARCHAR size. A save the database refuses on the duplicate key is
 * reported by the column heading and leaves the table as it was. The fixture's save hook inserts
 * each row not yet stored, and the table holds one row, A1, before every test.
 */
#include "CodeTableWindow.h"

#include "DbCalls.h"
#include "basLibCommon.h"
#include "support/WindowTest.h"

#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// One tab of (code, name) rows whose save inserts the new rows.
class FixtureCodeWindow : public CodeTableWindow {
public:
    // Delete-on-close is turned off because the fixture's unique_ptr owns the window and deletes
    // it in TearDown.
    FixtureCodeWindow() : CodeTableWindow(QStringLiteral("样例代码"), {fixtureTab()}) {
        setAttribute(Qt::WA_DeleteOnClose, false);
    }

private:
    static CodeTab fixtureTab() {
        CodeTab tab{.table = QStringLiteral("code_rows"),
                    .keyColumn = QStringLiteral("code"),
                    .caption = QStringLiteral("样例"),
                    .readSql = QStringLiteral("SELECT code, name FROM code_rows ORDER BY code"),
                    .columns = {columns::text("样例代码"), columns::text("样例名称")}};
        tab.saveLogCode.clear();
        // Only rows the grid has not stored yet are inserted. The first refused insert returns
        // false at once, so later rows are not tried.
        tab.hooks.save = [](const GridModel& grid) {
            for (int r = 0; r < grid.rowCount(); ++r) {
                if (!grid.isStored(r) &&
                    !dbExecute(QStringLiteral("INSERT INTO code_rows (code, name) VALUES (%1, %2)")
                                   .arg(LIB_SQLStr(grid.cell(r, 0)), LIB_SQLStr(grid.cell(r, 1)))))
                    return false;
            }
            return true;
        };
        return tab;
    }
};

class CodeTableBase : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The sizes 4 and 20 are the maxLength values the test expects from the editors. The
        // primary key is what makes a second A1 fail.
        execute(QStringLiteral("CREATE TABLE code_rows (code VARCHAR(4) PRIMARY KEY, name VARCHAR(20))"));
        execute(QStringLiteral("INSERT INTO code_rows VALUES ('A1', '名A1')"));
        window = std::make_unique<testsupport::Opened<FixtureCodeWindow>>();
        ASSERT_TRUE(window->opened());
    }
    void TearDown() override {
        window.reset();
        WindowTest::TearDown();
    }
    std::unique_ptr<FixtureCodeWindow> window;
};

// A cell's editor takes no more than its column stores; a save the database refuses names the
// column by its heading.
TEST_P(CodeTableBase, CellsStopAtTheColumnsWidthAndARefusalNamesTheColumnsHeading) {
    GridModel& grid = window->grid(0);
    QTableView* view = window->view(0);
    // Each pair is a column index and its VARCHAR size. An editor is built for row 0 of that
    // column and must be a line edit.
    for (const auto& [column, width] : {std::pair{0, 4}, std::pair{1, 20}}) {
        std::unique_ptr<QWidget> editor(view->itemDelegate()->createEditor(
            view->viewport(), QStyleOptionViewItem(), grid.index(0, column)));
        auto* line = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->maxLength(), width) << "column " << column;
    }

    // New appends the blank row at the end, so its index is rowCount minus one.
    window->subOperate(QStringLiteral("New"));
    const int row = grid.rowCount() - 1;
    ASSERT_TRUE(grid.setData(grid.index(row, 0), QStringLiteral("A1")));
    ASSERT_TRUE(grid.setData(grid.index(row, 1), QStringLiteral("重复")));
    // Earlier messages are dropped, so exactly one message, from Save, is counted.
    messages.clear();
    window->subOperate(QStringLiteral("Save"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("“样例代码”的值已经存在，不能重复，请换一个！"));
    // The refused insert added nothing, so the table still holds only the original row.
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM code_rows")), QStringList{QStringLiteral("名A1")});
}

INSTANTIATE_TEST_SUITE_P(Engines, CodeTableBase, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
