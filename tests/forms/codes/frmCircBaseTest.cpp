/*
 * Tests the circulation base-code window's tabs against every engine from testEngines: violation
 * codes, circulation types and their class ranges, limit types, reader credits, departments and
 * lending grades. Each test drives the window with subOperate commands (New, Delete, Save, Cancel)
 * and edits GridModel cells. It queues answers for the message boxes and then checks the grid and
 * the tables by SQL. logRows("60026") counts log rows, so a test can tell which operations write a
 * log entry. The failure tests make the database refuse a value, then check that the table, the
 * grid and the dirty flag are left as they were.
 */
#include "codes/frmCircBase.h"

#include "CodeCache.h"
#include "LibMsg.h"
#include "basLibCommon.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Labels shown in the credit-type column. A new credit row starts as Added. A row saved as
// Deducted stores credit_type '0' and a negated credit_num.
const QString Added = QStringLiteral("增加积分");
const QString Deducted = QStringLiteral("扣除积分");

class CircBaseWindow : public testsupport::OpenWindowTest<frmCircBase> {
protected:
    // Selects the tab before returning its grid, so commands sent to the window after this call
    // act on that same grid.
    GridModel& show(int tab) {
        window->selectTab(tab);
        return window->grid(tab);
    }
    // Linear scan of column 0 only. It returns -1 when no row holds the code, so callers either
    // assert >= 0 or use < 0 to prove a row is gone.
    int rowOf(int tab, const QString& code) {
        const GridModel& grid = window->grid(tab);
        for (int r = 0; r < grid.rowCount(); ++r) {
            if (grid.cell(r, 0) == code)
                return r;
        }
        return -1;
    }
    // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on after
    // a refused edit. The message names the refused cell.
    void edit(GridModel& grid, int row, int column, const QString& value) {
        ASSERT_TRUE(grid.setData(grid.index(row, column), value)) << "cell " << row << "," << column;
    }
};

// Every case is a protected row. Delete must not prompt, must not drop the grid row, must not
// remove the table row and must write no log row.
TEST_P(CircBaseWindow, ProtectedCodesAreNeitherDeletedNorAsked) {
    // The seed holds the reserved codes and credits outside 8.
    const struct Case {
        int tab;
        const char* code;
        const char* table;
        const char* key;
    } cases[] = {
        {frmCircBase::Violation, "96", "violate_code", "volt_code"},
        {frmCircBase::Violation, "98", "violate_code", "volt_code"},
        {frmCircBase::Violation, "99", "violate_code", "volt_code"},
        {frmCircBase::CircType, "00", "circ_type_code", "circ_type_code"},
        {frmCircBase::CircType, "99", "circ_type_code", "circ_type_code"},
        {frmCircBase::LimitType, "98", "limit_type", "limit_type_code"},
        {frmCircBase::LimitType, "99", "limit_type", "limit_type_code"},
        {frmCircBase::ReaderCredit, "01", "reader_credit_type", "credit_code"},
    };
    // Log count taken before any delete; none of the refused deletes may add to it.
    const int logged = logRows("60026");
    for (const Case& c : cases) {
        const QString code = QLatin1String(c.code);
        SCOPED_TRACE(std::string(c.table) + " " + c.code);
        GridModel& grid = show(c.tab);
        const int row = rowOf(c.tab, code);
        ASSERT_GE(row, 0);
        // Messages are cleared after moving the current row, so shown() holds only what this
        // Delete raises.
        window->setCurrentRow(row);
        messages.clear();
        window->subOperate(QStringLiteral("Delete"));
        EXPECT_TRUE(messages.shown().empty()) << "nothing is asked";
        EXPECT_EQ(grid.cell(row, 0), code);
        // number returns a double, so the single remaining row with that key compares as 1.0.
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = '%3'")
                             .arg(QLatin1String(c.table), QLatin1String(c.key), code)),
                  1.0);
    }
    EXPECT_EQ(logRows("60026"), logged);
    // Credit 01 can't be edited in place either. The loop walks CreditCode to CreditFlag and
    // relies on those column enumerators being contiguous.
    const GridModel& credits = window->grid(frmCircBase::ReaderCredit);
    const int fixed = rowOf(frmCircBase::ReaderCredit, QStringLiteral("01"));
    for (int c = frmCircBase::CreditCode; c <= frmCircBase::CreditFlag; ++c)
        EXPECT_TRUE(credits.isCellLocked(fixed, c)) << "a credit outside 8 is locked, column " << c;
}

