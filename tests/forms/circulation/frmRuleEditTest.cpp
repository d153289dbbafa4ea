/*
 * Drives the circulation rule editor and the rule list window through widgets looked up by object
 * name, and checks what each action leaves in circ_rule, the log table and the code cache. Each
 * test runs once per engine from testsupport::testEngines(). The fixture's base provides the
 * frmRuleEdit list window as window, and SetUp also clears the combinations of rule 1. Edits go
 * through leave(), which imitates typing and then leaving a field. accept() is called only after
 * show(), so isVisible() afterwards tells whether the editor closed. Stored values are read back
 * with SQL rather than from the widgets.
 */
#include "circulation/frmRuleEdit.h"

#include "CodeCache.h"
#include "GridExport.h"
#include "LibMsg.h"
#include "RuntimeEnv.h"
#include "StartAndExit.h"
#include "TestPaths.h"
#include "basLibCommon.h"
#include "circulation/frmRuleEditNew.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

using Rule = frmRuleEditNew;

// Editor fields are found by the object names txtField<n> and chkField<n>, where n is one of the
// field constants of frmRuleEditNew such as Rule::RuleNo; callers expect the widget to exist.
QLineEdit* field(const QWidget& editor, int which) {
    return editor.findChild<QLineEdit*>(QStringLiteral("txtField%1").arg(which));
}
QCheckBox* flag(const QWidget& editor, int which) {
    return editor.findChild<QCheckBox*>(QStringLiteral("chkField%1").arg(which));
}
QRadioButton* radio(const QWidget& editor, const char* name) {
    return editor.findChild<QRadioButton*>(QLatin1String(name));
}
// Reads the enabled state of the Ok button inside the btnOkCancel box, which the tests use as the
// sign that the editor has something to save.
bool isOkEnabled(const QWidget& editor) {
    return editor.findChild<QDialogButtonBox*>(QStringLiteral("btnOkCancel"))
        ->button(QDialogButtonBox::Ok)
        ->isEnabled();
}
QString helpTitle(const QWidget& editor) {
    return editor.findChild<QLabel*>(QStringLiteral("lblHelpTitle"))->text();
}
// The label a line has in its frame.
QString captionOf(const QWidget& editor, int which) {
    // The caption has no fixed widget name: it is whatever QLabel the parent's QFormLayout pairs
    // with the line edit, so the field must sit directly in a form layout.
    QLineEdit* edit = field(editor, which);
    const auto* form = qobject_cast<QFormLayout*>(edit->parentWidget()->layout());
    return qobject_cast<QLabel*>(form->labelForField(edit))->text();
}

// Rule codes are ten digits; UsedByLoanOnly is rule 1, whose combinations SetUp removes, and
// Unused is a rule the tests expect to be deletable.
const QString UsedByLoanOnly = QStringLiteral("0000000001");
const QString Unused = QStringLiteral("0000000007");

class RuleWindow : public testsupport::OpenWindowTest<frmRuleEdit> {
protected:
    void SetUp() override {
        OpenWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Removing rule 1 from rule_comp before every test means its delete and disable refusals
        // cannot come from a combination row.
        execute(QStringLiteral("DELETE FROM rule_comp WHERE rule_no = '0000000001'"));
    }
    // Returns the first value of the given column expression for one rule code, or an empty string
    // when no row matches, which the delete checks use to detect a removed rule.
    QString stored(const QString& columns, const QString& code) {
        return column(QStringLiteral("SELECT %1 FROM circ_rule WHERE rule_no = '%2'").arg(columns, code))
            .value(0);
    }
    // In Qt, setText alone does not emit textEdited, so both signals are emitted by hand in the
    // order a user produces them; this lets the editor's padding and formatting run as it would
    // after typing and tabbing out.
    static void leave(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        emit edit->textEdited(text);
        emit edit->editingFinished();
    }
    // Text of the most recent message box recorded by the fixture, or an empty string when none
    // was shown.
    QString lastMessage() const {
        return messages.shown().empty() ? QString() : messages.shown().back().text;
    }
};

