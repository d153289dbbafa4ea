/*
 * Tests for the frmBaseParam settings window, run once for each database engine from
 * testsupport::testEngines. Each test writes values into rows of sys_comm_para by code, opens the
 * window and finds its controls by object name. It then edits them and drives the Save and Cancel
 * keys through subOperate, or closes the window. Results are checked against the stored rows, the
 * row count from logRows("60001"), LIB_GetSysPara, the captured messages and the focused widget. A
 * snapshot of the whole table taken before a save shows that a refused or failed save writes
 * nothing.
 */
#include "codes/frmBaseParam.h"

#include "CodeCache.h"
#include "LibMsg.h"
#include "RuntimeEnv.h"
#include "basLibCommon.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Fixture that holds one open window at a time; the lambdas in the case tables take it by
// reference and reach the controls through its helpers.
class BaseParamWindow : public testsupport::WindowTest {
protected:
    // The window is destroyed before the base teardown runs, so it never outlives what WindowTest
    // set up for it.
    void TearDown() override {
        window.reset();
        WindowTest::TearDown();
    }

public:
    // Public so that the case tables' edits can reach the window's controls.
    void open() {
        // Replacing the unique_ptr destroys any earlier window, so each case in a loop starts from
        // a window freshly loaded from the table as it then stands.
        window = std::make_unique<testsupport::Opened<frmBaseParam>>();
        // A fatal assertion in this helper only returns from open(), so the calling test goes on
        // even if the window failed to open.
        ASSERT_TRUE(window->opened());
        // Messages raised while opening are dropped, so lastMessage() and shown().empty() only
        // reflect what the test does afterwards.
        messages.clear();
    }
    // Throws instead of returning null, so a misspelled object name fails the test as an exception
    // rather than crashing on a null reference.
    template <class T> T& child(const char* name) const {
        auto* found = window->findChild<T*>(QLatin1String(name));
        if (found == nullptr)
            throw std::runtime_error(std::string("no control ") + name);
        return *found;
    }
    QLineEdit& edit(const char* name) const { return child<QLineEdit>(name); }
    QCheckBox& box(const char* name) const { return child<QCheckBox>(name); }
    QComboBox& combo(const char* name) const { return child<QComboBox>(name); }
    // Acts as if the operator pressed the window's Save key.
    void save() const { window->subOperate(QStringLiteral("Save")); }

    // Returns the first row's value, or an empty QString when no row has that code, because
    // QStringList::value returns a default value when the index is out of range.
    QString stored(const char* code) {
        return column(QStringLiteral("SELECT sys_para_value FROM sys_comm_para WHERE sys_para_code = '%1'")
                          .arg(QLatin1String(code)))
            .value(0);
    }
    // Only the value goes through LIB_SQLStr. The code is pasted in as is, and an UPDATE leaves
    // the table unchanged if the row does not exist.
    void store(const char* code, const QString& value) {
        gstrSQL = QStringLiteral("UPDATE sys_comm_para SET sys_para_value = %1 WHERE sys_para_code = '%2'")
                      .arg(LIB_SQLStr(value), QLatin1String(code));
        ASSERT_EQ(LIB_DB_Execute(gstrSQL, 0), 0) << gLastErr.description.toStdString();
    }
    // One string per row in the form code|description|value, sorted by code. COALESCE turns NULL
    // into an empty part, so two snapshots compare equal even when some columns are NULL.
    QStringList table() {
        return column(
            QStringLiteral("SELECT sys_para_code || '|' || COALESCE(sys_para_descr, '') || '|' || "
                           "COALESCE(sys_para_value, '') FROM sys_comm_para ORDER BY sys_para_code"));
    }
    // Returns the text of the most recently shown message, or an empty string when none was shown.
    QString lastMessage() const {
        return messages.shown().empty() ? QString() : messages.shown().back().text;
    }

    std::unique_ptr<frmBaseParam> window;
};

