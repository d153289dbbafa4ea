/*
 * Tests the campus tree window frmCampus and its modal editor frmCampusEdit on each engine.
 * Campuses appear as T-keyed groupings under the root R, with gift and exchange (code 04) first,
 * and locations appear as L-keyed children. A location's campus is stored as location_property,
 * with the campus name copied into location_dept. The tests cover the proposed code, which
 * commands each node enables, deleting, renaming across campus and location rows in one
 * transaction, the checks on a new campus, and moving a location, including rollback when the
 * database refuses a value.
 */
#include "organisation/frmCampus.h"

#include "basLibCommon.h"
#include "organisation/frmCampusEdit.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Finds the widget by object name, so renaming it in the editor's form would make these helpers
// return null.
QLineEdit* nameField(const QDialog& editor) {
    return editor.findChild<QLineEdit*>(QStringLiteral("txtCampusName"));
}
QComboBox* pickUpList(const QDialog& editor, const char* name) {
    return editor.findChild<QComboBox*>(QLatin1String(name));
}
// OK: true when the campus was stored and the dialog closed.
bool save(frmCampusEdit& editor) {
    // result() starts as Rejected, so it reads Accepted only when accept() goes on to close the
    // dialog.
    editor.accept();
    return editor.result() == QDialog::Accepted;
}

// The window is created in open() rather than with the fixture, so a test can change the tables
// first.
class CampusWindow : public testsupport::WindowTest {
protected:
    // The window is destroyed before the base fixture's teardown runs.
    void TearDown() override {
        window.reset();
        WindowTest::TearDown();
    }
    void open() {
        window = std::make_unique<testsupport::Opened<frmCampus>>();
        ASSERT_TRUE(window->opened());
    }
    // Gives "code:name" for the campus of a location, for example "01:南湖校区" for NHLT in the seed
    // data.
    QStringList campusOf(const char* location) {
        return column(
            QStringLiteral("SELECT location_property || ':' || location_dept FROM location_lst WHERE "
                           "location = '%1'")
                .arg(QLatin1String(location)));
    }
    std::unique_ptr<frmCampus> window;
};

TEST_P(CampusWindow, ProposesTheFirstFreeCodeSkippingGiftAndExchange) {
    execute(QStringLiteral("DELETE FROM campus WHERE campus_code = '00'"));
    execute(
        QStringLiteral("INSERT INTO campus (campus_code, campus_name) VALUES ('02', '二'), ('03', '三')"));
    open();
    // With 01, 02 and 03 taken, the proposal is 05. Code 04, which belongs to gift and exchange,
    // is passed over, and so is 00 even though its row was just deleted.
    EXPECT_EQ(window->proposedCode(), QStringLiteral("05"));
    ASSERT_NE(window->tree()->node(QStringLiteral("T04")), nullptr);
    EXPECT_EQ(window->tree()->node(QStringLiteral("R"))->child(0),
              window->tree()->node(QStringLiteral("T04")))
        << "gift and exchange is the first grouping";
    EXPECT_EQ(window->tree()->parentKey(QStringLiteral("LZSJH")), QStringLiteral("T04"));
    EXPECT_EQ(window->menuEntries().front().code, QStringLiteral("04"));
}

TEST_P(CampusWindow, CommandsFollowTheSelectedNode) {
    open();
    // The root enables New but not Delete, the gift-and-exchange node enables nothing, and the
    // main campus 00 can be modified but not deleted.
    window->select(QStringLiteral("R"));
    EXPECT_TRUE(window->isKeyEnabled(QStringLiteral("New")));
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Delete")));
    EXPECT_EQ(window->commandCaption(QStringLiteral("New")), QStringLiteral("新增校区"));
    window->select(QStringLiteral("T04"));
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("New")));
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Modify")));
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Delete")));
    window->select(QStringLiteral("T00"));
    EXPECT_TRUE(window->isKeyEnabled(QStringLiteral("Modify")));
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Delete"))) << "the main campus is never deleted";
    // Selecting a location fills a disabled panel, and the return list names its locations joined
    // by commas.
    window->select(QStringLiteral("LNHLT"));
    EXPECT_EQ(window->panel()->text(LocationPanel::Name), QStringLiteral("南湖中文流通库"));
    EXPECT_EQ(window->panel()->text(LocationPanel::Branch), QStringLiteral("南湖分馆"));
    EXPECT_EQ(window->panel()->text(LocationPanel::ReturnList),
              QStringLiteral("南湖中文流通库,中文图书流通库"));
    EXPECT_FALSE(window->panel()->field(LocationPanel::Name)->isEnabled()) << "the panel is read-only";
}