TEST_P(RuleWindow, NewRuleGetsATenDigitCodeAndZeroForEveryEmptyNumber) {
    // The log rows under 60030 are counted first, so the last check can demand exactly one more
    // after the save.
    const int logged = logRows("60030");
    Rule editor(Rule::New, {});
    ASSERT_TRUE(editor.load());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("新增- 借阅规则管理"));
    EXPECT_FALSE(isOkEnabled(editor)) << "nothing changed yet";
    // Leaving the code field pads it with zeros to ten digits, so 123 becomes 0000000123, and that
    // first change is what enables Ok.
    leave(field(editor, Rule::RuleNo), QStringLiteral("123"));
    EXPECT_EQ(field(editor, Rule::RuleNo)->text(), QStringLiteral("0000000123"));
    EXPECT_TRUE(isOkEnabled(editor));
    leave(field(editor, Rule::RuleName), QStringLiteral("新规则"));
    // A price is shown with two decimals, so 1.5 becomes 1.50, while the stored value stays the
    // number 1.5.
    leave(field(editor, Rule::FstFinePrice), QStringLiteral("1.5"));
    EXPECT_EQ(field(editor, Rule::FstFinePrice)->text(), QStringLiteral("1.50"));
    radio(editor, "optHours")->setChecked(true);
    editor.show();
    editor.accept();
    EXPECT_FALSE(editor.isVisible());
    // Four columns are compared as one concatenated string: the chosen time unit, rule_flag,
    // renew_calc_flag and resp_wkr, all checked in a single query.
    EXPECT_EQ(stored(QStringLiteral("time_unit || rule_flag || renew_calc_flag || resp_wkr"),
                     QStringLiteral("0000000123")),
              QStringLiteral("H10ROOT"));
    // The seven numeric fields left empty are summed in one query, and the test expects the sum to
    // be 0.0.
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT norm_term + limt_lend_qty + max_renew_times + fst_notice + keep_book_qty + "
                  "serv_fee + rele_keep_days FROM circ_rule WHERE rule_no = '0000000123'")),
              0.0);
    EXPECT_EQ(number(QStringLiteral("SELECT fst_fine_price FROM circ_rule WHERE rule_no = '0000000123'")),
              1.5);
    // reg_day is filled by the save without any field being edited.
    EXPECT_FALSE(stored(QStringLiteral("reg_day"), QStringLiteral("0000000123")).isEmpty());
    EXPECT_EQ(logRows("60030"), logged + 1);
}

TEST_P(RuleWindow, TabGoesThroughTheFieldsInTheirOrder) {
    Rule editor(Rule::New, {});
    QStringList order;
    // Follows Qt's focus chain from the code field and keeps only widgets that accept Tab focus,
    // stopping after five; per the expected list, field 2 is not among them and the two time unit
    // radio buttons come between fields 1 and 3.
    for (QWidget* w = field(editor, Rule::RuleNo); order.size() < 5; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w->objectName();
    }
    EXPECT_EQ(order, (QStringList{"txtField0", "txtField1", "optHours", "optDays", "txtField3"}));
}

TEST_P(RuleWindow, EmptyOrTakenCodeIsRefused) {
    // A blank code of two spaces and the code of an existing rule are each expected to keep the
    // editor open with their own message.
    const struct {
        const char* code;
        const char* message;
    } cases[] = {{"  ", "ELT703"}, {"0000000002", "ELT700"}};
    for (const auto& c : cases) {
        Rule editor(Rule::New, {});
        leave(field(editor, Rule::RuleNo), QString::fromLatin1(c.code));
        editor.show();
        editor.accept();
        EXPECT_TRUE(editor.isVisible()) << c.message;
        EXPECT_EQ(lastMessage(), LIB_GetMsgText(QLatin1String(c.message)));
    }
}