TEST_P(BaseParamWindow, LoadingSplitsTheStoredValuesIntoTheirFields) {
    store("01", QStringLiteral("青简大学图书馆"));
    // A negative stored limit is shown as its absolute value, with the unit set to per title, so
    // "-7" loads as 7.
    store("08", QStringLiteral("-7"));
    store("13", QStringLiteral("02"));
    // Code 14 holds two parts split on a comma, and code 22 holds two parts split on a semicolon.
    store("14", QStringLiteral("X,Y"));
    store("22", QStringLiteral("A;B"));
    store("23", QStringLiteral("15"));
    // Codes 33 and 34 hold count;penalty index;amount. A first part of 0, as in code 34 below,
    // loads with the switch off and the amount field disabled.
    store("33", QStringLiteral("2;1;3.5"));
    store("34", QStringLiteral("0;2;9"));
    store("42", QStringLiteral("1"));
    store("04", QStringLiteral("1"));
    store("54", QStringLiteral("0"));
    open();

    EXPECT_EQ(edit("txtLibraryName").text(), QStringLiteral("青简大学图书馆"));
    EXPECT_EQ(edit("txtReserveLimit").text(), QStringLiteral("7"));
    EXPECT_EQ(combo("cboReserveUnit").currentText(), QStringLiteral("按种")) << "negative means per title";
    EXPECT_EQ(combo("cboClassification").currentData().toString(), QStringLiteral("02"));
    EXPECT_EQ(edit("txtCalisId").text(), QStringLiteral("X"));
    EXPECT_EQ(edit("txtCalisCode").text(), QStringLiteral("Y"));
    EXPECT_EQ(edit("txtCardSwitchBarcode").text(), QStringLiteral("A"));
    EXPECT_EQ(edit("txtLoanSwitchBarcode").text(), QStringLiteral("B"));
    EXPECT_TRUE(box("chkMinUseDays").isChecked());
    EXPECT_TRUE(edit("txtMinUseDays").isEnabled());
    EXPECT_EQ(edit("txtMinUseDays").text(), QStringLiteral("15"));
    EXPECT_TRUE(box("chkReserveOverdue").isChecked());
    EXPECT_EQ(edit("txtReserveOverdueCount").text(), QStringLiteral("2"));
    EXPECT_EQ(combo("cboReserveOverduePenalty").currentText(), QStringLiteral("罚款"));
    EXPECT_EQ(edit("txtReserveOverdueAmount").text(), QStringLiteral("3.5"));
    EXPECT_FALSE(box("chkDelegateOverdue").isChecked()) << "a first part 0 is switched off";
    EXPECT_FALSE(edit("txtDelegateOverdueAmount").isEnabled());
    EXPECT_FALSE(box("chkNewBookPeriod").isChecked());
    EXPECT_FALSE(edit("txtNewBookPeriod").isEnabled());
    // Stored 42 = 1 selects the shelving-date option, which matches the "42 by shelving" save
    // case.
    EXPECT_TRUE(child<QRadioButton>("optShelveDate").isChecked());
    EXPECT_FALSE(child<QRadioButton>("optAcceptDate").isChecked());
    EXPECT_TRUE(box("chkSameTitleLoan").isChecked());
    EXPECT_FALSE(box("chkSkipClosedDays").isChecked());

    // A freshly loaded window is clean, with Save and Cancel disabled. A single edit enables both.
    EXPECT_FALSE(window->isDirty());
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Save")));
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Cancel")));
    edit("txtLibraryName").setText(QStringLiteral("改名"));
    EXPECT_TRUE(window->isKeyEnabled(QStringLiteral("Save")));
    EXPECT_TRUE(window->isKeyEnabled(QStringLiteral("Cancel")));
}