TEST_P(CampusWindow, CampusPageShowsTheStoredRowWithPickUpLocationsByName) {
    open();
    window->select(QStringLiteral("T01"));
    QStringList shown;
    // The fields run code, name, a further text, then the two pick-up locations, shown by name
    // rather than by code.
    for (const QLineEdit* field : window->campusFields())
        shown << field->text();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("01"), QStringLiteral("南湖校区"),
                                  QStringLiteral("南湖校区图书馆及医学分馆"),
                                  QStringLiteral("南湖中文流通库"), QStringLiteral("南湖中文流通库")}));
}

TEST_P(CampusWindow, CampusWithLocationsIsKeptAndAnEmptyOneDeleted) {
    // Campus 02 has no locations, so it can be deleted while 01 cannot.
    execute(QStringLiteral("INSERT INTO campus (campus_code, campus_name) VALUES ('02', '东区')"));
    open();
    window->select(QStringLiteral("T01"));
    window->subOperate(QStringLiteral("Delete"));
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().back().kind, MsgKind::Warning);
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("该校区已存在所属馆藏地，不能删除。"));
    EXPECT_EQ(column(QStringLiteral("SELECT campus_code FROM campus WHERE campus_code = '01'")).size(), 1);

    window->select(QStringLiteral("T02"));
    // The confirmation ends with the campus code and name. Once it is answered, the row and the
    // node are removed and the root becomes current.
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_TRUE(messages.shown().back().text.endsWith(QStringLiteral("\n代码：02，名称：东区")))
        << "the question names the campus: " << messages.shown().back().text.toStdString();
    EXPECT_TRUE(column(QStringLiteral("SELECT campus_code FROM campus WHERE campus_code = '02'")).isEmpty());
    EXPECT_EQ(logRows("60011"), 1);
    EXPECT_EQ(window->tree()->node(QStringLiteral("T02")), nullptr);
    EXPECT_EQ(window->tree()->currentKey(), QStringLiteral("R"));
}

TEST_P(CampusWindow, RenamingACampusRenamesItsLocationsInOneTransaction) {
    // The editor is used on its own, loading campus 01 for modification without the tree window.
    frmCampusEdit editor(ModalEditor::Modify, QStringLiteral("01"));
    ASSERT_TRUE(editor.load());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("校区管理-修改"));
    EXPECT_EQ(nameField(editor)->text(), QStringLiteral("南湖校区"));
    EXPECT_EQ(pickUpList(editor, "cboTakeLocation")->currentData().toString(), QStringLiteral("NHLT"));
    // The name is trimmed and also written to location_dept of every location in campus 01.
    nameField(editor)->setText(QStringLiteral(" 南湖新区 "));
    QComboBox* entrustedTake = pickUpList(editor, "cboReleTakeLoca");
    // The last entry is "<不使用>". coalesce lets either NULL or an empty string satisfy the check
    // below.
    entrustedTake->setCurrentIndex(entrustedTake->count() - 1);
    ASSERT_TRUE(save(editor));
    EXPECT_EQ(
        column(QStringLiteral("SELECT DISTINCT location_dept FROM location_lst WHERE location_property = "
                              "'01'")),
        QStringList{QStringLiteral("南湖新区")});
    EXPECT_EQ(column(QStringLiteral("SELECT campus_name || ':' || take_location || ':' || "
                                    "coalesce(rele_take_loca, '') FROM campus WHERE campus_code = '01'")),
              QStringList{QStringLiteral("南湖新区:NHLT:")})
        << "\"<不使用>\" stores an empty pick-up location";
    EXPECT_EQ(logRows("60010"), 1);
}

TEST_P(CampusWindow, FailedCampusSaveLeavesCampusAndLocationsAsTheyWere) {
    // The database refuses the new name on location_lst, so the campus row, updated in the same
    // transaction, must come back unchanged.
    refuseValue(QStringLiteral("location_lst"), QStringLiteral("location_dept"), QStringLiteral("坏名"));
    frmCampusEdit editor(ModalEditor::Modify, QStringLiteral("01"));
    ASSERT_TRUE(editor.load());
    nameField(editor)->setText(QStringLiteral("坏名"));
    EXPECT_FALSE(save(editor));
    EXPECT_FALSE(messages.shown().empty()) << "the failure is reported";
    EXPECT_EQ(column(QStringLiteral("SELECT campus_name FROM campus WHERE campus_code = '01'")),
              QStringList{QStringLiteral("南湖校区")})
        << "the campus row's update is rolled back with the locations'";
    EXPECT_EQ(campusOf("NHLT"), QStringList{QStringLiteral("01:南湖校区")});
    EXPECT_EQ(nameField(editor)->text(), QStringLiteral("坏名")) << "the dialog keeps the input";
    EXPECT_EQ(logRows("60010"), 0);
}

