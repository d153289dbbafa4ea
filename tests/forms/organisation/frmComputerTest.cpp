/*
 * Tests the workstation list window against each database engine the test support provides. Each
 * test arms testsupport::onNextEditor with a callback that fills the editor, then calls
 * subOperate("New"), "Modify" or "Delete". It then checks three things: the rows in loca_comp_lst
 * and user_comp_lst, the messages shown, and the log_detl rows each action writes. The
 * ComputerWindow helpers build the editor fillers, read the two tables back as "name:ip:location"
 * text lines, and install triggers that make a save fail partway. The last test uses a second
 * connection on its own thread to race this client's New.
 */
#include "organisation/frmComputer.h"

#include "Engine.h"
#include "LibMsg.h"
#include "basLibCommon.h"
#include "support/EditorDriver.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Types text into a field as the operator's keys do.
void type(QLineEdit* field, const QString& text) {
    // A KeyPress per character runs the field's own key handling, so input reactions such as the
    // name normalisation seen in the New test happen; setText would skip them.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
    }
}

// findChild returns nullptr when no child has that object name, and these helpers' callers
// dereference the result, so the editor must contain widgets with exactly these names.
QLineEdit* nameField(const ListEditor& editor) {
    return editor.findChild<QLineEdit*>(QStringLiteral("txtCompName"));
}
QLineEdit* addressField(const ListEditor& editor) {
    return editor.findChild<QLineEdit*>(QStringLiteral("txtCompIp"));
}
QComboBox* locationList(const ListEditor& editor) {
    return editor.findChild<QComboBox*>(QStringLiteral("cboLocation"));
}

