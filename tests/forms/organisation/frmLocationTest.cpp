/*
 * Tests the location window: a tree of locations under their branches beside a panel of fields.
 * Each test builds the window itself through open(), so any SQL run first is loaded with it. The
 * tests drive the window's states through subOperate: New and Modify start editing, while Save,
 * Cancel and Delete end it. Fields are typed into with key events so the panel's input reactions
 * run. Each test then checks location_lst, user_location and location_sort, the log_detl counts,
 * the status notes, the messages shown, and the tree. The last group of tests checks the
 * frmLocationInput list picker directly, and reads back the list columns and the print job.
 */
#include "organisation/frmLocation.h"

#include "CodeCache.h"
#include "Engine.h"
#include "LocationLists.h"
#include "basLibCommon.h"
#include "organisation/frmLocationInput.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Types text into a field as the operator's keys do (textEdited follows only real typing).
void type(QLineEdit* field, const QString& text) {
    // Reactions such as a new location's lists following its name, or Save becoming enabled, react
    // only to typing, which is why the tests avoid setText when those reactions matter.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
    }
}

class LocationWindow : public testsupport::WindowTest {
protected:
    // The window is destroyed before the base fixture's teardown, in the reverse of the order the
    // two were set up.
    void TearDown() override {
        window.reset();
        WindowTest::TearDown();
    }
    // Opening is kept out of SetUp so a test can change the tables first, such as deleting the
    // main campus row, and have the window load that state.
    void open() {
        window = std::make_unique<testsupport::Opened<frmLocation>>();
        ASSERT_TRUE(window->opened());
    }
    // index is one of the LocationPanel field constants, such as Code, Name or ReturnList.
    QLineEdit* field(int index) { return window->panel()->field(index); }
    // A new location in the virtual branch "本部流通书库", code and name typed.
    void startNew(const QString& code, const QString& name) {
        // Location nodes are keyed "L" plus the code, as LXSK for XSK shows. T0001 is selected
        // first so the new location is placed under it, as the first test checks.
        window->select(QStringLiteral("T0001"));
        window->subOperate(QStringLiteral("New"));
        type(field(LocationPanel::Code), code);
        type(field(LocationPanel::Name), name);
    }
    // Both arguments are spliced into the SQL text as written. The result has one string per
    // matching row, and is empty when the code is not stored.
    QStringList row(const char* columns, const char* location) {
        return column(QStringLiteral("SELECT %1 FROM location_lst WHERE location = '%2'")
                          .arg(QLatin1String(columns), QLatin1String(location)));
    }
    std::unique_ptr<frmLocation> window;
};

TEST_P(LocationWindow, NewLocationGetsItsDefaultsAndEverySystemOperator) {
    open();
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Save"))) << "nothing to save in the viewing state";
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Cancel")));
    startNew(QStringLiteral("XSK"), QStringLiteral("新书库"));
    EXPECT_TRUE(window->isEditing());
    EXPECT_FALSE(window->tree()->isEnabled());
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("New")));
    EXPECT_TRUE(window->isKeyEnabled(QStringLiteral("Save")));
    // Typing the name fills the lend list field with that name. The campus field starts from the
    // main campus.
    EXPECT_EQ(field(LocationPanel::LendList)->text(), QStringLiteral("新书库"))
        << "a new location's lists follow its name";
    EXPECT_EQ(field(LocationPanel::Campus)->text(), QStringLiteral("本部校区"));
    // The trailing blank typed into the address is trimmed on save, so "二楼 " is stored as "二楼".
    type(field(LocationPanel::Address), QStringLiteral("二楼 "));
    window->subOperate(QStringLiteral("Save"));

    EXPECT_FALSE(window->isEditing());
    // All three lists of the new location are stored as its own code, XSK, even though the fields
    // show its name.
    EXPECT_EQ(
        row("location_name || ':' || location_address || ':' || lend_location || ':' || ret_location || ':' "
            "|| fine_location",
            "XSK"),
        QStringList{QStringLiteral("新书库:二楼:XSK:XSK:XSK")});
    EXPECT_EQ(
        row("branch_id || ':' || location_property || ':' || location_dept || ':' || circ_type || ':' || "
            "group_id",
            "XSK"),
        QStringList{QStringLiteral("00000:00:本部校区:0:0001")});
    // The grants equal the system operators. The check below that they are not empty keeps two
    // empty lists from passing as equal.
    EXPECT_EQ(
        column(QStringLiteral("SELECT wkr_no FROM user_location WHERE location = 'XSK' ORDER BY wkr_no")),
        column(QStringLiteral("SELECT wkr_no FROM lib_worker WHERE code1 LIKE '%6%' ORDER BY wkr_no")));
    EXPECT_FALSE(column(QStringLiteral("SELECT wkr_no FROM user_location WHERE location = 'XSK'")).isEmpty());
    // The demo data already holds one log row of type 60003, so a successful New brings the count
    // to 2.
    EXPECT_EQ(logRows("60003"), 2) << "the demo data holds one";
    EXPECT_EQ(window->tree()->currentKey(), QStringLiteral("LXSK"));
    EXPECT_EQ(window->tree()->parentKey(QStringLiteral("LXSK")), QStringLiteral("T0001"));
    EXPECT_EQ(LIB_GetLocationName(QStringLiteral("XSK")), QStringLiteral("新书库"))
        << "the program-wide location lists are reloaded";
    EXPECT_EQ(column(QStringLiteral("SELECT location FROM location_lst WHERE location_name = '新书库'")),
              QStringList{QStringLiteral("XSK")});
}

