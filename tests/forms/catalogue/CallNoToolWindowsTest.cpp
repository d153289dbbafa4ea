/*
 * Exercises the two call-number tool windows, the circulation type and grade rebuild and the
 * highest-serial rebuild, once for each test engine. Each test puts the tables in a known state
 * with execute, queues the answer to the next confirmation through messages, calls start, and then
 * reads rows back through column. The fixture's helpers turn rows of call_no_lst and
 * max_class_serial into strings that compare directly.
 */
#include "MessageService.h"
#include "catalogue/frmCallNoMaxNo.h"
#include "catalogue/frmRebuiltCallNo.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// findData returns -1 when no entry carries this code, so the assertion records a fatal failure
// naming the code instead of leaving the list with nothing chosen.
void choose(QComboBox* list, const char* code) {
    list->setCurrentIndex(list->findData(QLatin1String(code)));
    ASSERT_GE(list->currentIndex(), 0) << code;
}

// The labels that say what is left: the tool's own caption, never a second counter of the base.
QStringList labelsOfRowsLeft(const QWidget& window) {
    QStringList texts;
    // Hidden labels are skipped so only what a user sees counts; a second matching visible label
    // would make the list longer than one entry.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isHidden() && label->text().startsWith(QStringLiteral("剩余")))
            texts << label->text();
    }
    return texts;
}

class CallNoToolWindows : public testsupport::WindowTest {
protected:
    // One string per call number, as in "TP312/45 01 01", ordered by call number so whole lists
    // compare entry by entry.
    QStringList typesAndGrades() {
        return column(
            QStringLiteral("SELECT call_no || ' ' || circ_type_code || ' ' || lend_grd FROM call_no_lst "
                           "ORDER BY call_no"));
    }
    // value(0) yields an empty string when the class has no row, so a missing class fails the
    // comparison instead of throwing.
    QString maxSerial(const char* classNo) {
        return column(QStringLiteral("SELECT max_serial FROM max_class_serial WHERE cls_no='%1'")
                          .arg(QLatin1String(classNo)))
            .value(0);
    }
};

TEST_P(CallNoToolWindows, CirculationTypesOfTheChosenCallNumbersAfterTheQuestion) {
    // Every row starts at type 09 and grade 01, so any row the tool rewrites shows as a different
    // value.
    execute(QStringLiteral("UPDATE call_no_lst SET circ_type_code='09', lend_grd='01'"));
    const QStringList before = typesAndGrades();
    frmRebuiltCallNo window;
    window.prefixOption()->setChecked(true);
    EXPECT_FALSE(window.startButton()->isEnabled()) << "a prefix scope needs its prefix";
    window.prefixEdit()->setText(QStringLiteral("TP31"));
    window.circTypeOption()->setChecked(false);
    EXPECT_FALSE(window.startButton()->isEnabled()) << "nothing to change";
    window.circTypeOption()->setChecked(true);
    ASSERT_TRUE(window.startButton()->isEnabled());

    // A Cancel answer must leave every row as it was; the question shown is checked as well.
    messages.answerNext(MsgCancel);
    window.start();
    EXPECT_EQ(typesAndGrades(), before);
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("确实要重整所选索书号的流通类型及等级吗？"));

    messages.answerNext(MsgOk);
    window.start();
    EXPECT_EQ(window.callNumbersLeft()->text(), QStringLiteral("0"));
    EXPECT_EQ(labelsOfRowsLeft(window), QStringList{QStringLiteral("剩余索书号数：")});
    // Second run over G to I9 with only the grade option on: G259.29, H164 and I247.5 fall inside
    // that range in string order and get grade 02 while keeping type 09. The TP rows keep the type
    // the first run gave them, and 025 and PL2727 lie outside both scopes and stay at 09 01.
    window.rangeOption()->setChecked(true);
    window.lowEdit()->setText(QStringLiteral("G"));
    window.highEdit()->setText(QStringLiteral("I9"));
    window.circTypeOption()->setChecked(false);
    window.gradeOption()->setChecked(true);
    choose(window.gradeList(), "02");
    messages.answerNext(MsgOk);
    window.start();
    EXPECT_EQ(typesAndGrades(),
              (QStringList{QStringLiteral("025.04/H35 09 01"), QStringLiteral("025.3/E45 09 01"),
                           QStringLiteral("G259.29/21 09 02"), QStringLiteral("H164/3 09 02"),
                           QStringLiteral("I247.5/1203 09 02"), QStringLiteral("PL2727/W36 09 01"),
                           QStringLiteral("TP311.13/12 01 01"), QStringLiteral("TP312/45 01 01"),
                           QStringLiteral("TP312/7 01 01")}));
}

TEST_P(CallNoToolWindows, AFailingCallNumberIsReportedAndTheOthersAreDone) {
    // After refuseValue on TP312/45, that call number is expected to be the only row still at type
    // 09, and the run to end with an error message.
    execute(QStringLiteral("UPDATE call_no_lst SET circ_type_code='09'"));
    refuseValue(QStringLiteral("call_no_lst"), QStringLiteral("call_no"), QStringLiteral("TP312/45"));
    frmRebuiltCallNo window;
    messages.answerNext(MsgOk);
    window.start();
    EXPECT_EQ(typesAndGrades().filter(QStringLiteral(" 09 ")),
              (QStringList{QStringLiteral("TP312/45 09 01")}));
    EXPECT_EQ(messages.shown().back().kind, MsgKind::Error);
}

TEST_P(CallNoToolWindows, HighestSerialsOfTheChosenTypeSchemeAndGroup) {
    // Every serial starts at 1, so any other value shows that the run wrote that class.
    execute(QStringLiteral("UPDATE max_class_serial SET max_serial=1"));
    frmCallNoMaxNo window;
    choose(window.docTypeList(), "01");
    choose(window.schemeList(), "01");
    choose(window.groupList(), "01");
    messages.answerNext(MsgCancel);
    window.start();
    EXPECT_EQ(maxSerial("TP312"), QStringLiteral("1"));

    messages.answerNext(MsgOk);
    window.start();
    // TP312 has TP312/45 and TP312/7; the expected 45 shows the serials are compared as numbers,
    // since "7" would sort above "45" as text.
    EXPECT_EQ(maxSerial("TP312"), QStringLiteral("45"));
    EXPECT_EQ(maxSerial("I247.5"), QStringLiteral("1203"));
    EXPECT_EQ(maxSerial("025.04"), QStringLiteral("1")) << "another document type and scheme";
    EXPECT_FALSE(window.currentClass()->text().isEmpty());
    EXPECT_EQ(window.classesLeft()->text(), QStringLiteral("0"));
    EXPECT_EQ(labelsOfRowsLeft(window), QStringList{QStringLiteral("剩余类号：")});
}

// Runs every test in the suite once per engine returned by testEngines, naming each instance with
// engineName.
INSTANTIATE_TEST_SUITE_P(Engines, CallNoToolWindows, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