// The demo holds CF-01 at 10.1.2.11 in CFB; ROOT and 0001 are its system operators.
class ComputerWindow : public testsupport::OpenWindowTest<frmComputer> {
protected:
    // Fills the editor: the name is typed, the location chosen by code (none when empty).
    static std::function<void(ListEditor&)> workstation(const QString& name, const QString& address,
                                                        const QString& location) {
        // The lambda captures by value because it runs later, inside subOperate, after workstation
        // has returned. findData gives -1 when no item carries the code, and setCurrentIndex(-1)
        // leaves no location chosen.
        return [=](ListEditor& editor) {
            type(nameField(editor), name);
            addressField(editor)->setText(address);
            locationList(editor)->setCurrentIndex(locationList(editor)->findData(location));
        };
    }
    // upper(comp_name) lets a name stored in lower case still be found, so callers pass the
    // upper-case form. coalesce keeps a NULL column from turning the whole concatenation into
    // NULL; a row without an address reads "PC-X::CFB". The name is spliced into the SQL text, so
    // it must not contain a quote.
    QStringList stored(const QString& name) {
        return column(
            QStringLiteral("SELECT comp_name || ':' || coalesce(comp_ip, '') || ':' || "
                           "coalesce(location, '') FROM loca_comp_lst WHERE upper(comp_name) = '%1'")
                .arg(name));
    }
    // This is an exact-case match, and it is sorted so that two lists compare equal whatever order
    // the grants were inserted in.
    QStringList grantedTo(const QString& name) {
        return column(
            QStringLiteral("SELECT wkr_no FROM user_comp_lst WHERE comp_name = '%1' ORDER BY wkr_no")
                .arg(name));
    }
    // Selects workers whose code1 contains the character 6, in the same order as grantedTo, so the
    // two lists can be compared directly.
    QStringList systemOperators() {
        return column(QStringLiteral("SELECT wkr_no FROM lib_worker WHERE code1 LIKE '%6%' ORDER BY wkr_no"));
    }
    // Both tables whole, to compare before and after a refused change.
    QStringList tables() {
        // ORDER BY 1 makes the snapshot independent of storage order. Two equal snapshots mean no
        // row in either table was added, removed or changed.
        return column(QStringLiteral("SELECT comp_name || ':' || coalesce(comp_ip, '') || ':' || "
                                     "coalesce(location, '') FROM loca_comp_lst ORDER BY 1")) +
               column(QStringLiteral("SELECT wkr_no || ':' || comp_name FROM user_comp_lst ORDER BY 1"));
    }
    QString lastMessage() const {
        // Returns an empty QString when nothing was shown, so a comparison with an expected text
        // fails instead of reading from an empty list.
        return messages.shown().empty() ? QString() : messages.shown().back().text;
    }
    // A trigger that refuses every update or delete (event) of the table.
    void refuseEvery(const QString& event, const QString& table) {
        // The trigger name comes from the event, for example "UPDATE" gives refuse_update, so an
        // UPDATE trigger and a DELETE trigger on the same table can exist side by side.
        const QString trigger = QStringLiteral("refuse_") + event.toLower();
        // A PostgreSQL trigger needs a function, and CREATE OR REPLACE lets a second call reuse
        // the one the first call made. SQLite raises the error with RAISE(ABORT) inside the
        // trigger body.
        if (database->isPostgres()) {
            execute(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_every() RETURNS trigger AS $$ BEGIN "
                                   "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
            execute(QStringLiteral(
                        "CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION refuse_every()")
                        .arg(trigger, event, table));
        } else {
            execute(
                QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(trigger, event, table));
        }
    }
    void select(const char* name) {
        // findRow looks the row up by its key list and gives a negative row when the key is
        // absent, which the assertion reports with the name.
        window->setCurrentRow(window->findRow({QLatin1String(name)}));
        ASSERT_GE(window->currentRow(), 0) << name;
    }
};

TEST_P(ComputerWindow, ListShowsEachWorkstationWithItsLocationName) {
    select("CF-01");
    // The address column shows the stored IP, and the location column shows location_lst's name
    // for CFB rather than the code.
    EXPECT_EQ(window->cell(window->currentRow(), frmComputer::Address), QStringLiteral("10.1.2.11"));
    EXPECT_EQ(
        window->cell(window->currentRow(), frmComputer::LocationName),
        column(QStringLiteral("SELECT location_name FROM location_lst WHERE location = 'CFB'")).value(0));
    EXPECT_EQ(window->rowCount(),
              static_cast<int>(number(QStringLiteral("SELECT count(*) FROM loca_comp_lst"))));
    EXPECT_TRUE(window->isKeyEnabled(QStringLiteral("Modify")));

    // The grants are emptied before the workstations, so no user_comp_lst row is left naming a
    // deleted workstation.
    execute(QStringLiteral("DELETE FROM user_comp_lst"));
    execute(QStringLiteral("DELETE FROM loca_comp_lst"));
    // reload rereads the emptied tables. With no rows, Modify and Delete are both disabled.
    window->reload();
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Modify"))) << "nothing to modify in an empty list";
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Delete")));
}

TEST_P(ComputerWindow, NewNameTypedInLowerCaseWithATrailingBlankIsStoredTrimmedInUpperCase) {
    // The callback runs when the editor opens inside subOperate, so its EXPECT checks the field in
    // the middle of editing. For the input "pc-new " the field already reads "PC-NEW".
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        workstation(QStringLiteral("pc-new "), QStringLiteral(" 10.9.9.9 "), QStringLiteral("CFB"))(editor);
        EXPECT_EQ(nameField(editor)->text(), QStringLiteral("PC-NEW"))
            << "the name is normalised as it is typed";
    });
    window->subOperate(QStringLiteral("New"));
    // outcome records the editor's caption and whether it stayed open. An editor that stays open
    // means the save was refused.
    EXPECT_EQ(driver->outcome.caption, QStringLiteral("计算机管理-新增"));
    EXPECT_FALSE(driver->outcome.stayedOpen);
    EXPECT_EQ(stored(QStringLiteral("PC-NEW")), QStringList{QStringLiteral("PC-NEW:10.9.9.9:CFB")});
    // A new workstation is granted to every system operator and to no one else.
    EXPECT_EQ(grantedTo(QStringLiteral("PC-NEW")), systemOperators());
    EXPECT_EQ(grantedTo(QStringLiteral("PC-NEW")).size(), 2) << "ROOT and the demo's system operator";
    // The New path writes exactly one log_detl row of type 60013, whose data1 holds the stored
    // name.
    EXPECT_EQ(column(QStringLiteral("SELECT data1 FROM log_detl WHERE log_type = '60013'")),
              QStringList{QStringLiteral("PC-NEW")});
    EXPECT_EQ(window->keyOf(window->currentRow()), QStringList{QStringLiteral("PC-NEW")})
        << "the cursor is on the new workstation";
}

