/*
 * Exercises the window that searches, adds, modifies and deletes highest class serials, and its
 * editing dialog, once for each test engine. The fixture creates a frmClsMan for each test and
 * destroys it before the base teardown. Edits go through onNextEditor, which hands the next editor
 * that opens to a fill callback, and results are read back from max_class_serial as one string per
 * row.
 */
#include "catalogue/frmClsMan.h"

#include "MessageService.h"
#include "SelectResultModel.h"
#include "catalogue/frmClassEdit.h"
#include "support/EditorDriver.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Controls are found by object name and are null when the name matches nothing.
QComboBox* choice(const QDialog& editor, const char* name) {
    return editor.findChild<QComboBox*>(QLatin1String(name));
}
QLineEdit* field(const QDialog& editor, const char* name) {
    return editor.findChild<QLineEdit*>(QLatin1String(name));
}
QPushButton* okButton(const QDialog& editor) {
    return editor.findChild<QDialogButtonBox*>(QStringLiteral("btnOkCancel"))->button(QDialogButtonBox::Ok);
}

class ClassSerialWindow : public testsupport::WindowTest {
protected:
    // The window is created only when the base setup neither skipped nor failed.
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window = std::make_unique<frmClsMan>();
    }
    void TearDown() override {
        // The window is destroyed before the base teardown runs.
        window.reset();
        WindowTest::TearDown();
    }
    QStringList stored() {
        // One string per row, for example "02:04:025.4:e:7": a null prefix becomes empty, and the
        // serial is cast to an integer so it prints without a fraction.
        return column(QStringLiteral("SELECT doc_type_code || ':' || cls_id || ':' || cls_no || ':' || "
                                     "COALESCE(class_prefix, '') || ':' || CAST(max_serial AS INTEGER) "
                                     "FROM max_class_serial ORDER BY 1"));
    }
    QStringList shownClasses() const {
        QStringList classes;
        // Column 4 of each shown row holds the class number.
        for (int row = 0; row < window->rowCount(); ++row)
            classes << window->model().shownText(row, 4);
        return classes;
    }
    void searchFor(const char* text) {
        window->searchField()->setText(QString::fromUtf8(text));
        window->search();
    }
    // The key fields are set only while txtClsNo is enabled, which is the case for a new entry.
    // The modify editor disables them, so the same callback then changes only the prefix and
    // serial. New entries get document type 02 and class scheme 04.
    static std::function<void(ListEditor&)> fill(const char* classNo, const char* prefix,
                                                 const char* serial) {
        return [=](ListEditor& editor) {
            if (field(editor, "txtClsNo")->isEnabled()) {
                choice(editor, "cboDocType")
                    ->setCurrentIndex(choice(editor, "cboDocType")->findData(QStringLiteral("02")));
                choice(editor, "cboClsId")
                    ->setCurrentIndex(choice(editor, "cboClsId")->findData(QStringLiteral("04")));
                field(editor, "txtClsNo")->setText(QString::fromUtf8(classNo));
            }
            field(editor, "txtPrefix")->setText(QString::fromUtf8(prefix));
            field(editor, "txtMaxSerial")->setText(QString::fromUtf8(serial));
        };
    }
    std::unique_ptr<frmClsMan> window;
};

TEST_P(ClassSerialWindow, LowerCaseSearchFindsUpperCaseClassesBeginningWithIt) {
    // ATP3 contains TP3 but does not begin with it, so it must not be found: the search matches
    // the start of the class number only.
    execute(QStringLiteral("INSERT INTO max_class_serial (doc_type_code, cls_id, cls_no, max_serial) "
                           "VALUES ('01', '01', 'ATP3', 1)"));
    EXPECT_FALSE(window->button(QStringLiteral("cmdSearch"))->isEnabled());
    window->searchField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(window->button(QStringLiteral("cmdSearch"))->isEnabled()) << "blanks are no search";

    // The typed text is trimmed and upper-cased before searching, and the field shows it that way.
    searchFor(" tp3 ");
    EXPECT_EQ(window->searchField()->text(), QStringLiteral("TP3"));
    EXPECT_EQ(shownClasses(), (QStringList{"TP311.13", "TP312"})) << "ATP3 holds TP3 only further on";
    EXPECT_EQ(window->model().shownText(0, 1), QStringLiteral("中文图书"));
    EXPECT_EQ(window->model().shownText(0, 3), QStringLiteral("中图法"));
    EXPECT_EQ(window->keyOf(1), (QStringList{"01", "01", "TP312"}));
    EXPECT_TRUE(window->button(QStringLiteral("cmdModify"))->isEnabled());

    EXPECT_TRUE(messages.shown().empty()) << "a search that finds rows says nothing";
    // A search with no hits empties the list, disables Delete and shows one information message
    // naming the upper-cased text.
    searchFor("zz");
    EXPECT_EQ(window->rowCount(), 0);
    EXPECT_FALSE(window->button(QStringLiteral("cmdDelete"))->isEnabled());
    ASSERT_EQ(messages.shown().size(), 1U) << "a search that finds nothing says so";
    EXPECT_EQ(messages.shown()[0].kind, MsgKind::Information);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("没有找到分类号以“ZZ”开头的最大种次号。"));
}

