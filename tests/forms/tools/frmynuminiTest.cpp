#include "tools/frmynumini.h"

#include "MessageService.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <gtest/gtest.h>

namespace {

class CirculationDataReset : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            window = std::make_unique<frmynumini>();
    }
    void TearDown() override {
        window.reset();
        WindowTest::TearDown();
    }
    // The five counters summed over their tables, in tick order.
    std::vector<double> sums() {
        return {number(QStringLiteral("SELECT sum(year_circ_times) FROM item")),
                number(QStringLiteral("SELECT sum(year_circ_times) FROM call_no_lst")),
                number(QStringLiteral("SELECT sum(year_read_times) FROM call_no_lst")),
                number(QStringLiteral("SELECT sum(year_preg_times) FROM call_no_lst")),
                number(QStringLiteral("SELECT sum(year_lend_qty) FROM reader"))};
    }
    void tickOnly(std::initializer_list<int> ticked) {
        for (std::size_t i = 0; i < window->ticks().size(); ++i)
            window->ticks()[i]->setChecked(std::find(ticked.begin(), ticked.end(), static_cast<int>(i)) !=
                                           ticked.end());
    }

    std::unique_ptr<frmynumini> window;
};

TEST_P(CirculationDataReset, TheTickedCountersGoToZeroAfterTheQuestion) {
    const std::vector<double> before = sums();
    for (double sum : before)
        ASSERT_GT(sum, 0) << "the demo data counts something everywhere";
    ASSERT_EQ(window->ticks().size(), 5U);

    tickOnly({0, 2, 4});
    messages.answerNext(MsgCancel);
    window->confirm();
    EXPECT_EQ(sums(), before) << "Cancel changes nothing";
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("是否确定进行流通数据初始化？"));

    messages.answerNext(MsgOk);
    window->confirm();
    EXPECT_EQ(sums(), (std::vector<double>{0, before[1], 0, before[3], 0}));
}

TEST_P(CirculationDataReset, AFailingStatementRollsAllOfThemBack) {
    const std::vector<double> before = sums();
    // The last statement meets a reader it may not change.
    refuseValue(QStringLiteral("reader"), QStringLiteral("redr_name"), QStringLiteral("许卫东"));
    messages.answerNext(MsgOk);
    window->confirm();
    EXPECT_EQ(sums(), before);
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("数据更新失败！"));
    EXPECT_EQ(messages.shown().back().kind, MsgKind::Error);
}

INSTANTIATE_TEST_SUITE_P(Engines, CirculationDataReset, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