TEST_P(CircBaseWindow, ViolationPenaltiesAreChosenByNameAndNormalisedOnSave) {
    // Kind 1 carries whole days, rounded; kind 2 an amount as entered; none carries nothing.
    const struct Case {
        const char* kind; // nullptr: left as a new row has it
        const char* value;
        const char* storedKind;
        double storedValue;
    } cases[] = {
        {"天数", "2.7", "1", 3}, {"天数", "4.4", "1", 4}, {"金额", "2.5", "2", 2.5},
        {"无", "8", "0", 0},     {nullptr, "6", "0", 0},
    };
    // Traced cases: days with 2.7 stores kind '1' and value 3, and 4.4 stores 4. Amount 2.5 is
    // stored as 2.5. The none kind drops its 8 and stores 0. A row whose kind is never set drops 6
    // the same way.
    GridModel& grid = show(frmCircBase::Violation);
    QStringList codes;
    for (const Case& c : cases) {
        // Each New appends a row at the end with its code already in column 0. That code is kept
        // for the queries after the save and also forms the row's name.
        window->subOperate(QStringLiteral("New"));
        const int row = grid.rowCount() - 1;
        codes << grid.cell(row, 0);
        edit(grid, row, 1, QStringLiteral("违章") + codes.back());
        if (c.kind != nullptr)
            edit(grid, row, 2, QString::fromUtf8(c.kind));
        edit(grid, row, 3, QLatin1String(c.value));
    }
    // The kind column takes only kind names. Stored codes '1' and '2' are refused, and so is
    // arbitrary text, even on the existing row 0.
    for (const char* code : {"1", "2", "x"})
        EXPECT_FALSE(grid.setData(grid.index(0, 2), QLatin1String(code))) << "a code is not a kind: " << code;
    // One Save stores all five new rows at once.
    window->subOperate(QStringLiteral("Save"));
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string("kind '") + (c.kind ? c.kind : "") + "' value " + c.value);
        const QString where = QStringLiteral(" FROM violate_code WHERE volt_code = '%1'").arg(codes[i]);
        EXPECT_EQ(column(QStringLiteral("SELECT df_type") + where), QStringList{QLatin1String(c.storedKind)});
        EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT df_value") + where), c.storedValue);
    }
    // After saving, the grid shows the stored values: the first row's 2.7 now reads 3, with the
    // days kind name.
    const int first = rowOf(frmCircBase::Violation, codes[0]);
    EXPECT_EQ(grid.cell(first, 3).toDouble(), 3.0) << "the grid shows what was stored";
    EXPECT_EQ(grid.cell(first, 2), QStringLiteral("天数"));
    EXPECT_FALSE(window->isDirty());
}