TEST_P(LocationWindow, NewLocationWithoutMainCampusRowIsCampusZongGuan) {
    // The campus row is deleted before open(), so the window never sees a main campus.
    // location_dept then takes the fixed text checked below.
    execute(QStringLiteral("DELETE FROM campus WHERE campus_code = '00'"));
    open();
    startNew(QStringLiteral("XSK"), QStringLiteral("新书库"));
    window->subOperate(QStringLiteral("Save"));
    EXPECT_EQ(row("location_dept", "XSK"), QStringList{QStringLiteral("总馆")});
}

TEST_P(LocationWindow, DuplicateCodeOrNameIsRefused) {
    open();
    // The first pair reuses BMB's stored name with a new code; the second reuses the code BMB.
    // Both are refused with the same message.
    for (const auto& [code, name] : {std::pair{"NEW1", "编目部"}, std::pair{"BMB", "新的名字"}}) {
        startNew(QLatin1String(code), QString::fromUtf8(name));
        messages.clear();
        window->subOperate(QStringLiteral("Save"));
        ASSERT_FALSE(messages.shown().empty()) << code;
        EXPECT_EQ(messages.shown().back().text, QStringLiteral("代码或者名称已经存在。"));
        EXPECT_TRUE(window->isEditing()) << "the operator's input stays";
        EXPECT_EQ(field(LocationPanel::Name)->text(), QString::fromUtf8(name));
        // Cancel asks for confirmation, and MsgOk ends the editing so the next pass can start a
        // fresh New.
        messages.answerNext(MsgOk);
        window->subOperate(QStringLiteral("Cancel"));
    }
    EXPECT_TRUE(row("location", "NEW1").isEmpty());
    EXPECT_EQ(row("location_name", "BMB"), QStringList{QStringLiteral("编目部")});
}

TEST_P(LocationWindow, NameStopsAtFiftyBytes) {
    open();
    // 25 two-byte characters fill exactly 50 bytes. A further two-byte character and even a
    // one-byte "x" would pass 50, so both keystrokes leave the text unchanged.
    startNew(QStringLiteral("LONG"), QString(25, QChar(0x9986)));
    ASSERT_EQ(field(LocationPanel::Name)->text().size(), 25);
    type(field(LocationPanel::Name), QStringLiteral("馆"));
    EXPECT_EQ(field(LocationPanel::Name)->text(), QString(25, QChar(0x9986))) << "the 51st byte is refused";
    type(field(LocationPanel::Name), QStringLiteral("x"));
    EXPECT_EQ(field(LocationPanel::Name)->text(), QString(25, QChar(0x9986)));
    // ansiByteLength counts an ASCII letter as 1 byte and 馆 as 2, which gives 3.
    EXPECT_EQ(LocationPanel::ansiByteLength(QStringLiteral("a馆")), 3);
}