TEST_P(RuleWindow, ARuleUsedByALoanCanNeitherBeDeletedNorDisabled) {
    // Deleting through the list window is refused with ELT701, and the stored row remains.
    window->setCurrentRow(window->findRow({UsedByLoanOnly}));
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(lastMessage(), LIB_GetMsgText(QStringLiteral("ELT701")));
    EXPECT_EQ(stored(QStringLiteral("rule_no"), UsedByLoanOnly), UsedByLoanOnly);

    Rule editor(Rule::Modify, {UsedByLoanOnly});
    ASSERT_TRUE(editor.load());
    // In Modify mode, both the RuleFlag tick and the code field are disabled for this rule.
    EXPECT_FALSE(flag(editor, Rule::RuleFlag)->isEnabled());
    EXPECT_FALSE(field(editor, Rule::RuleNo)->isEnabled());
    // setChecked still works on a disabled box, so the save itself has to refuse clearing the
    // flag: it shows ELT702, ticks the box again and keeps rule_flag at '1'.
    flag(editor, Rule::RuleFlag)->setChecked(false);
    editor.show();
    editor.accept();
    EXPECT_EQ(lastMessage(), LIB_GetMsgText(QStringLiteral("ELT702")));
    EXPECT_TRUE(flag(editor, Rule::RuleFlag)->isChecked()) << "the tick is set again";
    EXPECT_EQ(stored(QStringLiteral("rule_flag"), UsedByLoanOnly), QStringLiteral("1"));

    window->setCurrentRow(window->findRow({Unused}));
    // The answer is queued before Delete, so the confirmation for an unused rule is accepted
    // without user input; the log rows under 60032 go from none to one.
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_TRUE(stored(QStringLiteral("rule_no"), Unused).isEmpty());
    EXPECT_EQ(logRows("60032"), 1);
}

TEST_P(RuleWindow, ModifyReloadsTheCodeCacheAndShowsUnitsInWords) {
    window->setCurrentRow(window->findRow({Unused}));
    // Column 2 and column 33 of the list show words rather than the stored codes.
    EXPECT_EQ(window->cell(window->currentRow(), 2), QStringLiteral("天"));
    EXPECT_EQ(window->cell(window->currentRow(), 33), QStringLiteral("当前日算起"));
    Rule editor(Rule::Modify, {Unused});
    ASSERT_TRUE(editor.load());
    EXPECT_TRUE(flag(editor, Rule::RuleFlag)->isEnabled()) << "no combination or loan uses it";
    leave(field(editor, Rule::RuleName), QStringLiteral("改名规则"));
    radio(editor, "optFromDueDate")->setChecked(true);
    editor.show();
    editor.accept();
    ASSERT_FALSE(editor.isVisible());
    // The list is reloaded before column 33 is read again, so the check sees the stored value
    // rather than the row as it was loaded.
    window->reload();
    EXPECT_EQ(window->cell(window->findRow({Unused}), 33), QStringLiteral("期满日算起"));
    bool cached = false;
    // Records in a cache entry are read from index 2 up to recordCount() + 2, the offset both
    // cache checks in this document use. The renamed rule must be found there right after the
    // save, without the cache being reloaded by hand.
    const SelectResult& rules = gCodeCache[cache::CircRule];
    for (qsizetype r = 2; r < rules.recordCount() + 2; ++r)
        cached = cached || rules.text(r, 1) == QStringLiteral("改名规则");
    EXPECT_TRUE(cached);
    EXPECT_EQ(logRows("60031"), 1);
}

TEST_P(RuleWindow, FlagsShowAsYesOrNoAndExportAsShownWithNumbersAsNumbers) {
    // Column numbers of the list grid used below; the flags and the term are set directly in SQL
    // so that each shows a known value.
    constexpr int Reservation = 6;
    constexpr int Delegation = 7;
    constexpr int Renewal = 8;
    constexpr int NormalTerm = 3;
    execute(QStringLiteral("UPDATE circ_rule SET perg_ysno = '1', rele_flag = '0', renew_ysno = '1', "
                           "norm_term = 30 WHERE rule_no = '%1'")
                .arg(Unused));
    ASSERT_TRUE(window->reload());
    const int row = window->findRow({Unused});
    EXPECT_EQ((QStringList{window->shownText(row, Reservation), window->shownText(row, Delegation),
                           window->shownText(row, Renewal)}),
              (QStringList{QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("是")}));
    // The export is built from the view, so it carries the words the grid shows for flags while
    // still marking the term column as a number and the rule code as text.
    const GridTable table = GridTable::fromView(*window->view());
    EXPECT_EQ(table.rows[static_cast<size_t>(row)].value(Reservation), QStringLiteral("是"));
    EXPECT_EQ(table.rows[static_cast<size_t>(row)].value(NormalTerm), QStringLiteral("30"));
    EXPECT_TRUE(table.isNumber(static_cast<size_t>(row), NormalTerm)) << "a term is a number";
    EXPECT_FALSE(table.isNumber(static_cast<size_t>(row), 0)) << "a rule code is text";
}

