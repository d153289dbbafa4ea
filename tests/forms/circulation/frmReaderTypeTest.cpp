/*
 * Tests the reader type window and its editor, frmReaderTypeEdit, once for each test engine.
 * Editors are built directly in New or Modify mode with the window as parent, filled through their
 * named fields and chkFlag check boxes, and accepted. Tests then read reader_type columns by code
 * and count the log rows. The window proposes the next free code, and a newly saved type reaches
 * the window's list through the editor's saved signal.
 */
#include "circulation/frmReaderType.h"

#include "LibMsg.h"
#include "basLibCommon.h"
#include "circulation/frmReaderTypeEdit.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using Edit = frmReaderTypeEdit;

// Finds an editor text field by its object name.
QLineEdit* field(const Edit& editor, const char* name) {
    return editor.findChild<QLineEdit*>(QLatin1String(name));
}
// Finds check box chkFlagN of the editor.
QCheckBox* flag(const Edit& editor, int number) {
    return editor.findChild<QCheckBox*>(QStringLiteral("chkFlag%1").arg(number));
}

class ReaderTypeWindow : public testsupport::OpenWindowTest<frmReaderType> {
protected:
    // Returns the first value of the column expression for the given code, or an empty string when
    // no such row exists.
    QString stored(const char* columns, const char* code) {
        return column(QStringLiteral("SELECT %1 FROM reader_type WHERE redr_type_code = '%2'")
                          .arg(QLatin1String(columns), QLatin1String(code)))
            .value(0);
    }
    // Opens the window afresh so that it reads the table as it is now.
    void reopen() {
        window = std::make_unique<testsupport::Opened<frmReaderType>>();
        ASSERT_TRUE(window->opened());
    }
};

TEST_P(ReaderTypeWindow, ProposesTheFirstGapElsePastTheLastCode) {
    // The proposal is the first gap from 01 upward, else one past the last code. For example,
    // 01,02,05 gives 03; 01,02,03 gives 04; an empty table gives 01.
    const struct {
        const char* codes;
        const char* proposal;
    } cases[] = {{"01,02,05", "03"}, {"01,02,03", "04"}, {"", "01"}};
    for (const auto& c : cases) {
        // Loans, cards and readers are emptied before reader_type, so that no reader still uses a
        // type being deleted.
        for (const char* table : {"lend_lst", "reader_cert", "reader", "reader_type"})
            execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        for (const QString& code : QString::fromLatin1(c.codes).split(QLatin1Char(','), Qt::SkipEmptyParts))
            execute(
                QStringLiteral("INSERT INTO reader_type (redr_type_code, redr_type_name) VALUES ('%1', 'x')")
                    .arg(code));
        reopen();
        EXPECT_EQ(window->proposedCode(), QLatin1String(c.proposal)) << c.codes;
    }
}

TEST_P(ReaderTypeWindow, NewTypeIsSavedAndTheEditorStaysOpenForTheNext) {
    // The demo data makes the proposed code 08.
    Edit editor(Edit::New, {}, window->proposedCode(), window.get());
    // Connected so that the window shows the type once it is saved.
    QObject::connect(&editor, &Edit::saved, window.get(), &frmReaderType::showCode);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("新增-读者类型管理"));
    EXPECT_EQ(field(editor, "txtCode")->text(), QStringLiteral("08"));
    EXPECT_TRUE(flag(editor, 0)->isChecked());
    EXPECT_TRUE(flag(editor, 1)->isChecked());
    field(editor, "txtCode")->setText(QStringLiteral("09"));
    field(editor, "txtName")->setText(QStringLiteral(" 进修生 "));
    field(editor, "txtMaxPregQty")->setText(QStringLiteral("4"));
    flag(editor, 5)->setChecked(true);
    editor.show();
    // Accepting a new type saves it and keeps the editor open. The editor moves on to the code
    // after 09, clears the name, checks flags 0 and 1 again and clears flag 5.
    editor.accept();

    EXPECT_TRUE(editor.isVisible()) << "the editor stays open";
    EXPECT_EQ(field(editor, "txtCode")->text(), QStringLiteral("10"));
    EXPECT_TRUE(field(editor, "txtName")->text().isEmpty());
    EXPECT_TRUE(flag(editor, 0)->isChecked());
    EXPECT_TRUE(flag(editor, 1)->isChecked());
    EXPECT_FALSE(flag(editor, 5)->isChecked());
    // The name is stored without its surrounding spaces.
    EXPECT_EQ(stored("redr_type_name || '|' || max_preg_qty || '|' || curriculum_flag", "09"),
              QStringLiteral("进修生|4|1"));
    EXPECT_EQ(
        stored("coalesce(max_lend_qty, -1) || '|' || CAST(deposit_base AS INTEGER) || '|' || max_credit",
               "09"),
        QStringLiteral("-1|0|0"))
        << "an empty loan limit is stored empty, an empty deposit and credit as 0";
    EXPECT_EQ(stored("resp_wkr", "09"), QStringLiteral("ROOT"));
    EXPECT_EQ(logRows("60027"), 1);
    EXPECT_EQ(window->cell(window->currentRow(), 0), QStringLiteral("09")) << "the manager shows it";
    editor.reject();
}

