/*
 * Checks that each long-running catalogue or maintenance tool writes exactly one operation-log row
 * of its own type when it runs, and none when its question is refused. The ToolJobLog fixture
 * loads the MARC index definitions after the window fixture's setup, unless that setup skipped or
 * failed. Its jobRows helper joins the log_detl columns of one log type into a single text per
 * row. Each case builds its window, sets its choices and calls start with OK queued. The expected
 * "done" counts come from table counts taken before the first tool runs.
 */
#include "MarcIndexDefinitions.h"
#include "MessageService.h"
#include "OperLog.h"
#include "catalogue/frmCallNoMaxNo.h"
#include "catalogue/frmRebuiltCallNo.h"
#include "catalogue/frmRebuiltMarc.h"
#include "catalogue/frmRebuiltMarcIDX.h"
#include "support/WindowTest.h"
#include "tools/frmSomeTool.h"

#include <QComboBox>
#include <functional>
#include <gtest/gtest.h>

namespace {

void choose(QComboBox* list, const char* code) {
    // Selects the entry whose item data is the code; a missing code makes findData return -1,
    // which leaves no current item, so the ASSERT ends the helper.
    list->setCurrentIndex(list->findData(QLatin1String(code)));
    ASSERT_GE(list->currentIndex(), 0) << code;
}

class ToolJobLog : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            // A nonzero result from LoadMarcIndexDefinitions fails the setup fatally, so no test
            // body runs without the definitions.
            ASSERT_EQ(LoadMarcIndexDefinitions(), 0);
        }
    }
    // The job's rows of the operation log as "operator|selection|done|refused".
    QStringList jobRows(const char* type) {
        return column(
            QStringLiteral("SELECT wkr_no || '|' || data1 || '|' || data2 || '|' || data3 FROM log_detl "
                           "WHERE log_type = '%1'")
                .arg(QLatin1String(type)));
    }
};

// Each tool started once, its question answered with OK: one row of its type, with what it ran over.
TEST_P(ToolJobLog, EveryToolRunWritesOneRowWithItsSelectionAndCounts) {
    // value(0) of the single-row count gives the number as text, ready to be passed to arg in the
    // expected rows.
    const QString records = column(QStringLiteral("SELECT count(*) FROM marc")).value(0);
    const QString callNos = column(QStringLiteral("SELECT count(*) FROM call_no_lst")).value(0);
    const QString lentCopies = column(QStringLiteral("SELECT count(*) FROM lend_lst")).value(0);
    // Each expected row reads operator|selection|done|refused; the serial case expects 0 done and
    // 2 refused for codes 02, 04 and 02.
    const struct {
        const char* tool;
        const char* type;
        std::function<void()> run;
        QString expected;
    } cases[] = {
        {"index rebuild", joblog::IndexRebuild,
         [] {
             frmRebuiltMarcIDX window;
             window.start();
         },
         QStringLiteral("ROOT|书目MARC 全部 全部|%1|0").arg(records)},
        {"circulation types", joblog::CircTypeRebuild,
         [] {
             frmRebuiltCallNo window;
             window.start();
         },
         QStringLiteral("ROOT|全部 修改流通类型|%1|0").arg(callNos)},
        {"highest serials", joblog::SerialRebuild,
         [] {
             frmCallNoMaxNo window;
             choose(window.docTypeList(), "02");
             choose(window.schemeList(), "04");
             choose(window.groupList(), "02");
             window.start();
         },
         QStringLiteral("ROOT|文献类型 02 分类法 04 分组 02|0|2")},
        {"repair job", joblog::RepairJob,
         [] {
             frmSomeTool window;
             window.jobList()->setCurrentIndex(repairjob::LentCopies);
             window.start();
         },
         QStringLiteral("ROOT|根据借阅库状态更新流通复本状态|%1|0").arg(lentCopies)},
        {"field edit", joblog::MarcFieldEdit,
         [] {
             frmRebuiltMarc window;
             window.setFieldEdit({TypedMarcField(QStringLiteral("905"), {}, QStringLiteral("$aMDU")), false});
             window.start();
         },
         QStringLiteral("ROOT|书目MARC 全部 添加 905   $aMDU|%1|0").arg(records)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        // The messages are cleared and one OK is queued per case, so each tool's question is
        // answered on its own. jobRows filters by log type, so rows left by earlier cases do not
        // count.
        messages.clear();
        messages.answerNext(MsgOk);
        c.run();
        EXPECT_EQ(jobRows(c.type), QStringList{c.expected});
    }
}

// Refused before it starts, a tool has run nothing and logs nothing.
TEST_P(ToolJobLog, AToolCancelledAtItsQuestionWritesNoRow) {
    frmRebuiltCallNo window;
    messages.answerNext(MsgCancel);
    window.start();
    // logRows counts the rows of one log type, so zero means the refused run left nothing at all.
    EXPECT_EQ(logRows(joblog::CircTypeRebuild), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ToolJobLog, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
