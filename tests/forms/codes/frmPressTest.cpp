/*
 * Drives the publisher list window through New, Modify, Delete and Search on each test database
 * engine, and checks the press table, the log_detl rows and the messages shown. Each test queues
 * an editor action with testsupport::onNextEditor before it calls subOperate. The queued lambda
 * fills or reads the editor fields once the editor opens, and the returned driver records the
 * caption and whether the dialog stayed open. Rows are told apart by code and name together: the
 * demo list holds two rows under 7-80, and only the exact pair is refused, changed or deleted.
 */
#include "codes/frmPress.h"

#include "LibMsg.h"
#include "basLibCommon.h"
#include "codes/frmPressEdit.h"
#include "support/EditorDriver.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Finds an editor line edit by its object name. Callers dereference the result directly, so a
// wrong name stops the test instead of being skipped.
QLineEdit* field(const ListEditor& editor, const char* name) {
    return editor.findChild<QLineEdit*>(QLatin1String(name));
}
// The country combo box, whose item data holds the country code that publisher() selects through
// findData.
QComboBox* countryList(const ListEditor& editor) {
    return editor.findChild<QComboBox*>(QStringLiteral("cboCountry"));
}

// The demo list holds two publishers under the prefix 7-80 and several under 7-1.
class PressWindow : public testsupport::OpenWindowTest<frmPress> {
protected:
    // Fills the editor with a publisher; the country is chosen when given.
    static std::function<void(ListEditor&)> publisher(const QString& code, const QString& name,
                                                      const QString& country = QStringLiteral("CN"),
                                                      const QString& remark = {}) {
        // Captures every argument by value, because the lambda runs later, when subOperate opens
        // the editor, after publisher() has returned.
        return [=](ListEditor& editor) {
            field(editor, "txtPressCode")->setText(code);
            field(editor, "txtPressName")->setText(name);
            // The remark is always set, so the empty default clears any text the editor showed.
            field(editor, "txtRemark")->setText(remark);
            // findData returns -1 for a code that is not in the list, so an empty country leaves
            // no current item; the required-field test relies on this.
            countryList(editor)->setCurrentIndex(countryList(editor)->findData(country));
        };
    }
    // The names are returned in name order, so two lists compare equal only when the same rows
    // exist. The code is pasted into the SQL text as given.
    QStringList namesOf(const QString& code) {
        return column(
            QStringLiteral("SELECT press_name FROM press WHERE press_code = '%1' ORDER BY press_name")
                .arg(code));
    }
    QString lastMessage() const {
        // Returns an empty string when no message has been shown, so comparing it after
        // messages.clear() never reads past the end of the list.
        return messages.shown().empty() ? QString() : messages.shown().back().text;
    }
    // Sets the text and the column, then runs the window's Search operation. Tests call it
    // repeatedly to continue on from the current row.
    void search(const char* text, frmPress::SearchColumn by = frmPress::ByCode) {
        window->searchField()->setText(QString::fromUtf8(text));
        window->searchColumn()->setCurrentIndex(by);
        window->subOperate(QStringLiteral("Search"));
    }
};

TEST_P(PressWindow, SameCodeAndNameIsRefusedSameCodeWithAnotherNameIsAdded) {
    // The names under 7-80 before the test, so the checks can show that the refused New adds
    // nothing and the accepted New adds exactly one row.
    const QStringList before = namesOf(QStringLiteral("7-80"));
    const int logged = logRows("60020");
    // The demo list already holds this code and name pair, so the editor must refuse it, show
    // ESC110 and stay open.
    const auto refused =
        testsupport::onNextEditor(publisher(QStringLiteral("7-80"), QStringLiteral("群众出版社")));
    window->subOperate(QStringLiteral("New"));
    EXPECT_EQ(refused->outcome.caption, QStringLiteral("新增- 出版社管理"));
    EXPECT_TRUE(refused->outcome.stayedOpen);
    EXPECT_EQ(lastMessage(), LIB_GetMsgText(QStringLiteral("ESC110")));
    EXPECT_EQ(namesOf(QStringLiteral("7-80")), before);

    // The same code, padded with blanks, under a new name. The pair is new, so it is stored once
    // the code is trimmed to 7-80.
    const auto added = testsupport::onNextEditor(publisher(
        QStringLiteral(" 7-80 "), QStringLiteral("东方出版社"), QStringLiteral("CN"), QStringLiteral("新")));
    window->subOperate(QStringLiteral("New"));
    EXPECT_FALSE(added->outcome.stayedOpen);
    EXPECT_EQ(namesOf(QStringLiteral("7-80")).size(), before.size() + 1) << "code and name are trimmed";
    EXPECT_EQ(logRows("60020"), logged + 1);
    // The single log row of this type carries the trimmed code in data1 and the name in data2.
    EXPECT_EQ(column(QStringLiteral("SELECT data1 || '|' || data2 FROM log_detl WHERE log_type = '60020'")),
              QStringList{QStringLiteral("7-80|东方出版社")});
    ASSERT_GE(window->currentRow(), 0);
    EXPECT_EQ(window->keyOf(window->currentRow()),
              (QStringList{QStringLiteral("7-80"), QStringLiteral("东方出版社")}))
        << "the cursor is on the new publisher";
    // publisher() never touches the fax field, so this checks that a blank field is written as
    // NULL rather than as an empty string.
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT count(*) FROM press WHERE press_name = '东方出版社' AND press_fax IS NULL")),
              QStringList{QStringLiteral("1")})
        << "an empty field is stored as NULL";
}

