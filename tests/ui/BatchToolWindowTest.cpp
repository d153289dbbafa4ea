#include "BatchToolWindow.h"

#include "Engine.h"
#include "MessageService.h"
#include "OraObjects.h"
#include "basLibCommon.h"
#include "support/WindowTest.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Stores each row's name as a publisher; the row named failing stores no name (refused), and the
// row named stopAt presses stop while it runs.
class ProbeTool : public BatchToolWindow {
public:
    ProbeTool() : BatchToolWindow(QStringLiteral("probe")) {}

    QString failing;
    QString stopAt;
    QString loseAt;             // the session or disk is lost while this row runs
    std::function<bool()> lose; // false: the statement that met the loss failed
    struct Seen {
        bool startEnabled;
        bool stopEnabled;
        bool exitEnabled;
        bool closed; // the window's close button while the job runs
        QString counter;
    };
    std::vector<Seen> seen;
    std::optional<BatchOutcome> outcome;
    std::vector<qsizetype> rowsLeft; // as the tool's own progress hook saw them

protected:
    std::optional<BatchJob> prepareJob() override {
        return BatchJob{.rows = {{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}},
                        .work = [this](const BatchRow& row) { return work(row.value(0)); },
                        .hooks = {.progress = [this](qsizetype left) { rowsLeft.push_back(left); }}};
    }
    void finished(const BatchOutcome& done) override { outcome = done; }

private:
    bool work(const QString& name) {
        seen.push_back({startButton()->isEnabled(), stopButton()->isEnabled(), exitButton()->isEnabled(),
                        close(), counterLabel()->text()});
        if (name == stopAt)
            stopButton()->click();
        if (name == loseAt && !lose())
            return false;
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
    EXPECT_EQ(tool.counterLabel()->text(), QStringLiteral("已停止：成功 1 条，失败 1 条，未处理 1 条"))
        << "the counter ends with what the run did";
    EXPECT_EQ(tool.rowsLeft, (std::vector<qsizetype>{3, 2, 1}));
    ASSERT_EQ(messages.shown().size(), 2U);
    EXPECT_EQ(messages.shown()[0].kind, MsgKind::Error);
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("是否停止运行？已处理 2 条，其余 1 条将不再处理。"));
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
    EXPECT_EQ(tool.counterLabel()->text(), QStringLiteral("已完成：成功 3 条，失败 0 条"));
}

// The session is killed by the server, or the database file may grow no more: one message with the
// counts and the row to resume from, no report per row, and no row tried after it.
TEST_P(BatchTool, ALostSessionOrDiskStopsTheRunWithOneMessage) {
    ProbeTool tool;
    tool.loseAt = QStringLiteral("b");
    tool.lose = [this] {
        if (database->isPostgres()) {
            const QString pid = column(QStringLiteral("SELECT pg_backend_pid()")).value(0);
            database->connect()->query(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
        } else {
            auto& engine = gOraDatabase->engine();
            const qint64 pages = engine.query(QStringLiteral("PRAGMA page_count")).at(0, 0).toLongLong();
            engine.query(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        }
        for (int i = 0; i < 5000; ++i) {
            gstrSQL = QStringLiteral("INSERT INTO press (press_code, press_name) VALUES ('8-%1', '%2')")
                          .arg(i)
                          .arg(QString(40, QLatin1Char('x')));
            if (LIB_DB_Execute(gstrSQL, 0) != 0)
                return false;
        }
        return true;
    };
    tool.startButton()->click();

    EXPECT_EQ(tool.seen.size(), 2U) << "c never ran";
    ASSERT_TRUE(tool.outcome.has_value());
    EXPECT_TRUE(tool.outcome->lost);
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown()[0].kind, MsgKind::Error);
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("已完成1条，失败0条，未处理2条")))
        << messages.shown()[0].text.toStdString();
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("请从 b 起重新运行")));
    const auto stored = database->connect()->query(
        QStringLiteral("SELECT press_name FROM press WHERE press_code LIKE '9-%' ORDER BY 1"));
    ASSERT_EQ(stored.rowCount, 1);
    EXPECT_EQ(stored.at(0, 0).toString(), QStringLiteral("a"));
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

// A long job whose row `pressAt` presses stop the way the operator does: the click waits in the
// event queue until the window lets events through.
class LongTool : public BatchToolWindow {
public:
    explicit LongTool(int rows) : BatchToolWindow(QStringLiteral("long")), m_rows(rows) {}

    int pressAt = -1;
    int done = 0;
    std::optional<BatchOutcome> outcome;

protected:
    std::optional<BatchJob> prepareJob() override {
        return BatchJob{.rows = std::vector<BatchRow>(static_cast<size_t>(m_rows), BatchRow{}),
                        .work =
                            [this](const BatchRow&) {
                                if (++done == pressAt)
                                    QMetaObject::invokeMethod(stopButton(), &QPushButton::click,
                                                              Qt::QueuedConnection);
                                return true;
                            },
                        .hooks = {}};
    }
    void finished(const BatchOutcome& result) override { outcome = result; }

private:
    int m_rows;
};

// An operator who takes a while over the question: events keep flowing while the box is open, as
// they do in a real message box; what the window showed is kept from the box's opening and closing.
class SlowOperator : public MessageService {
public:
    SlowOperator(const LongTool& tool, int answer) : m_tool(tool), m_answer(answer) {}

    struct Seen {
        QString text;
        int doneAtOpen;
        int doneAtClose;
        QString counterAtOpen;
        QString counterAtClose;
    };
    std::vector<Seen> seen;

    int show(const MessageRequest& request) override {
        Seen s{request.text, m_tool.done, 0, m_tool.counterLabel()->text(), {}};
        for (int i = 0; i < 200; ++i)
            QCoreApplication::processEvents();
        s.doneAtClose = m_tool.done;
        s.counterAtClose = m_tool.counterLabel()->text();
        seen.push_back(s);
        return m_answer;
    }

private:
    const LongTool& m_tool;
    int m_answer;
};

TEST_P(BatchTool, StopPausesALongJobWhileItAsksWhetherToStop) {
    const struct {
        int answer;
        int doneAfterRun;
        bool stopped;
    } cases[] = {{MsgOk, 150, true}, {MsgCancel, 600, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        LongTool tool(600);
        tool.show();
        tool.pressAt = 150;
        SlowOperator slow(tool, c.answer);
        setMessageService(&slow);
        tool.startButton()->click();
        setMessageService(&messages);

        ASSERT_EQ(slow.seen.size(), 1U);
        const SlowOperator::Seen& asked = slow.seen.front();
        EXPECT_EQ(asked.text, QStringLiteral("是否停止运行？已处理 150 条，其余 450 条将不再处理。"));
        EXPECT_EQ(asked.doneAtOpen, 150);
        EXPECT_EQ(asked.doneAtClose, 150) << "the job ran on while the question was open";
        EXPECT_EQ(asked.counterAtOpen, QStringLiteral("剩余：450"));
        EXPECT_EQ(asked.counterAtClose, QStringLiteral("剩余：450"));
        EXPECT_EQ(tool.done, c.doneAfterRun);
        ASSERT_TRUE(tool.outcome.has_value());
        EXPECT_EQ(tool.outcome->stopped, c.stopped);
        EXPECT_EQ(tool.outcome->skipped, 600 - c.doneAfterRun);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, BatchTool, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