TEST_P(LocationWindow, ModifyKeepsCampusBranchAndVirtualBranch) {
    open();
    window->select(QStringLiteral("LNHYL"));
    EXPECT_EQ(window->commandCaption(QStringLiteral("Modify")), QStringLiteral("修改馆藏地"));
    window->subOperate(QStringLiteral("Modify"));
    // The code field is disabled while modifying, and Save stays disabled until some field
    // changes.
    EXPECT_FALSE(field(LocationPanel::Code)->isEnabled()) << "a stored code is the key";
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Save")));
    type(field(LocationPanel::Address), QStringLiteral("东"));
    EXPECT_TRUE(window->isKeyEnabled(QStringLiteral("Save")));
    // takeListChoice hands the panel a list of codes, as if chosen in the picker. The field shows
    // the matching names joined by ",", while ret_location stores the codes "NHYL,ZWLT".
    window->takeListChoice(LocationPanel::ReturnList, {QStringLiteral("NHYL"), QStringLiteral("ZWLT")});
    EXPECT_EQ(field(LocationPanel::ReturnList)->text(), QStringLiteral("南湖综合阅览室,中文图书流通库"));
    window->subOperate(QStringLiteral("Save"));
    // Only the address and the return list change. Property, dept, branch and group keep their
    // stored values, and one 60004 row is logged.
    EXPECT_EQ(
        row("location_address || ':' || ret_location || ':' || location_property || ':' || location_dept || "
            "':' || branch_id || ':' || group_id",
            "NHYL"),
        QStringList{QStringLiteral("南湖校区图书馆三楼东:NHYL,ZWLT:01:南湖校区:00001:0003")});
    EXPECT_EQ(logRows("60004"), 1);
    EXPECT_FALSE(window->isEditing());
}

TEST_P(LocationWindow, SaveThatWentThroughSaysSoInTheStatusBar) {
    open();
    // The spy records each statusNote emission, and argument 0 is the note's text. The two saves
    // must give exactly two notes, each naming its location by name.
    QSignalSpy notes(window.get(), &ChildWindow::statusNote);
    startNew(QStringLiteral("XSK"), QStringLiteral("新书库"));
    window->subOperate(QStringLiteral("Save"));
    window->select(QStringLiteral("LNHYL"));
    window->subOperate(QStringLiteral("Modify"));
    type(field(LocationPanel::Address), QStringLiteral("东"));
    window->subOperate(QStringLiteral("Save"));
    QStringList shown;
    for (const QList<QVariant>& note : notes)
        shown << note.at(0).toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("馆藏地 新书库：保存成功"),
                                  QStringLiteral("馆藏地 南湖综合阅览室：保存成功")}));
}

TEST_P(LocationWindow, FailedSaveLeavesTablesAndInputAsTheyWere) {
    // The grant insert for XSK fails after the location row is written. The location is then
    // absent too, so the location and its grants are saved or undone together.
    refuseValue(QStringLiteral("user_location"), QStringLiteral("location"), QStringLiteral("XSK"));
    open();
    startNew(QStringLiteral("XSK"), QStringLiteral("新书库"));
    messages.clear();
    QSignalSpy notes(window.get(), &ChildWindow::statusNote);
    window->subOperate(QStringLiteral("Save"));
    EXPECT_FALSE(messages.shown().empty()) << "the failure is reported";
    EXPECT_EQ(notes.count(), 0) << "no success to tell";
    EXPECT_TRUE(row("location", "XSK").isEmpty()) << "the location goes with its grants";
    // The count stays at the demo data's single 60003 row. The window stays in editing with the
    // typed name, so the operator can retry.
    EXPECT_EQ(logRows("60003"), 1);
    EXPECT_TRUE(window->isEditing());
    EXPECT_EQ(field(LocationPanel::Name)->text(), QStringLiteral("新书库"));
}

TEST_P(LocationWindow, CancelAsksAndRestoresTheStoredFields) {
    open();
    window->select(QStringLiteral("LNHYL"));
    window->subOperate(QStringLiteral("Modify"));
    type(field(LocationPanel::Contact), QStringLiteral("张"));
    // The first Cancel is answered MsgCancel, which leaves the editing on. The second is answered
    // MsgOk, which ends it and restores the stored contact.
    messages.answerNext(MsgCancel);
    window->subOperate(QStringLiteral("Cancel"));
    EXPECT_EQ(messages.shown().back().kind, MsgKind::Warning);
    EXPECT_TRUE(window->isEditing()) << "a refused WCM001 keeps the editing";
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Cancel"));
    EXPECT_FALSE(window->isEditing());
    EXPECT_EQ(field(LocationPanel::Contact)->text(), QStringLiteral("刘洋"));
    EXPECT_TRUE(window->tree()->isEnabled());
}