TEST_P(PressWindow, RequiredFieldsKeepTheEditorOpen) {
    // Each case blanks one required field. The code case uses two spaces to show that blanks alone
    // count as empty.
    const struct {
        const char* code;
        const char* name;
        const char* country;
        const char* message;
    } cases[] = {
        {"  ", "某出版社", "CN", "出版社代码不能为空！"},
        {"7-99", "", "CN", "出版社名称不能为空！"},
        {"7-99", "某出版社", "", "国别代码不能为空"},
    };
    // Every case uses code 7-99, which has no row, so the check after the loop proves that none of
    // the refused attempts stored anything.
    for (const auto& c : cases) {
        const auto driver = testsupport::onNextEditor(
            publisher(QString::fromUtf8(c.code), QString::fromUtf8(c.name), QString::fromUtf8(c.country)));
        window->subOperate(QStringLiteral("New"));
        EXPECT_TRUE(driver->outcome.stayedOpen) << c.message;
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
    }
    EXPECT_TRUE(namesOf(QStringLiteral("7-99")).isEmpty());
}

TEST_P(PressWindow, ARegistrationDateThatIsNoDateIsRefusedByItsCaption) {
    // Three texts that are not valid yyyy-MM-dd dates and one real leap day. Only the leap day may
    // reach the table, and it is stored exactly as typed.
    const struct {
        const char* typed;
        bool stored;
    } cases[] = {{"2026-02-30", false}, {"2026-13-01", false}, {"20260213", false}, {"2028-02-29", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Removes a row left by an earlier case and clears the messages, so the query and
        // lastMessage reflect only this case.
        execute(QStringLiteral("DELETE FROM press WHERE press_code = '7-99'"));
        messages.clear();
        // Captures the case by reference. This holds because the lambda runs inside subOperate in
        // the same iteration, while c is still alive.
        const auto driver = testsupport::onNextEditor([&c](ListEditor& editor) {
            publisher(QStringLiteral("7-99"), QStringLiteral("某出版社"))(editor);
            field(editor, "txtRegDate")->setText(QLatin1String(c.typed));
        });
        window->subOperate(QStringLiteral("New"));
        EXPECT_EQ(driver->outcome.stayedOpen, !c.stored);
        EXPECT_EQ(column(QStringLiteral("SELECT reg_date FROM press WHERE press_code = '7-99'")),
                  c.stored ? QStringList{QLatin1String(c.typed)} : QStringList{});
        if (!c.stored) {
            // The refusal only has to name the field by its caption, so the check looks for the
            // caption text instead of a whole message.
            EXPECT_TRUE(lastMessage().contains(QStringLiteral("登记日期"))) << lastMessage().toStdString();
        }
    }
}

TEST_P(PressWindow, ModifyChangesOnlyTheRowItWasOpenedOn) {
    // Two rows share code 7-80, so the row is found by its code and name together.
    window->setCurrentRow(window->findRow({QStringLiteral("7-80"), QStringLiteral("群众出版社")}));
    // These checks run when the editor opens, before anything is typed, so they see the stored
    // row.
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        EXPECT_EQ(field(editor, "txtAddress")->text(), QStringLiteral("北京")) << "the row is read";
        EXPECT_EQ(countryList(editor)->currentData().toString(), QStringLiteral("CN"));
        field(editor, "txtPressName")->setText(QStringLiteral("群众出版社（新）"));
        field(editor, "txtAddress")->setText(QStringLiteral("北京市"));
    });
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_EQ(driver->outcome.caption, QStringLiteral("修改- 出版社管理"));
    // The other 7-80 row keeps its name and address. This shows the update is keyed on the old
    // name as well as the code.
    EXPECT_EQ(namesOf(QStringLiteral("7-80")),
              (QStringList{QStringLiteral("中国社会科学出版社"), QStringLiteral("群众出版社（新）")}));
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT press_address FROM press WHERE press_code = '7-80' ORDER BY press_name")),
              (QStringList{QStringLiteral("北京"), QStringLiteral("北京市")}));
    EXPECT_EQ(logRows("60021"), 1);
    // The cursor follows the changed row under its new name.
    EXPECT_EQ(window->keyOf(window->currentRow()),
              (QStringList{QStringLiteral("7-80"), QStringLiteral("群众出版社（新）")}));
}

