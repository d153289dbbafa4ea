#include "BatchToolWindow.h"

#include "MessageService.h"
#include "basLibCommon.h"
#include "support/WindowTest.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Stores each row's name as a publisher; the row named failing stores no name (refused), and the
// row named stopAt presses stop while it runs.
class ProbeTool : public BatchToolWindow {
public:
    ProbeTool() : BatchToolWindow(QStringLiteral("probe")) {}

    QString failing;
    QString stopAt;
    struct Seen {
        bool startEnabled;
        bool stopEnabled;
        bool exitEnabled;
        bool closed; // the window's close button while the job runs
        QString counter;
    };
    std::vector<Seen> seen;
    std::optional<BatchOutcome> outcome;

protected:
    std::optional<BatchJob> prepareJob() override {
        return BatchJob{.rows = {{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}},
                        .work = [this](const BatchRow& row) { return work(row.value(0)); }};
    }
    void finished(const BatchOutcome& done) override { outcome = done; }

private:
    bool work(const QString& name) {
        seen.push_back({startButton()->isEnabled(), stopButton()->isEnabled(), exitButton()->isEnabled(),
                        close(), counterLabel()->text()});
        if (name == stopAt)
            stopButton()->click();
        gstrSQL = QStringLiteral("INSERT INTO press (press_code, press_name) VALUES (%1, %2)")
                      .arg(LIB_SQLStr(QStringLiteral("9-") + name),
                           name == failing ? QStringLiteral("NULL") : LIB_SQLStr(name));
        return LIB_DB_Execute(gstrSQL, 0) == 0;
    }
};

class BatchTool : public testsupport::WindowTest {
protected:
    QStringList stored() {
        return column(QStringLiteral("SELECT press_name FROM press WHERE press_code LIKE '9-%' ORDER BY 1"));
    }
};

TEST_P(BatchTool, RunsWithStartAndExitDisabledStopsOnConfirmationAndReportsFailedRows) {
    ProbeTool tool;
    tool.show();
    tool.failing = QStringLiteral("a");
    tool.stopAt = QStringLiteral("b");
    messages.answerNext(MsgOk); // the error of row a
    messages.answerNext(MsgOk); // stop: 是否确定退出？
    tool.startButton()->click();

    EXPECT_EQ(stored(), QStringList{QStringLiteral("b")}) << "a failed, b finished, c never ran";
    ASSERT_EQ(tool.seen.size(), 2U);
    for (const auto& seen : tool.seen) {
        EXPECT_FALSE(seen.startEnabled);
        EXPECT_TRUE(seen.stopEnabled);
        EXPECT_FALSE(seen.exitEnabled);
        EXPECT_FALSE(seen.closed);
    }
    EXPECT_TRUE(tool.isVisible());
    EXPECT_EQ(tool.seen[0].counter, QStringLiteral("剩余：3"));
    EXPECT_EQ(tool.seen[1].counter, QStringLiteral("剩余：2"));
    EXPECT_EQ(tool.counterLabel()->text(), QStringLiteral("剩余：1"));
    ASSERT_EQ(messages.shown().size(), 2U);
    EXPECT_EQ(messages.shown()[0].kind, MsgKind::Error);
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("是否确定退出？"));
    ASSERT_TRUE(tool.outcome.has_value());
    EXPECT_TRUE(tool.outcome->stopped);
    EXPECT_TRUE(tool.startButton()->isEnabled());
    EXPECT_TRUE(tool.exitButton()->isEnabled());
    EXPECT_FALSE(tool.stopButton()->isEnabled());

    // Cancel at the question lets the run go on to the end.
    execute(QStringLiteral("DELETE FROM press WHERE press_code LIKE '9-%'"));
    tool.failing.clear();
    messages.clear();
    messages.answerNext(MsgCancel);
    tool.startButton()->click();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_FALSE(tool.outcome->stopped);
    EXPECT_EQ(tool.counterLabel()->text(), QStringLiteral("剩余：0"));
}

TEST_P(BatchTool, ExitClosesOnlyWhenConfirmed) {
    ProbeTool tool;
    tool.show();
    messages.answerNext(MsgCancel);
    tool.exitButton()->click();
    EXPECT_TRUE(tool.isVisible());
    messages.answerNext(MsgOk);
    tool.exitButton()->click();
    EXPECT_FALSE(tool.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, BatchTool, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