TEST_P(LocationWindow, ListNamingARemovedLocationShowsTheChangeOnLeaving) {
    // GONE is not a stored location, so the return list field shows only the name of NHYL.
    execute(QStringLiteral("UPDATE location_lst SET ret_location = 'NHYL,GONE' WHERE location = 'NHYL'"));
    open();
    window->select(QStringLiteral("LNHYL"));
    EXPECT_EQ(field(LocationPanel::ReturnList)->text(), QStringLiteral("南湖综合阅览室"));
    messages.clear();
    // Leaving the node with the changed list shows exactly one message. Selecting an intact node
    // afterwards adds none.
    window->select(QStringLiteral("LNHQK"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("该馆藏地的还书地发生了变化，请点击确定更改！"));
    window->select(QStringLiteral("LNHLT"));
    EXPECT_EQ(messages.shown().size(), 1u) << "an intact location says nothing";
}

TEST_P(LocationWindow, DeleteRemovesConfigurationAndRefusesWhileItemsReferToIt) {
    // TMP gets a grant, a location_sort row and a place in NHYL's return list, so the delete has
    // all three kinds of reference to remove.
    execute(QStringLiteral(
        "INSERT INTO location_lst (location, location_name, group_id) VALUES ('TMP', '临时库', "
        "'0001')"));
    execute(QStringLiteral("INSERT INTO user_location (wkr_no, location) VALUES ('ROOT', 'TMP')"));
    execute(QStringLiteral(
        "INSERT INTO location_sort (location, oper_type, sequence) VALUES ('TMP', '3', '099')"));
    execute(QStringLiteral("UPDATE location_lst SET ret_location = 'NHYL,TMP' WHERE location = 'NHYL'"));
    open();
    window->select(QStringLiteral("LTMP"));
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_TRUE(row("location", "TMP").isEmpty());
    EXPECT_TRUE(
        column(QStringLiteral("SELECT location FROM user_location WHERE location = 'TMP'")).isEmpty());
    EXPECT_TRUE(
        column(QStringLiteral("SELECT location FROM location_sort WHERE location = 'TMP'")).isEmpty());
    // The deleted code is also taken out of other locations' lists, so "NHYL,TMP" becomes "NHYL".
    EXPECT_EQ(row("ret_location", "NHYL"), QStringList{QStringLiteral("NHYL")});
    EXPECT_EQ(logRows("60005"), 1);
    EXPECT_EQ(window->tree()->node(QStringLiteral("LTMP")), nullptr);

    // ZWLT is refused with an error instead. Its row stays, and the 60005 count stays at the one
    // row from the TMP delete.
    window->select(QStringLiteral("LZWLT"));
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().back().kind, MsgKind::Error);
    EXPECT_TRUE(messages.shown().back().text.contains(QStringLiteral("馆藏")))
        << messages.shown().back().text.toStdString();
    EXPECT_EQ(row("location", "ZWLT"), QStringList{QStringLiteral("ZWLT")});
    EXPECT_EQ(logRows("60005"), 1);
}

TEST_P(LocationWindow, PickerMovesEntriesOrTakesAll) {
    // The picker gets codes, with an empty entry standing for the location being created, whose
    // name is the second argument. That entry is shown under this name.
    frmLocationInput picker({QStringLiteral("ZWLT"), QStringLiteral("WWLT"), QString()},
                            QStringLiteral("新书库"));
    ASSERT_EQ(picker.chosenList()->count(), 3);
    EXPECT_EQ(picker.chosenList()->item(0)->text(), QStringLiteral("中文图书流通库"));
    EXPECT_EQ(picker.chosenList()->item(2)->text(), QStringLiteral("新书库")) << "the location being created";
    const int all = static_cast<int>(number(QStringLiteral("SELECT count(*) FROM location_lst")));
    // The other list holds every stored location that is not chosen. The empty entry is not a
    // stored location, so only 2 are subtracted.
    EXPECT_EQ(picker.otherList()->count(), all - 2);
    picker.otherList()->findItems(QStringLiteral("编目部"), Qt::MatchExactly).front()->setSelected(true);
    // chooseSelected appends the chosen code at the end, and releaseSelected drops the first
    // entry, so "ZWLT" goes.
    picker.chooseSelected();
    EXPECT_EQ(picker.result(), (QStringList{QStringLiteral("ZWLT"), QStringLiteral("WWLT"), QString(),
                                            QStringLiteral("BMB")}));
    picker.chosenList()->item(0)->setSelected(true);
    picker.releaseSelected();
    EXPECT_EQ(picker.result(), (QStringList{QStringLiteral("WWLT"), QString(), QStringLiteral("BMB")}));
    // Checking allBox disables the chosen list, and the result then has as many entries as
    // location_lst has rows.
    picker.allBox()->setChecked(true);
    EXPECT_FALSE(picker.chosenList()->isEnabled());
    EXPECT_EQ(picker.result().size(), all);
}