TEST_P(CampusWindow, NewCampusNeedsANameAndAFreeCode) {
    frmCampusEdit editor(ModalEditor::New, QStringLiteral("02"));
    ASSERT_TRUE(editor.load());
    // An empty name is refused before anything is stored.
    EXPECT_FALSE(save(editor));
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("校区名称不能为空！"));
    nameField(editor)->setText(QStringLiteral("东区"));
    ASSERT_TRUE(save(editor));
    EXPECT_EQ(column(QStringLiteral("SELECT campus_name FROM campus WHERE campus_code = '02'")),
              QStringList{QStringLiteral("东区")});
    EXPECT_EQ(logRows("60009"), 1);

    // A second editor with the now-used code 02 is refused as a duplicate, and neither the row nor
    // the log count changes.
    frmCampusEdit again(ModalEditor::New, QStringLiteral("02"));
    ASSERT_TRUE(again.load());
    nameField(again)->setText(QStringLiteral("西区"));
    EXPECT_FALSE(save(again));
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("校区代码已经存在！"));
    EXPECT_EQ(column(QStringLiteral("SELECT campus_name FROM campus WHERE campus_code = '02'")),
              QStringList{QStringLiteral("东区")});
    EXPECT_EQ(logRows("60009"), 1);
}

TEST_P(CampusWindow, DropMovesALocationOnlyOntoAnotherCampus) {
    open();
    // The log is compared with this baseline, so only rows added by the drops count.
    const int logged = logRows("60004");
    // Drops onto the location's own campus, onto the root or onto another location are refused,
    // with nothing stored or logged.
    for (const char* target : {"T01", "R", "LNHYL"})
        EXPECT_FALSE(window->tree()->dropLocation(QStringLiteral("LNHLT"), QLatin1String(target))) << target;
    EXPECT_EQ(campusOf("NHLT"), QStringList{QStringLiteral("01:南湖校区")});
    EXPECT_EQ(logRows("60004"), logged);

    // A drop onto another campus stores the code and name, re-parents the node and keeps it
    // selected.
    ASSERT_TRUE(window->tree()->dropLocation(QStringLiteral("LNHLT"), QStringLiteral("T04")));
    EXPECT_EQ(campusOf("NHLT"), QStringList{QStringLiteral("04:赠送交换")});
    EXPECT_EQ(logRows("60004"), logged + 1);
    EXPECT_EQ(window->tree()->parentKey(QStringLiteral("LNHLT")), QStringLiteral("T04"));
    EXPECT_EQ(window->tree()->currentKey(), QStringLiteral("LNHLT"));

    const int mainCampus = 1; // menu entries: gift and exchange, then the campuses in code order
    // Now that the location is in gift and exchange, entry 0 is disabled and the main campus at
    // entry 1 is offered.
    EXPECT_TRUE(window->menuEntryEnabled(mainCampus));
    EXPECT_FALSE(window->menuEntryEnabled(0)) << "the location's own campus is not offered";
    window->subOperate(QStringLiteral("Campus"), mainCampus);
    EXPECT_EQ(campusOf("NHLT"), QStringList{QStringLiteral("00:本部校区")});
}

TEST_P(CampusWindow, FailedMoveLeavesLocationAndTreeAsTheyWere) {
    // Refusing 04 in location_property makes the database update fail, and the tree must then
    // leave the node under T01.
    refuseValue(QStringLiteral("location_lst"), QStringLiteral("location_property"), QStringLiteral("04"));
    open();
    window->select(QStringLiteral("LNHLT"));
    EXPECT_FALSE(window->moveLocation(QStringLiteral("LNHLT"), QStringLiteral("T04")));
    EXPECT_FALSE(messages.shown().empty());
    EXPECT_EQ(campusOf("NHLT"), QStringList{QStringLiteral("01:南湖校区")});
    EXPECT_EQ(window->tree()->parentKey(QStringLiteral("LNHLT")), QStringLiteral("T01"));
    EXPECT_EQ(logRows("60004"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, CampusWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
