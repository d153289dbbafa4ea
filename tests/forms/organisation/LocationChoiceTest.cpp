/*
 * Tests the two location-choice windows on each database engine. frmLocationSort stores each
 * operation tab's chosen list as ordered rows in location_sort, and frmPregReleLoca turns its tabs
 * into four flags on each location_lst row. Each test edits the lists through the window's own
 * calls, runs Save or Cancel through subOperate, and then reads the tables back with SQL.
 */
#include "organisation/frmLocationSort.h"
#include "organisation/frmPregReleLoca.h"
#include "support/WindowTest.h"

#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Replaces the current selection with the items whose CodeRole value is in codes. A code that is
// not in the list selects nothing, so a test that relies on the match checks the selection size
// afterwards.
void selectCodes(QListWidget* list, const QStringList& codes) {
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i) {
        if (codes.contains(list->item(i)->data(LocationChoiceWindow::CodeRole).toString()))
            list->item(i)->setSelected(true);
    }
}

void selectAll(QListWidget* list) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(true);
}

class LocationChoice : public testsupport::WindowTest {
protected:
    // Gives one "location:sequence" string per stored row of one operation, in sequence order, so
    // it can be compared directly with a list built from the window.
    QStringList stored(int operType) {
        return column(
            QStringLiteral("SELECT location || ':' || sequence FROM location_sort WHERE oper_type = '%1' "
                           "ORDER BY sequence")
                .arg(operType));
    }
    // Gives four digits in column order preg, preg_trans, rele, rele_trans, so "1010" means both
    // plain flags are set and both trans flags are clear.
    QStringList flags(const char* location) {
        return column(
            QStringLiteral("SELECT preg_flag || preg_trans_flag || rele_flag || rele_trans_flag FROM "
                           "location_lst WHERE location = '%1'")
                .arg(QLatin1String(location)));
    }
};

TEST_P(LocationChoice, OrderingStoresTheListOrderAfterMovesAndSorts) {
    testsupport::Opened<frmLocationSort> window;
    ASSERT_TRUE(window.opened());
    // Tab 0 needs at least three entries because the moves below start from row 2.
    const QStringList acquisition = window.chosenCodes(0);
    ASSERT_GE(acquisition.size(), 3);
    EXPECT_EQ(acquisition.front(), QStringLiteral("CFB")) << "stored order";
    EXPECT_EQ(window.chosenList(0)->item(0)->text(), QStringLiteral("CFB   采访部"));

    QPushButton* byCode = window.sortButton(0, frmLocationSort::ByCode);
    EXPECT_EQ(byCode->toolTip(), QStringLiteral("按馆藏地代码升序排列"));
    // Each click sorts in the direction the tooltip named and then flips the tooltip. The first
    // click sorts ascending and the second descending, so the largest code ends up in front.
    window.sort(0, frmLocationSort::ByCode);
    EXPECT_EQ(byCode->toolTip(), QStringLiteral("按馆藏地代码降序排列"));
    QStringList ascending = acquisition;
    ascending.sort();
    EXPECT_EQ(window.chosenCodes(0), ascending);
    window.sort(0, frmLocationSort::ByCode);
    EXPECT_EQ(byCode->toolTip(), QStringLiteral("按馆藏地代码升序排列"));
    EXPECT_EQ(window.chosenCodes(0).front(), ascending.back());

    // Starting from [a, b, c, ...] with row 2 current, moveFirst gives [c, a, b], moveDown gives
    // [a, c, b] and moveUp gives [c, a, b]. The moved entry must therefore stay current after each
    // move.
    window.chosenList(0)->setCurrentRow(2);
    const QString third = window.chosenCodes(0)[2];
    window.moveFirst(0);
    window.moveDown(0);
    window.moveUp(0);
    EXPECT_EQ(window.chosenCodes(0).front(), third);
    window.moveLast(0);
    EXPECT_EQ(window.chosenCodes(0).back(), third);
    EXPECT_TRUE(window.isKeyEnabled(QStringLiteral("Save")));

    selectAll(window.chosenList(1));
    window.release(1);
    const QStringList order = window.chosenCodes(0);
    window.subOperate(QStringLiteral("Save"));
    // Sequences start at zero and are padded to three digits, so the first entry stores 000 and
    // the eleventh stores 010.
    QStringList expected;
    for (int i = 0; i < order.size(); ++i)
        expected << order[i] + QStringLiteral(":%1").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(stored(0), expected);
    EXPECT_TRUE(stored(1).isEmpty()) << "an empty ordering deletes that operation's rows";
    // A single log row covers the save, even though it rewrote both tab 0 and tab 1.
    EXPECT_EQ(logRows("60012"), 1);
    EXPECT_FALSE(window.isDirty());
}