// The lists are stored as codes joined by ","; a name holding "," must neither split a list nor be stored.
TEST_P(LocationWindow, ListsKeepTheirCodesAndANameHoldingTheSeparatorIsRefused) {
    // The stored name of ZWLT now contains the separator. The list is rebuilt from codes rather
    // than by splitting the shown names, so saving NHYL keeps "NHYL,ZWLT".
    execute(QStringLiteral("UPDATE location_lst SET location_name = '中文,流通' WHERE location = 'ZWLT'"));
    execute(QStringLiteral("UPDATE location_lst SET ret_location = 'NHYL,ZWLT' WHERE location = 'NHYL'"));
    ASSERT_EQ(reloadLocationLists(), 0);
    open();
    window->select(QStringLiteral("LNHYL"));
    window->subOperate(QStringLiteral("Modify"));
    type(field(LocationPanel::Address), QStringLiteral("东"));
    window->subOperate(QStringLiteral("Save"));
    EXPECT_EQ(row("ret_location", "NHYL"), QStringList{QStringLiteral("NHYL,ZWLT")});

    // A typed name containing "," is refused before anything is stored, and the editing stays on.
    startNew(QStringLiteral("TST"), QStringLiteral("AB,CD"));
    messages.clear();
    window->subOperate(QStringLiteral("Save"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown().back().text.startsWith(QStringLiteral("名称中不能含有“,”")))
        << messages.shown().back().text.toStdString();
    EXPECT_TRUE(window->isEditing());
    EXPECT_TRUE(row("location", "TST").isEmpty());
    type(field(LocationPanel::Name), QStringLiteral("\b"));
    field(LocationPanel::Name)->setText(QStringLiteral("ABCD"));
    // The name is corrected with setText, then a final typed letter makes the lists follow it
    // again. The lists are stored as the code TST.
    type(field(LocationPanel::Name), QStringLiteral("E"));
    window->subOperate(QStringLiteral("Save"));
    EXPECT_EQ(row("lend_location || ':' || ret_location || ':' || fine_location", "TST"),
              QStringList{QStringLiteral("TST:TST:TST")});
}

TEST_P(LocationWindow, ModifyOfALocationDeletedElsewhereSaysItIsGoneAndStoresNothing) {
    execute(QStringLiteral(
        "INSERT INTO location_lst (location, location_name, group_id) VALUES ('TMP', '临时库', "
        "'0001')"));
    open();
    window->select(QStringLiteral("LTMP"));
    window->subOperate(QStringLiteral("Modify"));
    type(field(LocationPanel::Address), QStringLiteral("东"));
    // The row is deleted on a separate connection while the Modify is under way, so the Save finds
    // it gone.
    database->connect()->execute(QStringLiteral("DELETE FROM location_lst WHERE location = 'TMP'"));
    messages.clear();
    window->subOperate(QStringLiteral("Save"));
    EXPECT_TRUE(row("location", "TMP").isEmpty());
    ASSERT_EQ(messages.shown().size(), 1u);
    // The message names the code. Nothing is logged, the editing ends, and the LTMP node is
    // removed from the tree.
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("馆藏地 TMP已被其他工作站删除，本次修改未保存。"));
    EXPECT_EQ(logRows("60004"), 0);
    EXPECT_FALSE(window->isEditing());
    EXPECT_EQ(window->tree()->node(QStringLiteral("LTMP")), nullptr);
}

TEST_P(LocationWindow, PrintedListShowsNames) {
    open();
    const PrintJob job = window->printJob();
    EXPECT_EQ(job.title, QStringLiteral("馆藏地管理"));
    // Column 0 of each print row is the location code. Columns 7 and 9 hold the virtual branch and
    // the branch by name, and column 11 holds a list shown as names joined by ",".
    const auto nhyl = std::find_if(job.rows.cbegin(), job.rows.cend(), [](const QStringList& line) {
        return line.front() == QLatin1String("NHLT");
    });
    ASSERT_NE(nhyl, job.rows.cend());
    EXPECT_EQ(nhyl->at(7), QStringLiteral("南湖分馆")) << "virtual branch by name";
    EXPECT_EQ(nhyl->at(9), QStringLiteral("南湖分馆")) << "branch by name";
    EXPECT_EQ(nhyl->at(11), QStringLiteral("南湖中文流通库,中文图书流通库"));
}

// Each TEST_P runs once per engine that testEngines lists.
INSTANTIATE_TEST_SUITE_P(Engines, LocationWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