TEST_P(PressWindow, ModifyOfARowDeletedMeanwhileIsReportedNotTakenForASave) {
    window->setCurrentRow(window->findRow({QStringLiteral("7-04"), QStringLiteral("高等教育出版社")}));
    // Deletes the row after the editor has read it but before the save, so the update finds no row
    // to change.
    const auto driver = testsupport::onNextEditor([this](ListEditor& editor) {
        execute(QStringLiteral("DELETE FROM press WHERE press_code = '7-04'"));
        field(editor, "txtRemark")->setText(QStringLiteral("改"));
    });
    messages.clear();
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_TRUE(driver->outcome.stayedOpen);
    EXPECT_FALSE(messages.shown().empty()) << "the failure is reported";
    EXPECT_TRUE(namesOf(QStringLiteral("7-04")).isEmpty()) << "nothing is stored in its place";
    // An update that changed no row writes no 60021 log row.
    EXPECT_EQ(logRows("60021"), 0);
}

TEST_P(PressWindow, DeleteRemovesOnlyTheRowWithBothCodeAndName) {
    window->setCurrentRow(window->findRow({QStringLiteral("7-80"), QStringLiteral("群众出版社")}));
    // Queues OK as the answer to the question Delete asks before it removes anything.
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(namesOf(QStringLiteral("7-80")), QStringList{QStringLiteral("中国社会科学出版社")});
    // The delete log row names the removed pair as code|name.
    EXPECT_EQ(column(QStringLiteral("SELECT data1 || '|' || data2 FROM log_detl WHERE log_type = '60022'")),
              QStringList{QStringLiteral("7-80|群众出版社")});
}

TEST_P(PressWindow, SearchGoesOnFromTheCurrentRowToTheEndOfTheList) {
    QStringList found;
    search("7-1");
    const int first = window->currentRow();
    // Searches again until the end message appears. Its text starts with the prefix checked here,
    // and the bound of ten ends the loop if that message never comes.
    for (int i = 0; i < 10 && !lastMessage().startsWith(QStringLiteral("向下")); ++i) {
        // Records the code of each hit before the next search, so found lists the hits in list
        // order.
        found << window->cell(window->currentRow(), frmPressEdit::Code);
        messages.clear();
        search("7-1");
    }
    EXPECT_EQ(lastMessage(), QStringLiteral("向下搜索全部完成！"));
    EXPECT_EQ(messages.shown().back().kind, MsgKind::Information) << "the end of a search is no error";
    // The hits must be every code starting with 7-1 in code order. This shows each search
    // continues from the row after the previous hit and stops at the end of the list.
    EXPECT_EQ(found, column(QStringLiteral(
                         "SELECT press_code FROM press WHERE press_code LIKE '7-1%' ORDER BY press_code")));
    EXPECT_EQ(window->cell(first, frmPressEdit::Code), QStringLiteral("7-100"))
        << "the first search starts at the top";

    // Going back to row 0 with a different text starts the search from the top.
    window->setCurrentRow(0);
    search("人民", frmPress::ByName);
    EXPECT_EQ(window->cell(window->currentRow(), frmPressEdit::Name), QStringLiteral("人民文学出版社"))
        << "another text searches from the top again";
    // The same text a second time moves on to the next name that matches.
    search("人民", frmPress::ByName);
    EXPECT_EQ(window->cell(window->currentRow(), frmPressEdit::Name), QStringLiteral("人民邮电出版社"));

    messages.clear();
    // A code that matches no row gets the not-found message.
    search("9-9");
    EXPECT_EQ(lastMessage(), QStringLiteral("无该出版社！"));
    // Blank text counts as no search text and shows library message ESC901.
    search("  ");
    EXPECT_EQ(lastMessage(), LIB_GetMsgText(QStringLiteral("ESC901")));
}

TEST_P(PressWindow, FailedSaveLeavesTheTableAsItWas) {
    // After refuseValue for press.remark with BAD, both saves below are expected to fail when they
    // are stored, not during field validation.
    refuseValue(QStringLiteral("press"), QStringLiteral("remark"), QStringLiteral("BAD"));
    // A snapshot of every row as code, name and remark, compared after both failures.
    const QStringList before = column(
        QStringLiteral("SELECT press_code || press_name || coalesce(remark, '') FROM press ORDER BY 1"));
    const auto added = testsupport::onNextEditor(publisher(QStringLiteral("7-99"), QStringLiteral("某出版社"),
                                                           QStringLiteral("CN"), QStringLiteral("BAD")));
    messages.clear();
    window->subOperate(QStringLiteral("New"));
    EXPECT_TRUE(added->outcome.stayedOpen) << "the dialog stays open";
    EXPECT_FALSE(messages.shown().empty()) << "the failure is reported";
    // Row 0 is an existing publisher, so this Modify changes only its remark.
    window->setCurrentRow(0);
    const auto modified = testsupport::onNextEditor(
        [](ListEditor& editor) { field(editor, "txtRemark")->setText(QStringLiteral("BAD")); });
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_TRUE(modified->outcome.stayedOpen);
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT press_code || press_name || coalesce(remark, '') FROM press ORDER BY 1")),
              before);
    // Neither failed save may leave a New or a Modify log row.
    EXPECT_EQ(logRows("60020") + logRows("60021"), 0);
}

// Runs every test once for each engine from testEngines, with each run named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, PressWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