// Writes each df_type straight into the table and reloads the tab. An unknown stored kind such as
// '9' shows as the none name, the same as '0'.
TEST_P(CircBaseWindow, StoredPenaltyKindsShowAsTheirNames) {
    const struct Case {
        const char* stored;
        const char* shown;
    } cases[] = {{"0", "无"}, {"1", "天数"}, {"2", "金额"}, {"9", "无"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        execute(QStringLiteral("UPDATE violate_code SET df_type = '%1' WHERE volt_code = '96'")
                    .arg(QLatin1String(c.stored)));
        // The second argument makes reloadTab reread the table, so the direct UPDATE becomes
        // visible.
        ASSERT_TRUE(window->reloadTab(frmCircBase::Violation, true));
        const GridModel& grid = show(frmCircBase::Violation);
        EXPECT_EQ(grid.cell(rowOf(frmCircBase::Violation, QStringLiteral("96")), 2),
                  QString::fromUtf8(c.shown));
    }
}

// Saving or deleting a circulation type must update both the name cache that LIB_GetCircTypeName
// reads and the type list of the range tab.
TEST_P(CircBaseWindow, CirculationTypeChangesRefreshTheCacheOfTypesInUse) {
    GridModel& grid = show(frmCircBase::CircType);
    window->subOperate(QStringLiteral("New"));
    const int row = grid.rowCount() - 1;
    const QString code = grid.cell(row, 0);
    edit(grid, row, 1, QStringLiteral("期刊合订本"));
    // Before the save the new code is not in the cache, so the lookup yields an empty string.
    EXPECT_EQ(LIB_GetCircTypeName(code), QString());
    const int logged = logRows("60026");
    window->subOperate(QStringLiteral("Save"));
    EXPECT_EQ(LIB_GetCircTypeName(code), QStringLiteral("期刊合订本"));
    EXPECT_GE(rowOf(frmCircBase::CircTypeRange, code), 0) << "the ranges list the new type";

    // Deleting stored type 05 asks for confirmation; the queued MsgOk accepts it.
    window->setCurrentRow(rowOf(frmCircBase::CircType, QStringLiteral("05")));
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(LIB_GetCircTypeName(QStringLiteral("05")), QString());
    EXPECT_LT(rowOf(frmCircBase::CircTypeRange, QStringLiteral("05")), 0);
    // Two log rows: one for the save above and one for this delete.
    EXPECT_EQ(logRows("60026"), logged + 2) << "a delete is logged like a save";
}

TEST_P(CircBaseWindow, NewCreditsAreStoredSignedAndShownWithoutSign) {
    GridModel& grid = show(frmCircBase::ReaderCredit);
    window->subOperate(QStringLiteral("New"));
    const int row = grid.rowCount() - 1;
    // Defaults of a new credit row: the added type and a checked flag.
    EXPECT_EQ(grid.cell(row, frmCircBase::CreditType), Added);
    EXPECT_TRUE(grid.isChecked(row, frmCircBase::CreditFlag));
    edit(grid, row, frmCircBase::CreditCode, QStringLiteral("12"));
    edit(grid, row, frmCircBase::CreditName, QStringLiteral("损坏座椅"));
    edit(grid, row, frmCircBase::CreditType, Deducted);
    edit(grid, row, frmCircBase::CreditNum, QStringLiteral("5"));
    // Save stays disabled while the code is 12. A code outside 8 is locked once stored, as the
    // first test shows for 01.
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Save")))
        << "a code outside 8 could never be changed again";
    // Code 86 re-enables Save.
    edit(grid, row, frmCircBase::CreditCode, QStringLiteral("86"));
    EXPECT_TRUE(window->isKeyEnabled(QStringLiteral("Save")));
    window->subOperate(QStringLiteral("Save"));
    const QString where = QStringLiteral(" FROM reader_credit_type WHERE credit_code = '86'");
    // Deducted 5 is stored as -5, with credit_type '0'.
    EXPECT_EQ(number(QStringLiteral("SELECT credit_num") + where), -5.0);
    EXPECT_EQ(column(QStringLiteral("SELECT credit_type") + where), QStringList{QStringLiteral("0")});

    // After a reload the grid shows the magnitude 5 and the Deducted label, both derived from the
    // stored sign and type.
    ASSERT_TRUE(window->reloadTab(frmCircBase::ReaderCredit, true));
    const int stored = rowOf(frmCircBase::ReaderCredit, QStringLiteral("86"));
    ASSERT_GE(stored, 0);
    EXPECT_EQ(grid.cell(stored, frmCircBase::CreditNum), QStringLiteral("5"));
    EXPECT_EQ(grid.cell(stored, frmCircBase::CreditType), Deducted);

    // A second save of the same row must update it. A second insert would hit the existing key and
    // raise a message.
    edit(grid, stored, frmCircBase::CreditName, QStringLiteral("损坏桌椅"));
    messages.clear();
    window->subOperate(QStringLiteral("Save"));
    EXPECT_TRUE(messages.shown().empty()) << "a saved row is updated, not inserted again";
    EXPECT_EQ(column(QStringLiteral("SELECT credit_name") + where), QStringList{QStringLiteral("损坏桌椅")});
}

TEST_P(CircBaseWindow, ReadCreditsAreUpdatedWithoutTheirType) {
    GridModel& grid = show(frmCircBase::ReaderCredit);
    const int deducted = rowOf(frmCircBase::ReaderCredit, QStringLiteral("85"));
    const int added = rowOf(frmCircBase::ReaderCredit, QStringLiteral("82"));
    ASSERT_GE(deducted, 0);
    ASSERT_GE(added, 0);
    // Stored -5 on credit 85 shows as 5.
    EXPECT_EQ(grid.cell(deducted, frmCircBase::CreditNum), QStringLiteral("5"));
    // The type cell of a stored row refuses changes, so a save never has a new type to write.
    EXPECT_FALSE(grid.setData(grid.index(added, frmCircBase::CreditType), Deducted))
        << "the save never rewrites a stored type";
    edit(grid, deducted, frmCircBase::CreditNum, QStringLiteral("7"));
    edit(grid, added, frmCircBase::CreditName, QStringLiteral("图书馆志愿者"));
    // The flag is a check box, so it is cleared through CheckStateRole, not through a text value.
    ASSERT_TRUE(grid.setData(grid.index(added, frmCircBase::CreditFlag), Qt::Unchecked, Qt::CheckStateRole));
    window->subOperate(QStringLiteral("Save"));
    // The sign follows the stored type: 7 typed on a deducted row is stored as -7.
    EXPECT_EQ(number(QStringLiteral("SELECT credit_num FROM reader_credit_type WHERE credit_code = '85'")),
              -7.0);
    // Name and flag change, and credit_type stays '1'.
    EXPECT_EQ(column(QStringLiteral("SELECT credit_name || '/' || credit_type || '/' || credit_flag FROM "
                                    "reader_credit_type WHERE credit_code = '82'")),
              QStringList{QStringLiteral("图书馆志愿者/1/0")});
    // credit_num of 82 is untouched because only its name and flag were edited.
    EXPECT_EQ(number(QStringLiteral("SELECT credit_num FROM reader_credit_type WHERE credit_code = '82'")),
              20.0);
}

TEST_P(CircBaseWindow, CreditDeletesAskAndLogOnlyStoredRows) {
    GridModel& grid = show(frmCircBase::ReaderCredit);
    const int rows = grid.rowCount();
    const int logged = logRows("60026");
    // An unsaved new row is deleted after a confirmation. The grid returns to its old count and
    // nothing is logged.
    window->subOperate(QStringLiteral("New"));
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(grid.rowCount(), rows) << "an unsaved row can always be dropped";
    EXPECT_EQ(logRows("60026"), logged);

    window->setCurrentRow(rowOf(frmCircBase::ReaderCredit, QStringLiteral("85")));
    messages.clear();
    // Cancel first. Exactly one message must appear. Its text starts with the QCM003 text plus a
    // newline and names the code after a full-width colon. The row must survive.
    messages.answerNext(MsgCancel);
    window->subOperate(QStringLiteral("Delete"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(
        messages.shown().back().text.startsWith(LIB_ShownText(QStringLiteral("QCM003")) + QLatin1Char('\n')))
        << messages.shown().back().text.toStdString();
    EXPECT_TRUE(messages.shown().back().text.contains(QStringLiteral("：85"))) << "the row's code is named";
    EXPECT_GE(rowOf(frmCircBase::ReaderCredit, QStringLiteral("85")), 0);
    // A second Delete with OK removes the row from the grid and the table and writes one log row.
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_LT(rowOf(frmCircBase::ReaderCredit, QStringLiteral("85")), 0);
    EXPECT_TRUE(column(QStringLiteral("SELECT credit_code FROM reader_credit_type WHERE credit_code = '85'"))
                    .isEmpty());
    EXPECT_EQ(logRows("60026"), logged + 1);
}

TEST_P(CircBaseWindow, SavingOneSchemesRangesLeavesTheOtherSchemes) {
    GridModel& grid = show(frmCircBase::CircTypeRange);
    auto* schemes = window->findChild<QComboBox*>(QStringLiteral("cboClsId"));
    ASSERT_NE(schemes, nullptr);
    // The combo lists only the four schemes in use.
    EXPECT_EQ(schemes->count(), 4) << "only the schemes in use";
    // Finds scheme 02 by the leading code of its entry text.
    const int kt = schemes->findText(QStringLiteral("02"), Qt::MatchStartsWith);
    ASSERT_GE(kt, 0);
    // Inserts, after the window opened, a type with code_use_flag '0' and a range for it under
    // scheme 02. The grid then shows 7 rows without type 77.
    execute(QStringLiteral("INSERT INTO circ_type_code (circ_type_code, circ_type_name, code_use_flag) "
                           "VALUES ('77', '停用类型', '0')"));
    execute(QStringLiteral(
        "INSERT INTO circ_type_sort (cls_id, circ_type_code, class) VALUES ('02', '77', '90')"));
    // Changing the combo index loads scheme 02's ranges into the grid.
    schemes->setCurrentIndex(kt);
    ASSERT_EQ(grid.rowCount(), 7) << "one row per circulation type in use";
    EXPECT_EQ(grid.cell(rowOf(frmCircBase::CircTypeRange, QStringLiteral("02")), 2),
              QStringLiteral("42.5-42.9"));
    EXPECT_EQ(grid.cell(rowOf(frmCircBase::CircTypeRange, QStringLiteral("04")), 1),
              QStringLiteral("外文图书"));

    // Snapshot of every other scheme's ranges, which the save must not touch.
    const QString others = QStringLiteral("SELECT cls_id || ':' || circ_type_code || ':' || class FROM "
                                          "circ_type_sort WHERE cls_id <> '02' ORDER BY 1");
    const QStringList before = column(others);
    edit(grid, rowOf(frmCircBase::CircTypeRange, QStringLiteral("04")), 2, QStringLiteral("10-20"));
    // Clearing type 01's range means the save stores no row for it.
    edit(grid, rowOf(frmCircBase::CircTypeRange, QStringLiteral("01")), 2, QString());

    // Switching schemes with unsaved edits asks WCM003. The queued Cancel must keep index, edits
    // and dirty flag.
    messages.answerNext(MsgCancel);
    schemes->setCurrentIndex(0);
    EXPECT_EQ(schemes->currentIndex(), kt) << "refusing WCM003 keeps the scheme and its edits";
    EXPECT_TRUE(window->isDirty());

    const int logged = logRows("60026");
    // The save rewrites scheme 02 from the grid: 01 disappears, 04 becomes 10-20, 02 and 03 stay,
    // and hidden type 77 keeps 90. It writes one log row.
    window->subOperate(QStringLiteral("Save"));
    EXPECT_EQ(
        column(QStringLiteral("SELECT circ_type_code || ':' || class FROM circ_type_sort WHERE cls_id = "
                              "'02' ORDER BY circ_type_code")),
        (QStringList{QStringLiteral("02:42.5-42.9"), QStringLiteral("03:41"), QStringLiteral("04:10-20"),
                     QStringLiteral("77:90")}))
        << "a type without ranges gets no row; a type not in use keeps its ranges";
    EXPECT_EQ(column(others), before);
    EXPECT_EQ(logRows("60026"), logged + 1);
}

TEST_P(CircBaseWindow, FailedRangeSaveLeavesTableAndGridAsTheyWere) {
    // The table is made to refuse class 'BAD'. The 03 row's "bad" range makes the save fail after
    // its earlier statements have run.
    refuseValue(QStringLiteral("circ_type_sort"), QStringLiteral("class"), QStringLiteral("BAD"));
    GridModel& grid = show(frmCircBase::CircTypeRange);
    const QString all = QStringLiteral(
        "SELECT cls_id || ':' || circ_type_code || ':' || class FROM circ_type_sort ORDER BY 1");
    const QStringList before = column(all);
    // Scheme 01 is the one selected when the window opens.
    ASSERT_EQ(window->findChild<QComboBox*>(QStringLiteral("cboClsId"))->currentText().left(2),
              QStringLiteral("01"));
    edit(grid, rowOf(frmCircBase::CircTypeRange, QStringLiteral("01")), 2, QStringLiteral("TP3"));
    edit(grid, rowOf(frmCircBase::CircTypeRange, QStringLiteral("03")), 2, QStringLiteral("bad"));
    const int logged = logRows("60026");
    messages.clear();
    window->subOperate(QStringLiteral("Save"));
    EXPECT_FALSE(messages.shown().empty()) << "the failure is reported";
    // The failed save is reported and leaves the table unchanged. The grid keeps both edits, the
    // window stays dirty and nothing is logged.
    EXPECT_EQ(column(all), before) << "the delete and the first inserts are rolled back";
    EXPECT_EQ(grid.cell(rowOf(frmCircBase::CircTypeRange, QStringLiteral("01")), 2), QStringLiteral("TP3"));
    EXPECT_EQ(grid.cell(rowOf(frmCircBase::CircTypeRange, QStringLiteral("03")), 2), QStringLiteral("bad"));
    EXPECT_TRUE(window->isDirty());
    EXPECT_EQ(logRows("60026"), logged);
}

TEST_P(CircBaseWindow, FailedCreditSaveLeavesTableAndGridAsTheyWere) {
    GridModel& grid = show(frmCircBase::ReaderCredit);
    const QString all = QStringLiteral("SELECT credit_code || ':' || credit_name || ':' || credit_num FROM "
                                       "reader_credit_type ORDER BY 1");
    const QStringList before = column(all);
    // Renaming 82 is an update that runs before the new row's insert. Code 81 is already stored,
    // so that insert is refused.
    edit(grid, rowOf(frmCircBase::ReaderCredit, QStringLiteral("82")), frmCircBase::CreditName,
         QStringLiteral("改名"));
    window->subOperate(QStringLiteral("New"));
    const int row = grid.rowCount() - 1;
    edit(grid, row, frmCircBase::CreditCode, QStringLiteral("81"));
    edit(grid, row, frmCircBase::CreditName, QStringLiteral("重复的代码"));
    edit(grid, row, frmCircBase::CreditNum, QStringLiteral("3"));
    messages.clear();
    window->subOperate(QStringLiteral("Save"));
    EXPECT_FALSE(messages.shown().empty()) << "the duplicate code is refused and reported";
    EXPECT_EQ(column(all), before) << "the updates before the refused insert are rolled back";
    EXPECT_EQ(grid.cell(rowOf(frmCircBase::ReaderCredit, QStringLiteral("82")), frmCircBase::CreditName),
              QStringLiteral("改名"));
    // The refused new row stays in the grid so it can be corrected.
    EXPECT_EQ(grid.rowCount(), row + 1);
    EXPECT_TRUE(window->isDirty());
}

TEST_P(CircBaseWindow, TypingAfterNewLandsInTheNewRowsCode) {
    // The window opens from the navigation tree, which keeps the focus; a line edit stands in for it.
    QWidget mainWindow;
    // A host widget with a line edit standing in for the navigation tree. The window is reparented
    // into it, and the focus starts on the line edit.
    auto* layout = new QVBoxLayout(&mainWindow);
    auto* tree = new QLineEdit(&mainWindow);
    layout->addWidget(tree);
    layout->addWidget(window.get());
    mainWindow.show();
    QApplication::setActiveWindow(&mainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    tree->setFocus();

    // Department typing goes to column 0, the code; lending-grade typing goes to column 1.
    const struct Case {
        int tab;
        int column; // where the typing goes
        const char* typed;
    } cases[] = {{frmCircBase::Department, 0, "D7"}, {frmCircBase::LendGrade, 1, "Grade"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        GridModel& grid = show(c.tab);
        window->subOperate(QStringLiteral("New"));
        // After New, the focus must sit in the new row's editor, so the keys are sent to whatever
        // widget now has focus.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, QString::fromLatin1(c.typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits an edit on Return from its event loop
        EXPECT_EQ(grid.cell(grid.rowCount() - 1, c.column), QString::fromLatin1(c.typed));
        EXPECT_TRUE(tree->text().isEmpty()) << "nothing went to the tree";
        // Cancel drops the new row after the queued OK, so the next case starts clean.
        messages.answerNext(MsgOk);
        window->subOperate(QStringLiteral("Cancel"));
    }
    // Detaches the window before mainWindow is destroyed at the end of scope. Otherwise QWidget
    // would delete its child and the fixture's owning pointer would delete it again.
    layout->removeWidget(window.get());
    window->setParent(nullptr);
}

TEST_P(CircBaseWindow, ANewDepartmentWithATakenCodeIsRefused) {
    GridModel& grid = show(frmCircBase::Department);
    const QString stored = QStringLiteral("SELECT dep_name FROM department WHERE dep_id = '01'");
    ASSERT_EQ(column(stored), QStringList{QStringLiteral("计算机科学与技术学院")});
    window->subOperate(QStringLiteral("New"));
    const int row = grid.rowCount() - 1;
    // Code 01 is already stored. Saving must show exactly the ECM010 text and keep the stored
    // department name.
    edit(grid, row, 0, QStringLiteral("01"));
    edit(grid, row, 1, QStringLiteral("覆盖"));
    messages.clear();
    window->subOperate(QStringLiteral("Save"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().back().text, LIB_GetMsgText(QStringLiteral("ECM010")));
    EXPECT_EQ(column(stored), QStringList{QStringLiteral("计算机科学与技术学院")});

    // With free code 21 the row saves, and its code cell then locks like any stored row.
    edit(grid, row, 0, QStringLiteral("21"));
    window->subOperate(QStringLiteral("Save"));
    EXPECT_EQ(column(QStringLiteral("SELECT dep_name FROM department WHERE dep_id = '21'")),
              QStringList{QStringLiteral("覆盖")})
        << "a free code is stored";
    EXPECT_TRUE(grid.isCellLocked(row, 0));
}

// A non-numeric count, an unknown type label and a non-numeric code are each refused; a numeric
// code is accepted.
TEST_P(CircBaseWindow, CreditCellsTakeOnlyTheirKind) {
    GridModel& grid = show(frmCircBase::ReaderCredit);
    window->subOperate(QStringLiteral("New"));
    const int row = grid.rowCount() - 1;
    EXPECT_FALSE(grid.setData(grid.index(row, frmCircBase::CreditNum), QStringLiteral("abc")));
    EXPECT_FALSE(grid.setData(grid.index(row, frmCircBase::CreditType), QStringLiteral("其他")));
    EXPECT_FALSE(grid.setData(grid.index(row, frmCircBase::CreditCode), QStringLiteral("八十")));
    EXPECT_TRUE(grid.setData(grid.index(row, frmCircBase::CreditCode), QStringLiteral("87")));
}

// Runs every test once per engine from testEngines, naming each instance with engineName.
INSTANTIATE_TEST_SUITE_P(Engines, CircBaseWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