TEST_P(ComputerWindow, TakenNameInAnyCaseShowsEXT101AndWritesNothing) {
    // lab-9 is stored in lower case so that the duplicate check is tested in both directions:
    // "cf-01" against the stored "CF-01", and "LAB-9" against the stored "lab-9".
    execute(QStringLiteral("INSERT INTO loca_comp_lst (comp_name, comp_ip, location) "
                           "VALUES ('lab-9', '10.0.0.9', 'CFB')"));
    const QStringList before = tables();
    for (const char* name : {"cf-01", "LAB-9"}) {
        // Clearing the messages on each pass makes the size check prove that each refused attempt
        // showed exactly one message.
        messages.clear();
        const auto driver = testsupport::onNextEditor(
            workstation(QLatin1String(name), QStringLiteral("1.1.1.1"), QStringLiteral("BMB")));
        window->subOperate(QStringLiteral("New"));
        EXPECT_TRUE(driver->outcome.stayedOpen) << name;
        EXPECT_EQ(lastMessage(), LIB_GetMsgText(QStringLiteral("EXT101"))) << name;
        EXPECT_EQ(messages.shown().size(), 1u) << name;
    }
    // The refusals wrote nothing to either table and no log row.
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(logRows("60013"), 0);
}

TEST_P(ComputerWindow, RequiredFieldsKeepTheEditorOpen) {
    // Each case leaves one required field blank. The first has a name of only blanks, which is
    // empty once trimmed. The second has an empty location code, so no location is chosen. The
    // address is empty in both.
    const struct {
        const char* name;
        const char* location;
        const char* message;
    } cases[] = {
        {"  ", "CFB", "计算机名称不能为空！"},
        {"PC-X", "", "馆藏地不能为空！"},
    };
    const QStringList before = tables();
    for (const auto& c : cases) {
        const auto driver = testsupport::onNextEditor(
            workstation(QString::fromUtf8(c.name), {}, QString::fromUtf8(c.location)));
        window->subOperate(QStringLiteral("New"));
        EXPECT_TRUE(driver->outcome.stayedOpen) << c.message;
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(tables(), before);
}

TEST_P(ComputerWindow, ModifyChangesAddressAndLocationOfTheSelectedWorkstationOnly) {
    // Modify opens the editor filled from the selected row, with the name read-only. Only CF-01
    // takes the new address and location; BM-01's row is checked to show it is untouched.
    select("CF-01");
    const QStringList grants = grantedTo(QStringLiteral("CF-01"));
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        EXPECT_EQ(nameField(editor)->text(), QStringLiteral("CF-01"));
        EXPECT_TRUE(nameField(editor)->isReadOnly()) << "the name is the key";
        EXPECT_EQ(addressField(editor)->text(), QStringLiteral("10.1.2.11"));
        EXPECT_EQ(locationList(editor)->currentData().toString(), QStringLiteral("CFB"));
        addressField(editor)->setText(QStringLiteral("10.1.2.99"));
        locationList(editor)->setCurrentIndex(locationList(editor)->findData(QStringLiteral("BMB")));
    });
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_EQ(driver->outcome.caption, QStringLiteral("计算机管理-修改"));
    EXPECT_EQ(stored(QStringLiteral("CF-01")), QStringList{QStringLiteral("CF-01:10.1.2.99:BMB")});
    EXPECT_EQ(stored(QStringLiteral("BM-01")), QStringList{QStringLiteral("BM-01:10.1.2.21:BMB")});
    // The grants are the same before and after, and the Modify path writes one log row of type
    // 60014 naming CF-01.
    EXPECT_EQ(grantedTo(QStringLiteral("CF-01")), grants) << "a modify grants nothing";
    EXPECT_EQ(column(QStringLiteral("SELECT data1 FROM log_detl WHERE log_type = '60014'")),
              QStringList{QStringLiteral("CF-01")});
}