TEST_P(ClassSerialWindow, PercentAndUnderscoreAreSearchedAsTyped) {
    // Each row holding % or _ has a partner that a wildcard reading would also match: "Q%" must
    // not find QX1, and "Q_" must not find QY2. Both Q!3 and Q!Z3 begin with "Q!", so both are
    // expected.
    for (const char* classNo : {"Q%1", "QX1", "Q_2", "QY2", "Q!3", "Q!Z3"})
        execute(QStringLiteral("INSERT INTO max_class_serial (doc_type_code, cls_id, cls_no, max_serial) "
                               "VALUES ('01', '01', '%1', 1)")
                    .arg(QLatin1String(classNo)));
    const struct {
        const char* typed;
        QStringList found;
    } cases[] = {
        {"q%", {QStringLiteral("Q%1")}},
        {"Q_", {QStringLiteral("Q_2")}},
        {"Q!", {QStringLiteral("Q!3"), QStringLiteral("Q!Z3")}},
    };
    for (const auto& c : cases) {
        searchFor(c.typed);
        EXPECT_EQ(shownClasses(), c.found) << c.typed;
    }
}

TEST_P(ClassSerialWindow, AddModifyAndDeleteThroughTheProceduresThenSearchAgain) {
    // The search for 025 is run first so the add can be seen to rerun it. "025.4 " is stored
    // trimmed, while the prefix "e" is kept in lower case.
    searchFor("025");
    const auto added = testsupport::onNextEditor(fill("025.4 ", "e", "7"));
    window->add();
    EXPECT_FALSE(added->outcome.stayedOpen);
    EXPECT_EQ(added->outcome.caption, QStringLiteral("新增-分类种次号"));
    EXPECT_TRUE(stored().contains(QStringLiteral("02:04:025.4:e:7")));
    EXPECT_EQ(shownClasses(), (QStringList{"025.04", "025.4"})) << "the search ran again";
    EXPECT_EQ(window->view()->currentIndex().row(), 1) << "on the saved row";

    window->setCurrentRow(1);
    const auto modified = testsupport::onNextEditor([](ListEditor& editor) {
        EXPECT_FALSE(choice(editor, "cboDocType")->isEnabled());
        EXPECT_FALSE(choice(editor, "cboClsId")->isEnabled());
        EXPECT_FALSE(field(editor, "txtClsNo")->isEnabled());
        EXPECT_EQ(field(editor, "txtClsNo")->text(), QStringLiteral("025.4"));
        fill("", "F", "12")(editor);
    });
    window->modify();
    // Modify keeps the key 02, 04, 025.4 and changes only the prefix and serial.
    EXPECT_EQ(modified->outcome.key, (QStringList{"02", "04", "025.4"}));
    EXPECT_TRUE(stored().contains(QStringLiteral("02:04:025.4:F:12")));
    EXPECT_EQ(stored().size(), 7);

    window->setCurrentRow(0);
    // Cancel keeps the row; the question ends with the class number of the current row.
    messages.answerNext(MsgCancel);
    window->remove();
    EXPECT_EQ(stored().size(), 7) << "No keeps the row";
    EXPECT_TRUE(messages.shown().back().text.endsWith(QStringLiteral("\n分类号：025.04")))
        << "the question names the class: " << messages.shown().back().text.toStdString();
    messages.answerNext(MsgOk);
    window->remove();
    EXPECT_FALSE(stored().contains(QStringLiteral("02:04:025.04:E:35")));
    EXPECT_EQ(shownClasses(), QStringList{"025.4"});
}

TEST_P(ClassSerialWindow, OkNeedsClassNumberAndSerialAndTheClassNumberTurnsUpperCase) {
    const struct {
        const char* classNo;
        const char* serial;
        bool ok;
    } cases[] = {{"tp", "1", true}, {" ", "1", false}, {"TP", "", false}, {"TP", " ", false}};
    for (const auto& c : cases) {
        frmClassEdit edit(ModalEditor::New, {});
        field(edit, "txtClsNo")->setText(QString::fromUtf8(c.classNo));
        field(edit, "txtMaxSerial")->setText(QString::fromUtf8(c.serial));
        EXPECT_EQ(okButton(edit)->isEnabled(), c.ok) << c.classNo << "|" << c.serial;
    }
    frmClassEdit edit(ModalEditor::New, {});
    field(edit, "txtClsNo")->setText(QStringLiteral("tp312"));
    // The class number is upper-cased when editing finishes.
    emit field(edit, "txtClsNo")->editingFinished();
    EXPECT_EQ(field(edit, "txtClsNo")->text(), QStringLiteral("TP312"));
}

TEST_P(ClassSerialWindow, FailedSaveLeavesTheTableAsItWas) {
    // With class_prefix "BAD" refused, both the add and the modify must leave their editor open,
    // report the failure and leave the table unchanged.
    refuseValue(QStringLiteral("max_class_serial"), QStringLiteral("class_prefix"), QStringLiteral("BAD"));
    const QStringList before = stored();
    const auto added = testsupport::onNextEditor(fill("X1", "BAD", "3"));
    window->add();
    EXPECT_TRUE(added->outcome.stayedOpen);
    searchFor("TP312");
    const auto modified = testsupport::onNextEditor(fill("", "BAD", "99"));
    window->modify();
    EXPECT_TRUE(modified->outcome.stayedOpen);
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(messages.shown().empty()) << "the failure is reported";
}

// Runs the suite once per engine returned by testEngines.
INSTANTIATE_TEST_SUITE_P(Engines, ClassSerialWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