TEST_P(RuleWindow, LabelsFollowTheSuspensionParameterAndEveryFieldHasHelp) {
    const QString cfg = gEnv.folders[folder::Cfg];
    // The help file is copied from the source tree into the configured sys folder before any
    // editor here is built.
    ASSERT_TRUE(QDir().mkpath(cfg + QStringLiteral("sys")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELLUM_SOURCE_DIR "/cfg/sys/ruleedit.txt"),
                            cfg + QStringLiteral("sys/ruleedit.txt")));
    {
        Rule fines(Rule::New, {});
        EXPECT_EQ(captionOf(fines, Rule::FstFineDays), QStringLiteral("首次罚款天数"));
        // Until showHelp is called, the title is the general one; afterwards, every field except
        // the three filled by the save must change it.
        EXPECT_EQ(helpTitle(fines), QStringLiteral("借阅规则：")) << "no field has the focus";
        for (int i = 0; i < Rule::FieldCount; ++i) {
            if (i == Rule::RegDay || i == Rule::UptDay || i == Rule::RespWkr)
                continue;
            fines.showHelp(i);
            EXPECT_NE(helpTitle(fines), QStringLiteral("借阅规则：")) << "field " << i << " has help";
        }
    }
    // Setting system parameter 45 to '1' and reloading the system data switches the captions of
    // the fine fields; only an editor built after the reload is checked.
    execute(QStringLiteral("UPDATE sys_comm_para SET sys_para_value = '1' WHERE sys_para_code = '45'"));
    ASSERT_EQ(LIB_LoadSysData(), 0);
    Rule suspension(Rule::Modify, {Unused});
    ASSERT_TRUE(suspension.load());
    EXPECT_EQ(captionOf(suspension, Rule::FstFineDays), QStringLiteral("首次停借周期"));
    EXPECT_EQ(captionOf(suspension, Rule::FstFinePrice), QStringLiteral("首次停借天数"));
    EXPECT_EQ(captionOf(suspension, Rule::OtherFinePrice), QStringLiteral("其他停借天数"));
    // Whatever the caption reads, the value typed in FstFinePrice is stored in fst_fine_price.
    leave(field(suspension, Rule::FstFinePrice), QStringLiteral("14"));
    suspension.show();
    suspension.accept();
    EXPECT_EQ(number(QStringLiteral("SELECT fst_fine_price FROM circ_rule WHERE rule_no = '0000000007'")),
              14.0)
        << "the same column either way";
}

TEST_P(RuleWindow, TheViewerOnlyShows) {
    // viewer() returns a smart pointer to a window that shows one rule by its code.
    const auto viewer = Rule::viewer(Unused);
    ASSERT_TRUE(viewer->load());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("借阅规则"));
    // A field counts as locked if it is disabled itself or through any ancestor up to the viewer,
    // so both checks are combined.
    EXPECT_FALSE(field(*viewer, Rule::RuleName)->isEnabled() &&
                 field(*viewer, Rule::RuleName)->isEnabledTo(viewer.get()));
    EXPECT_EQ(field(*viewer, Rule::RuleName)->text(), QStringLiteral("旧版本科生规则"));
}

TEST_P(RuleWindow, FailedSaveLeavesTheTableAsItWas) {
    // refuseValue makes the database reject a rule_name of BAD, so the save fails after the code
    // 99 has been padded and accepted.
    refuseValue(QStringLiteral("circ_rule"), QStringLiteral("rule_name"), QStringLiteral("BAD"));
    const QString before = column(QStringLiteral("SELECT count(*) FROM circ_rule")).value(0);
    const int logged = logRows("60030");
    Rule editor(Rule::New, {});
    leave(field(editor, Rule::RuleNo), QStringLiteral("99"));
    leave(field(editor, Rule::RuleName), QStringLiteral("BAD"));
    editor.show();
    editor.accept();
    EXPECT_TRUE(editor.isVisible());
    // The row count and the log rows under 60030 must both be unchanged, and the editor must stay
    // open.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM circ_rule")).value(0), before);
    EXPECT_EQ(logRows("60030"), logged);
}

// Every test of the fixture runs once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, RuleWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