// A name stored before workstation names were kept in upper case is still the row's key.
TEST_P(ComputerWindow, ModifyOfANameStoredInLowerCaseUpdatesThatRow) {
    // The row is inserted directly in lower case, and reload makes it appear in the list so select
    // can find it by its exact stored key.
    execute(QStringLiteral(
        "INSERT INTO loca_comp_lst (comp_name, comp_ip, location) VALUES ('vm', '127.0.0.1', 'BMB')"));
    window->reload();
    select("vm");
    const auto driver = testsupport::onNextEditor(
        [](ListEditor& editor) { addressField(editor)->setText(QStringLiteral("10.9.9.9")); });
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_FALSE(driver->outcome.stayedOpen);
    // The single line found still begins with "vm": the update changed the stored row without
    // rewriting its name, and it added no "VM" row, which stored() would also have returned.
    EXPECT_EQ(stored(QStringLiteral("VM")), QStringList{QStringLiteral("vm:10.9.9.9:BMB")});
}

TEST_P(ComputerWindow, ModifyOfAWorkstationDeletedElsewhereSaysItIsGoneAndStoresNothing) {
    select("BM-01");
    // A second connection deletes BM-01, first its grants and then the workstation, while the
    // editor is still open. The save that follows therefore finds no row to update.
    const auto driver = testsupport::onNextEditor([this](ListEditor& editor) {
        addressField(editor)->setText(QStringLiteral("10.9.9.9"));
        const auto other = database->connect();
        other->execute(QStringLiteral("DELETE FROM user_comp_lst WHERE comp_name = 'BM-01'"));
        other->execute(QStringLiteral("DELETE FROM loca_comp_lst WHERE comp_name = 'BM-01'"));
    });
    messages.clear();
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_TRUE(stored(QStringLiteral("BM-01")).isEmpty());
    // The message names the workstation. Nothing is stored back and no 60014 log row is written.
    EXPECT_EQ(lastMessage(), QStringLiteral("计算机 BM-01已被其他工作站删除，本次修改未保存。"));
    EXPECT_EQ(logRows("60014"), 0);
}

TEST_P(ComputerWindow, DeleteRemovesTheWorkstationWithItsOperatorsPermissions) {
    // CF-01 must have more than one grant, so the delete has several grant rows to remove. BM-01's
    // grants are kept to show that only CF-01's grants go.
    ASSERT_GT(grantedTo(QStringLiteral("CF-01")).size(), 1);
    const QStringList others = grantedTo(QStringLiteral("BM-01"));
    select("CF-01");
    // answerNext pre-answers the confirmation that Delete asks for, so the delete goes ahead.
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_TRUE(stored(QStringLiteral("CF-01")).isEmpty());
    EXPECT_TRUE(grantedTo(QStringLiteral("CF-01")).isEmpty());
    EXPECT_EQ(grantedTo(QStringLiteral("BM-01")), others);
    EXPECT_EQ(column(QStringLiteral("SELECT data1 FROM log_detl WHERE log_type = '60015'")),
              QStringList{QStringLiteral("CF-01")});
    EXPECT_EQ(window->findRow({QStringLiteral("CF-01")}), -1);
}