TEST_P(ReaderTypeWindow, TheProceduresGetTheirArgumentListsAndClearTheSpareAttribute) {
    // Sets the spare attribute, so the save can be seen clearing it to NULL.
    execute(QStringLiteral("UPDATE reader_type SET redr_attr_3 = '1' WHERE redr_type_code = '06'"));
    window->setCurrentRow(window->findRow({QStringLiteral("06")}));
    Edit editor(Edit::Modify, {QStringLiteral("06")}, {}, window.get());
    // load fills the editor from the stored row; in Modify the code field is locked.
    ASSERT_TRUE(editor.load());
    EXPECT_FALSE(field(editor, "txtCode")->isEnabled());
    EXPECT_EQ(field(editor, "txtDepositBase")->text(), QStringLiteral("200"));
    // A cleared deposit is stored as 0, as it is for a new type.
    field(editor, "txtDepositBase")->clear();
    field(editor, "txtMaxLendQty")->setText(QStringLiteral("6"));
    editor.show();
    editor.accept();
    EXPECT_FALSE(editor.isVisible()) << "a change closes the editor";
    EXPECT_EQ(
        stored("coalesce(redr_attr_3, 'NULL') || '|' || CAST(deposit_base AS INTEGER) || '|' || max_lend_qty",
               "06"),
        QStringLiteral("NULL|0|6"));
    EXPECT_EQ(logRows("60028"), 1);

    // Calling the procedure with two arguments fails, so the call returns a nonzero result.
    gstrSQL = QStringLiteral(" XT_reader_type '06','x'");
    EXPECT_NE(LIB_DB_CallProc(gstrSQL, 0), 0) << "twenty arguments or none";
}

TEST_P(ReaderTypeWindow, EmptyCodeIsRefusedAndATypeInUseIsNotDeleted) {
    Edit editor(Edit::New, {}, {}, window.get());
    field(editor, "txtCode")->setText(QStringLiteral("  "));
    editor.show();
    editor.accept();
    // A code made only of spaces is refused as empty.
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("读者类型代码不能为空！"));
    editor.reject();

    // Type 01 is confirmed for deletion, but readers still use it, so the database refuses. The
    // refusal is reported and no 60029 row is written.
    window->setCurrentRow(window->findRow({QStringLiteral("01")}));
    messages.answerNext(MsgOk);
    messages.clear();
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(stored("redr_type_code", "01"), QStringLiteral("01")) << "readers still use it";
    EXPECT_GE(messages.shown().size(), 2U) << "the database's refusal is reported";
    EXPECT_EQ(logRows("60029"), 0);

    // No reader uses 07, so it is deleted and logged once.
    window->setCurrentRow(window->findRow({QStringLiteral("07")}));
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_TRUE(stored("redr_type_code", "07").isEmpty());
    EXPECT_EQ(logRows("60029"), 1);
}

TEST_P(ReaderTypeWindow, FailedSaveLeavesTheTableAsItWas) {
    // The database refuses the remark BAD, so the insert fails.
    refuseValue(QStringLiteral("reader_type"), QStringLiteral("remark"), QStringLiteral("BAD"));
    const QString before = column(QStringLiteral("SELECT count(*) FROM reader_type")).value(0);
    Edit editor(Edit::New, {}, QStringLiteral("08"), window.get());
    field(editor, "txtName")->setText(QStringLiteral("x"));
    field(editor, "txtRemark")->setText(QStringLiteral("BAD"));
    editor.show();
    editor.accept();
    EXPECT_EQ(field(editor, "txtCode")->text(), QStringLiteral("08")) << "nothing moved on";
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM reader_type")).value(0), before);
    EXPECT_EQ(logRows("60027"), 0);
    editor.reject();
}

INSTANTIATE_TEST_SUITE_P(Engines, ReaderTypeWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