// Checks both sides of the limit on code 05: 50000 is accepted and 50001 is refused.
TEST_P(BaseParamWindow, LoanDelayOf50000SavesAnd50001IsRefused) {
    open();
    edit("txtLoanDelay").setText(QStringLiteral("50000"));
    save();
    EXPECT_TRUE(messages.shown().empty()) << lastMessage().toStdString();
    EXPECT_EQ(stored("05"), QStringLiteral("50000"));

    // Taken after the first save, so the comparison covers only the refused second save.
    const QStringList before = table();
    const int logged = logRows("60001");
    edit("txtLoanDelay").setText(QStringLiteral("50001"));
    // A second, valid edit shows that a refusal writes none of the fields, not just the faulty
    // one.
    edit("txtLibraryName").setText(QStringLiteral("不应保存"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("借阅延时时间过大，请将其改为50000以内！"));
    // The refusal moves the focus to the field that caused it.
    EXPECT_EQ(window->focusWidget(), &edit("txtLoanDelay"));
    EXPECT_EQ(table(), before);
    // A refused save adds no row to the "60001" log.
    EXPECT_EQ(logRows("60001"), logged);
    EXPECT_TRUE(window->isDirty()) << "the edits stay for the operator to mend";
}

TEST_P(BaseParamWindow, ChecksStopTheSaveInOrderWithTheirMessageAndFocus) {
    using Edit = std::function<void(BaseParamWindow&)>;
    // Builds an edit that ticks a switch and types text into its field.
    const auto on = [](const char* box, const char* field, const char* text) -> Edit {
        return [=](BaseParamWindow& t) {
            t.box(box).setChecked(true);
            t.edit(field).setText(QString::fromUtf8(text));
        };
    };
    // Builds the control names from one prefix. For example, "ReserveOverdue" gives
    // chkReserveOverdue, txtReserveOverdueCount, cboReserveOverduePenalty and
    // txtReserveOverdueAmount.
    const auto penalty = [](const char* prefix, const char* count, int type, const char* amount) -> Edit {
        return [=](BaseParamWindow& t) {
            // Each concatenated temporary lives until the end of its full expression, so c_str()
            // stays valid while child() looks up the name.
            const std::string p(prefix);
            t.box(("chk" + p).c_str()).setChecked(true);
            t.edit(("txt" + p + "Count").c_str()).setText(QString::fromLatin1(count));
            t.combo(("cbo" + p + "Penalty").c_str()).setCurrentIndex(type);
            t.edit(("txt" + p + "Amount").c_str()).setText(QString::fromLatin1(amount));
        };
    };
    // The later cases set two failing fields at once and expect the first check's message and
    // focus: 05 comes before 23, and 33 and 42 come before 48. The case with penalty index 0 and
    // amount 0.5 is refused like zero, which matches suspensions being cut to whole days.
    struct Case {
        const char* what;
        std::vector<Edit> edits;
        const char* message;
        const char* focus;
        const char* stored42 = "0"; // 42 can only be left unchosen by its stored value
    } cases[] = {
        {"23 on with 0",
         {on("chkMinUseDays", "txtMinUseDays", "0")},
         "图书最小使用天数不能为零。",
         "txtMinUseDays"},
        {"23 on with no number",
         {on("chkMinUseDays", "txtMinUseDays", "abc")},
         "图书最小使用天数不能为零。",
         "txtMinUseDays"},
        {"33 count 0",
         {penalty("ReserveOverdue", "0", 1, "5")},
         "预约到书过期置违章次数不能为零。",
         "txtReserveOverdueCount"},
        {"33 amount 0",
         {penalty("ReserveOverdue", "2", 1, "0")},
         "预约到书过期置违章停借天数或者罚款金额不能为零。",
         "txtReserveOverdueAmount"},
        {"33 suspension under a day",
         {penalty("ReserveOverdue", "2", 0, "0.5")},
         "预约到书过期置违章停借天数或者罚款金额不能为零。",
         "txtReserveOverdueAmount"},
        {"34 count 0",
         {penalty("DelegateOverdue", "", 2, "5")},
         "委托到书过期置违章次数不能为零。",
         "txtDelegateOverdueCount"},
        {"34 amount 0",
         {penalty("DelegateOverdue", "1", 1, "")},
         "委托到书过期置违章停借天数或者罚款金额不能为零。",
         "txtDelegateOverdueAmount"},
        {"35 on with 0",
         {on("chkNewBookPeriod", "txtNewBookPeriod", "0")},
         "新书借阅期限动态调整天数不能为零。",
         "txtNewBookPeriod"},
        {"43 on with 0",
         {on("chkReloanInterval", "txtReloanInterval", "0")},
         "再次借阅同种书间隔天数不能为零。",
         "txtReloanInterval"},
        {"42 without a choice", {}, "请选择入藏时间生成方式。", "optAcceptDate", ""},
        {"48 on with 0",
         {on("chkCompensationDays", "txtCompensationDays", "0")},
         "赔书预处理有效天数不能为零。",
         "txtCompensationDays"},
        {"05 before 23",
         {on("chkMinUseDays", "txtMinUseDays", "0"),
          [](BaseParamWindow& t) { t.edit("txtLoanDelay").setText(QStringLiteral("60000")); }},
         "借阅延时时间过大，请将其改为50000以内！",
         "txtLoanDelay"},
        {"33 before 48",
         {on("chkCompensationDays", "txtCompensationDays", "0"), penalty("ReserveOverdue", "0", 0, "0")},
         "预约到书过期置违章次数不能为零。",
         "txtReserveOverdueCount"},
        {"42 before 48",
         {on("chkCompensationDays", "txtCompensationDays", "0")},
         "请选择入藏时间生成方式。",
         "optAcceptDate",
         "7"},
    };
    // Code 42 is written before each open, since the window reads it only while loading.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store("42", QString::fromLatin1(c.stored42));
        open();
        for (const Edit& change : c.edits)
            change(*this);
        // Adds a valid edit so the save has something to write, and the snapshot then shows it was
        // not written.
        edit("txtLibraryName").setText(QStringLiteral("不应保存"));
        const QStringList before = table();
        save();
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
        // The assertion ends the whole test when nothing has focus, before objectName() is called
        // on a null pointer.
        ASSERT_NE(window->focusWidget(), nullptr);
        EXPECT_EQ(window->focusWidget()->objectName(), QLatin1String(c.focus));
        EXPECT_EQ(table(), before);
    }
}

