/*
 * Tests frmynumini, the window that sets five yearly circulation counters to zero. ticks() gives
 * one check box per counter, in a fixed order that sums() follows. confirm asks a question that
 * defaults to Cancel, resets the ticked counters only after OK, and rolls every statement back if
 * one of them fails. Each run that starts leaves one log_detl row holding the ticked counters, the
 * number done and the number failed; a refused question leaves none.
 */
#include "tools/frmynumini.h"

#include "MessageService.h"
#include "OperLog.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class CirculationDataReset : public testsupport::OpenWindowTest<frmynumini> {
protected:
    // The five counters summed over their tables, in tick order.
    std::vector<double> sums() {
        // Index i of the result matches ticks()[i]: copy circulation, three call-number counters,
        // then the readers' lend count.
        return {number(QStringLiteral("SELECT sum(year_circ_times) FROM item")),
                number(QStringLiteral("SELECT sum(year_circ_times) FROM call_no_lst")),
                number(QStringLiteral("SELECT sum(year_read_times) FROM call_no_lst")),
                number(QStringLiteral("SELECT sum(year_preg_times) FROM call_no_lst")),
                number(QStringLiteral("SELECT sum(year_lend_qty) FROM reader"))};
    }
    void tickOnly(std::initializer_list<int> ticked) {
        // Every tick is set, so any box not listed is cleared as well as the listed ones checked.
        for (std::size_t i = 0; i < window->ticks().size(); ++i)
            window->ticks()[i]->setChecked(std::find(ticked.begin(), ticked.end(), static_cast<int>(i)) !=
                                           ticked.end());
    }
};

TEST_P(CirculationDataReset, TheTickedCountersGoToZeroAfterTheQuestion) {
    const std::vector<double> before = sums();
    for (double sum : before)
        ASSERT_GT(sum, 0) << "the demo data counts something everywhere";
    ASSERT_EQ(window->ticks().size(), 5U);

    // Ticks 0, 2 and 4 reset the copy circulation, call-number reads and reader lend count;
    // counters 1 and 3 keep their sums.
    tickOnly({0, 2, 4});
    messages.answerNext(MsgCancel);
    window->confirm();
    EXPECT_EQ(sums(), before) << "Cancel changes nothing";
    // back() is the question from this Cancel run, since nothing after it was shown.
    EXPECT_TRUE(messages.shown().back().text.startsWith(QStringLiteral("是否确定进行流通数据初始化？")));

    messages.answerNext(MsgOk);
    window->confirm();
    EXPECT_EQ(sums(), (std::vector<double>{0, before[1], 0, before[3], 0}));
}

// Enter on the window and Enter on its question must not reset anything: nothing is ticked at first,
// and the question defaults to Cancel.
TEST_P(CirculationDataReset, NothingIsResetUnlessTheOperatorTicksAndAgrees) {
    const std::vector<double> before = sums();
    for (QCheckBox* tick : window->ticks())
        EXPECT_FALSE(tick->isChecked());
    EXPECT_FALSE(window->okButton()->isEnabled()) << "OK does nothing while nothing is ticked";
    window->confirm();
    EXPECT_TRUE(messages.shown().empty());

    tickOnly({1, 4});
    EXPECT_TRUE(window->okButton()->isEnabled());
    // The number of readers with a nonzero lend count, as text, which the question is expected to
    // quote.
    const QString readers =
        column(QStringLiteral("SELECT count(*) FROM reader WHERE year_lend_qty <> 0")).value(0);
    ASSERT_NE(readers.toInt(), 0);
    // No answer is queued, so the question returns its default, which must be Cancel.
    window->confirm(); // the question's own default answer
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown().back().kind, MsgKind::Question) << "Cancel is the default";
    EXPECT_TRUE(messages.shown().back().text.contains(QStringLiteral("索书号年流通次数、读者年借阅册数")));
    EXPECT_TRUE(messages.shown().back().text.contains(QStringLiteral("共 %1 位读者").arg(readers)));
    EXPECT_EQ(sums(), before);
    EXPECT_EQ(logRows(joblog::CounterReset), 0) << "a run that never started leaves no row";
}

TEST_P(CirculationDataReset, EveryRunLeavesOneLogRowWithItsCountersAndOutcome) {
    tickOnly({0, 4});
    messages.answerNext(MsgOk);
    // The first run succeeds for both ticked counters and logs 2 done and 0 failed.
    window->confirm();
    // From here on, changes to that reader are refused, so the second run's reader update fails.
    refuseValue(QStringLiteral("reader"), QStringLiteral("redr_name"), QStringLiteral("许卫东"));
    messages.answerNext(MsgOk);
    window->confirm();
    // The failed run logs both ticked counters as failed (0/2), matching the rollback of the copy
    // counter that had already been reset.
    EXPECT_EQ(
        column(QStringLiteral("SELECT data1 || '/' || data2 || '/' || data3 FROM log_detl WHERE log_type = "
                              "'%1' ORDER BY log_id")
                   .arg(QLatin1String(joblog::CounterReset))),
        (QStringList{QStringLiteral("复本年流通次数,读者年借阅册数/2/0"),
                     QStringLiteral("复本年流通次数,读者年借阅册数/0/2")}));
}

TEST_P(CirculationDataReset, AFailingStatementRollsAllOfThemBack) {
    const std::vector<double> before = sums();
    // The last statement meets a reader it may not change.
    refuseValue(QStringLiteral("reader"), QStringLiteral("redr_name"), QStringLiteral("许卫东"));
    tickOnly({0, 1, 2, 3, 4});
    messages.answerNext(MsgOk);
    window->confirm();
    // The sums match even for the counters whose statements ran before the failing one, which
    // shows they were rolled back as well.
    EXPECT_EQ(sums(), before);
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("数据更新失败！"));
    EXPECT_EQ(messages.shown().back().kind, MsgKind::Error);
}

INSTANTIATE_TEST_SUITE_P(Engines, CirculationDataReset, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