TEST_P(LocationChoice, FailedOrderingSaveLeavesRowsAndLists) {
    testsupport::Opened<frmLocationSort> window;
    const QStringList before =
        column(QStringLiteral("SELECT location || oper_type || sequence FROM location_sort "
                              "ORDER BY 1"));
    // refuseValue makes the database reject this code in location_sort.location. The insert for
    // tab 5 then fails after tab 0's emptied list has already been written.
    const QString refused = window.otherList(5)->item(0)->data(LocationChoiceWindow::CodeRole).toString();
    refuseValue(QStringLiteral("location_sort"), QStringLiteral("location"), refused);
    selectAll(window.chosenList(0));
    window.release(0);
    selectCodes(window.otherList(5), {refused});
    window.choose(5);
    // Only what the failed save reports should be seen below.
    messages.clear();
    window.subOperate(QStringLiteral("Save"));
    EXPECT_FALSE(messages.shown().empty());
    EXPECT_EQ(
        column(QStringLiteral("SELECT location || oper_type || sequence FROM location_sort ORDER BY 1")),
        before)
        << "the deletes of the earlier tabs are rolled back too";
    EXPECT_EQ(window.chosenList(0)->count(), 0) << "the lists keep the operator's changes";
    EXPECT_TRUE(window.chosenCodes(5).contains(refused));
    EXPECT_TRUE(window.isDirty());

    // Cancel asks for confirmation first, and the queued MsgOk lets it go ahead.
    messages.answerNext(MsgOk);
    window.subOperate(QStringLiteral("Cancel"));
    EXPECT_GT(window.chosenList(0)->count(), 0) << "Cancel reads the stored lists again";
    EXPECT_FALSE(window.isDirty());
}

TEST_P(LocationChoice, PreReleaseSavesFlagsByItemCode) {
    execute(
        QStringLiteral("INSERT INTO location_lst (location, location_name) VALUES ('ABCDEF', '六位代码库')"));
    testsupport::Opened<frmPregReleLoca> window;
    ASSERT_TRUE(window.opened());
    QListWidget* reservation = window.chosenList(frmPregReleLoca::Reservation);
    selectCodes(reservation, {QStringLiteral("WWLT")});
    ASSERT_EQ(reservation->selectedItems().size(), 1);
    EXPECT_EQ(reservation->selectedItems().front()->text(), QStringLiteral("不送书    WWLT  外文图书流通库"));
    window.setDelivery(true);
    EXPECT_EQ(reservation->selectedItems().front()->text(), QStringLiteral("可送书    WWLT  外文图书流通库"));

    for (int tab = 0; tab < frmPregReleLoca::TabCount; ++tab) {
        selectCodes(window.chosenList(tab), {QStringLiteral("ZWLT")});
        window.release(tab);
    }
    selectCodes(window.otherList(frmPregReleLoca::LocalEntrusted), {QStringLiteral("ABCDEF")});
    window.choose(frmPregReleLoca::LocalEntrusted);
    selectCodes(window.otherList(frmPregReleLoca::Reservation), {QStringLiteral("ABCDEF")});
    window.choose(frmPregReleLoca::Reservation);
    // Codes are padded to six characters before the name, as in "WWLT  " above, so a six-character
    // code runs straight into the name.
    EXPECT_TRUE(
        reservation->findItems(QStringLiteral("不送书    ABCDEF六位代码库"), Qt::MatchExactly).size() == 1)
        << "a newly chosen reservation entry is not delivered";

    window.subOperate(QStringLiteral("Save"));
    EXPECT_EQ(flags("WWLT"), QStringList{QStringLiteral("1111")});
    EXPECT_EQ(flags("ZWLT"), QStringList{QStringLiteral("0000")});
    EXPECT_EQ(flags("ABCDEF"), QStringList{QStringLiteral("1010")}) << "a six-character code survives";
    EXPECT_EQ(logRows("60047"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, LocationChoice, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