TEST_P(ComputerWindow, FailureInTheMiddleOfEachSaveLeavesTheTablesAsTheyWere) {
    // The three refusals make each action fail partway. New is refused at the PC-BAD grant after
    // the workstation insert. Modify is refused at the loca_comp_lst update. Delete is refused at
    // the loca_comp_lst delete, after the grants were removed.
    refuseValue(QStringLiteral("user_comp_lst"), QStringLiteral("comp_name"), QStringLiteral("PC-BAD"));
    refuseEvery(QStringLiteral("UPDATE"), QStringLiteral("loca_comp_lst"));
    refuseEvery(QStringLiteral("DELETE"), QStringLiteral("loca_comp_lst"));
    const QStringList before = tables();

    messages.clear();
    const auto created = testsupport::onNextEditor([](ListEditor& editor) {
        workstation(QStringLiteral("pc-bad"), QStringLiteral("10.0.0.1"), QStringLiteral("CFB"))(editor);
    });
    window->subOperate(QStringLiteral("New"));
    EXPECT_TRUE(created->outcome.stayedOpen) << "the grant failed after the workstation was stored";
    EXPECT_FALSE(messages.shown().empty());
    // A failure after the insert must not be reported as a taken name, so the message is anything
    // but EXT101.
    EXPECT_NE(lastMessage(), LIB_GetMsgText(QStringLiteral("EXT101")));

    select("CF-01");
    const auto modified = testsupport::onNextEditor(
        [](ListEditor& editor) { addressField(editor)->setText(QStringLiteral("10.1.2.12")); });
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_TRUE(modified->outcome.stayedOpen);

    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    // Equal snapshots after all three failures show that each save was undone whole, including the
    // grants that Delete had already removed.
    EXPECT_EQ(tables(), before) << "the permissions deleted first are back";
    // No log row is written for any of the three failed saves, and CF-01 stays in the list.
    EXPECT_EQ(logRows("60013") + logRows("60014") + logRows("60015"), 0);
    EXPECT_NE(window->findRow({QStringLiteral("CF-01")}), -1);
}

// The other client stores the same name and commits while this one saves: it holds the write
// (SQLite) or the uncommitted key (PostgreSQL) until after this save has begun.
TEST_P(ComputerWindow, TwoClientsCreatingTheSameWorkstationEndWithOneRowAndEXT101ForTheLoser) {
    // otherStored is fulfilled once the other connection's inserts are done but not yet committed.
    // Waiting on it starts this client's New while that transaction is still open, and the 400 ms
    // sleep keeps it open past the start of the save.
    std::promise<void> otherStored;
    std::thread otherClient([this, &otherStored] {
        auto other = database->connect();
        other->begin();
        other->execute(QStringLiteral("INSERT INTO loca_comp_lst (comp_name, comp_ip, location) "
                                      "VALUES ('RACE-1', '10.7.7.7', 'BMB')"));
        other->execute(
            QStringLiteral("INSERT INTO user_comp_lst (wkr_no, comp_name) VALUES ('ROOT', 'RACE-1')"));
        otherStored.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        other->commit();
    });
    otherStored.get_future().wait();
    messages.clear();
    const auto driver = testsupport::onNextEditor(
        workstation(QStringLiteral("race-1"), QStringLiteral("10.8.8.8"), QStringLiteral("CFB")));
    window->subOperate(QStringLiteral("New"));
    // join runs before the checks, so the other client's commit has happened when the rows are
    // read.
    otherClient.join();
    EXPECT_TRUE(driver->outcome.stayedOpen);
    EXPECT_EQ(lastMessage(), LIB_GetMsgText(QStringLiteral("EXT101")));
    // "race-1" is typed and normalised to RACE-1, so it collides with the other client's row. The
    // winner's address, location and single ROOT grant are unchanged, which shows the loser added
    // nothing.
    EXPECT_EQ(stored(QStringLiteral("RACE-1")), QStringList{QStringLiteral("RACE-1:10.7.7.7:BMB")})
        << "the winner's row is left as it stored it";
    EXPECT_EQ(grantedTo(QStringLiteral("RACE-1")), QStringList{QStringLiteral("ROOT")});
    EXPECT_EQ(logRows("60013"), 0);
}

// Each TEST_P runs once per engine that testEngines lists, with engineName giving the instance's
// name.
INSTANTIATE_TEST_SUITE_P(Engines, ComputerWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