// Each case opens a fresh window, makes one edit, saves, and compares the stored text of a single
// code.
TEST_P(BaseParamWindow, FieldsAreStoredAsTheirKindSays) {
    using Edit = std::function<void(BaseParamWindow&)>;
    struct Case {
        const char* what;
        Edit edit;
        const char* code;
        const char* expected;
    } cases[] = {
        {"08 per title is the negative",
         [](BaseParamWindow& t) {
             t.edit("txtReserveLimit").setText(QStringLiteral("5"));
             // Index 1 of the unit list means per title, so a limit of 5 is saved as "-5". Index 0
             // saves "5".
             t.combo("cboReserveUnit").setCurrentIndex(1);
         },
         "08", "-5"},
        {"08 per copy",
         [](BaseParamWindow& t) {
             t.edit("txtReserveLimit").setText(QStringLiteral("5"));
             t.combo("cboReserveUnit").setCurrentIndex(0);
         },
         "08", "5"},
        {"33 suspension is cut to whole days",
         [](BaseParamWindow& t) {
             t.box("chkReserveOverdue").setChecked(true);
             t.edit("txtReserveOverdueCount").setText(QStringLiteral("2"));
             t.combo("cboReserveOverduePenalty").setCurrentIndex(0);
             // With penalty index 0 (suspension), 3.7 is cut to 3 and saved as "2;0;3". A fine
             // (index 1) keeps "3.7".
             t.edit("txtReserveOverdueAmount").setText(QStringLiteral("3.7"));
         },
         "33", "2;0;3"},
        {"33 fine keeps its fraction",
         [](BaseParamWindow& t) {
             t.box("chkReserveOverdue").setChecked(true);
             t.edit("txtReserveOverdueCount").setText(QStringLiteral("2"));
             t.combo("cboReserveOverduePenalty").setCurrentIndex(1);
             t.edit("txtReserveOverdueAmount").setText(QStringLiteral("3.7"));
         },
         "33", "2;1;3.7"},
        {"34 suspension is cut to whole days",
         [](BaseParamWindow& t) {
             t.box("chkDelegateOverdue").setChecked(true);
             t.edit("txtDelegateOverdueCount").setText(QStringLiteral("1"));
             t.combo("cboDelegateOverduePenalty").setCurrentIndex(0);
             t.edit("txtDelegateOverdueAmount").setText(QStringLiteral("3.7"));
         },
         "34", "1;0;3"},
        {"34 stopping delegation",
         [](BaseParamWindow& t) {
             t.box("chkDelegateOverdue").setChecked(true);
             t.edit("txtDelegateOverdueCount").setText(QStringLiteral("1"));
             // Penalty index 2 is stored as the middle part unchanged, so the result is "1;2;7".
             t.combo("cboDelegateOverduePenalty").setCurrentIndex(2);
             t.edit("txtDelegateOverdueAmount").setText(QStringLiteral("7"));
         },
         "34", "1;2;7"},
        {"33 switched off is not checked and zeroed",
         [](BaseParamWindow& t) {
             // Unticking clears count, penalty and amount, so the save is not refused and stores
             // "0;0;0".
             t.box("chkReserveOverdue").setChecked(true);
             t.edit("txtReserveOverdueAmount").setText(QStringLiteral("9"));
             t.box("chkReserveOverdue").setChecked(false);
         },
         "33", "0;0;0"},
        {"14 joins identifier and code",
         [](BaseParamWindow& t) {
             t.edit("txtCalisId").setText(QStringLiteral("X"));
             t.edit("txtCalisCode").setText(QStringLiteral("Y"));
         },
         "14", "X,Y"},
        {"22 joins the special barcodes",
         [](BaseParamWindow& t) {
             t.edit("txtCardSwitchBarcode").setText(QStringLiteral("C1"));
             t.edit("txtLoanSwitchBarcode").setText(QStringLiteral("L2"));
         },
         "22", "C1;L2"},
        {"23 switched on",
         [](BaseParamWindow& t) {
             t.box("chkMinUseDays").setChecked(true);
             t.edit("txtMinUseDays").setText(QStringLiteral("10"));
         },
         "23", "10"},
        {"43 switched off stores 0",
         [](BaseParamWindow& t) {
             t.box("chkReloanInterval").setChecked(true);
             t.edit("txtReloanInterval").setText(QStringLiteral("3"));
             t.box("chkReloanInterval").setChecked(false);
         },
         "43", "0"},
        {"09 is the list position", [](BaseParamWindow& t) { t.combo("cboFineRounding").setCurrentIndex(0); },
         "09", "0"},
        {"13 is the scheme's code",
         [](BaseParamWindow& t) {
             QComboBox& schemes = t.combo("cboClassification");
             // The scheme is chosen by its item data, and the save stores that code ("04"), not
             // the list position.
             schemes.setCurrentIndex(schemes.findData(QStringLiteral("04")));
         },
         "13", "04"},
        {"42 by shelving",
         [](BaseParamWindow& t) { t.child<QRadioButton>("optShelveDate").setChecked(true); }, "42", "1"},
        {"flag ticked", [](BaseParamWindow& t) { t.box("chkPda").setChecked(true); }, "53", "1"},
        {"20 keeps its blank",
         [](BaseParamWindow& t) { t.edit("txtCallNoSeparator").setText(QStringLiteral(" ")); }, "20", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        c.edit(*this);
        save();
        EXPECT_TRUE(messages.shown().empty()) << lastMessage().toStdString();
        // The blank separator is checked by the length of the stored value, 1, which proves the
        // single space was neither trimmed nor emptied.
        if (std::string(c.code) == "20")
            EXPECT_EQ(column(QStringLiteral("SELECT length(sys_para_value) FROM sys_comm_para WHERE "
                                            "sys_para_code = '20'"))
                          .value(0)
                          .toDouble(),
                      1.0);
        else
            EXPECT_EQ(stored(c.code), QString::fromUtf8(c.expected));
        // A successful save leaves the window clean again.
        EXPECT_FALSE(window->isDirty());
    }
}

TEST_P(BaseParamWindow, SavedCutAmountIsWhatTheWindowShows) {
    open();
    box("chkReserveOverdue").setChecked(true);
    edit("txtReserveOverdueCount").setText(QStringLiteral("1"));
    combo("cboReserveOverduePenalty").setCurrentIndex(0);
    edit("txtReserveOverdueAmount").setText(QStringLiteral("3.7"));
    save();
    EXPECT_EQ(stored("33"), QStringLiteral("1;0;3"));
    // The truncated amount is also written back into the field, so the window shows what was
    // saved, and Save is disabled again.
    EXPECT_EQ(edit("txtReserveOverdueAmount").text(), QStringLiteral("3"));
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Save")));
}

TEST_P(BaseParamWindow, SaveKeepsWhatTheWindowDoesNotEdit) {
    // Codes 24 to 32 get marker values and descriptions that the window never edits, so any row
    // the save deletes or rewrites would change the snapshot.
    for (int code = 24; code <= 32; ++code)
        execute(
            QStringLiteral("UPDATE sys_comm_para SET sys_para_value = 'v%1', sys_para_descr = 'd%1' WHERE "
                           "sys_para_code = '%1'")
                .arg(code));
    store("10", QStringLiteral("0.05"));
    store("13", QStringLiteral("09")); // no such scheme: the stored code is kept
    store("16", QStringLiteral("1"));
    store("17", QStringLiteral("1"));
    store("14", QStringLiteral("X,Y,Z"));
    store("33", QStringLiteral("3;2;1.5"));
    const QStringList before = table();
    open();
    edit("txtFinePrecision").setText(QStringLiteral("9"));
    // Toggling twice makes the window dirty with no net change to the switch, so the save writes
    // back the loaded values.
    box("chkPda").toggle();
    box("chkPda").toggle();
    // Without a dirty window the save might do nothing, and the test would prove nothing.
    ASSERT_TRUE(window->isDirty());
    save();
    EXPECT_TRUE(messages.shown().empty()) << lastMessage().toStdString();
    EXPECT_EQ(table(), before) << "an unchanged window writes back what it read, and only its own codes";
}

TEST_P(BaseParamWindow, SaveWritesCaptionsLogsAndRefreshesTheProgramsParameters) {
    open();
    const int logged = logRows("60001");
    // The apostrophe makes the save quote the value correctly in its SQL.
    edit("txtLibraryName").setText(QStringLiteral("O'Brien 图书馆"));
    edit("txtLoanDelay").setText(QStringLiteral("1234"));
    box("chkReservation").setChecked(false);
    edit("txtCalisId").setText(QStringLiteral("CAL"));
    edit("txtCalisCode").setText(QStringLiteral("001"));
    // Before the save the program's parameter 5 is still 0, so the later value of 1234 shows that
    // the save refreshes the cached parameters.
    EXPECT_EQ(LIB_GetSysPara(5).toDouble(), 0.0);
    save();
    EXPECT_TRUE(messages.shown().empty()) << lastMessage().toStdString();
    // A successful save adds exactly one "60001" log row.
    EXPECT_EQ(logRows("60001"), logged + 1);
    EXPECT_EQ(LIB_GetSysPara(1).toString(), QStringLiteral("O'Brien 图书馆"));
    EXPECT_EQ(LIB_GetSysPara(5).toDouble(), 1234.0);
    EXPECT_FALSE(LIB_GetSysPara(3).toBool());
    // The two parts of code 14 become two program parameters, 14 and 142.
    EXPECT_EQ(LIB_GetSysPara(14).toString(), QStringLiteral("CAL"));
    EXPECT_EQ(LIB_GetSysPara(142).toString(), QStringLiteral("001"));
    // The save also writes the description of each code it stores.
    EXPECT_EQ(column(QStringLiteral("SELECT sys_para_descr FROM sys_comm_para WHERE sys_para_code IN "
                                    "('05', '14', '22', '33') ORDER BY sys_para_code")),
              (QStringList{QStringLiteral("借阅延时时间(毫秒)"), QStringLiteral("CALIS馆标识及馆代码"),
                           QStringLiteral("扫条码时的特别条码"), QStringLiteral("预约到书过期置违章")}));
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Save")));
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Cancel")));
}

TEST_P(BaseParamWindow, FailedSaveLeavesTableProgramAndEditsAsTheyWere) {
    // A trigger refuses the last row of the save, after the delete and every other insert.
    refuseValue(QStringLiteral("sys_comm_para"), QStringLiteral("sys_para_code"), QStringLiteral("54"));
    open();
    const QStringList before = table();
    // The program's title is read before the failing save, so it can be shown unchanged
    // afterwards.
    const QString title = LIB_GetSysPara(1).toString();
    const int logged = logRows("60001");
    edit("txtLibraryName").setText(QStringLiteral("新名称"));
    save();
    // Unlike a validation refusal, the expected text is not fixed here; it only has to be shown.
    EXPECT_FALSE(messages.shown().empty()) << "the failure is reported";
    EXPECT_EQ(table(), before);
    EXPECT_EQ(logRows("60001"), logged);
    EXPECT_EQ(LIB_GetSysPara(1).toString(), title);
    EXPECT_EQ(edit("txtLibraryName").text(), QStringLiteral("新名称"));
    EXPECT_TRUE(window->isDirty());
    // The failed save must not leave a transaction open.
    EXPECT_FALSE(gblnInTrans);
}

TEST_P(BaseParamWindow, SwitchesCancelAndClose) {
    open();
    QCheckBox& overdue = box("chkReserveOverdue");
    overdue.setChecked(true);
    EXPECT_TRUE(edit("txtReserveOverdueAmount").isEnabled());
    edit("txtReserveOverdueCount").setText(QStringLiteral("4"));
    combo("cboReserveOverduePenalty").setCurrentIndex(2);
    edit("txtReserveOverdueAmount").setText(QStringLiteral("6"));
    // Unticking resets the count and amount to "0" and the penalty to index 0, and disables the
    // amount field.
    overdue.setChecked(false);
    EXPECT_FALSE(edit("txtReserveOverdueAmount").isEnabled());
    EXPECT_EQ(edit("txtReserveOverdueCount").text(), QStringLiteral("0"));
    EXPECT_EQ(combo("cboReserveOverduePenalty").currentIndex(), 0);
    EXPECT_EQ(edit("txtReserveOverdueAmount").text(), QStringLiteral("0"));

    edit("txtLibraryName").setText(QStringLiteral("未保存"));
    // Changes the stored name behind the window's back, so the accepted Cancel shows that it
    // reloads from the table.
    store("01", QStringLiteral("别处保存的名称"));
    // The next prompt is answered with 2, which refuses WCM001 and keeps the edits. An answer of 1
    // accepts it.
    messages.answerNext(2);
    window->subOperate(QStringLiteral("Cancel"));
    EXPECT_EQ(lastMessage(), LIB_GetMsgText(QStringLiteral("WCM001")));
    EXPECT_EQ(edit("txtLibraryName").text(), QStringLiteral("未保存")) << "refusing WCM001 keeps the edits";
    messages.answerNext(1);
    window->subOperate(QStringLiteral("Cancel"));
    EXPECT_EQ(edit("txtLibraryName").text(), QStringLiteral("别处保存的名称"));
    EXPECT_FALSE(window->isDirty());

    // A successful close() must not schedule the deletion of the window that the fixture's
    // unique_ptr still owns.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    edit("txtLibraryName").setText(QStringLiteral("又改了"));
    // Cleared so that lastMessage() can only be the close prompt.
    messages.clear();
    messages.answerNext(2);
    // Refusing WCM003 makes close() return false and leaves the window open.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(lastMessage(), LIB_GetMsgText(QStringLiteral("WCM003")));
    messages.answerNext(1);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(stored("01"), QStringLiteral("别处保存的名称")) << "closing saves nothing";
}

// Typing goes through each field's input filter. setText, used elsewhere, is not held to a
// QLineEdit validator.
TEST_P(BaseParamWindow, FieldsTakeOnlyWhatTheirKindAllowsWhereTyped) {
    open();
    const struct Case {
        const char* field;
        const char* typed;
        const char* kept;
    } cases[] = {
        {"txtWarnPrice", "abc", ""},       {"txtWarnPrice", "12.505", "12.50"},
        {"txtLoanDelay", "5x0-0", "500"},  {"txtReserveLimit", "-3", "3"},
        {"txtMinUseDays", "1.5", "15"},    {"txtReserveOverdueAmount", "3.7元", "3.7"},
        {"txtNewBookPeriod", "-7d", "-7"}, {"txtLibraryName", "中心图书馆", "中心图书馆"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        QLineEdit& field = edit(c.field);
        // Some of these fields are disabled until their switch is ticked, and a disabled field
        // takes no keys.
        field.setEnabled(true);
        field.clear();
        // Sends one key per character. For example, "12.505" keeps "12.50" (two decimals), "-3"
        // drops the sign, "1.5" drops the point, and "-7d" keeps the sign but not the letter.
        for (const QChar ch : QString::fromUtf8(c.typed))
            QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        EXPECT_EQ(field.text(), QString::fromUtf8(c.kept));
    }
    edit("txtWarnPrice").setText(QStringLiteral("12.5"));
    edit("txtLoanDelay").setText(QStringLiteral("800"));
    save();
    // Code 06 stores the price exactly as entered.
    EXPECT_EQ(stored("06"), QStringLiteral("12.5"));
}

// Every test above runs once per engine, and engineName labels each run.
INSTANTIATE_TEST_SUITE_P(Engines, BaseParamWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
