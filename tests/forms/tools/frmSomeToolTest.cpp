#include "tools/frmSomeTool.h"

#include "MessageService.h"
#include "RepairJobs.h"
#include "RuntimeEnv.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class SomeTool : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            window = std::make_unique<frmSomeTool>();
    }
    void TearDown() override {
        window.reset();
        WindowTest::TearDown();
    }
    void runJob(int job) {
        window->jobList()->setCurrentIndex(job);
        window->startButton()->click();
    }
    QStringList shownTexts() const {
        QStringList texts;
        for (const MessageRequest& shown : messages.shown())
            texts << shown.text;
        return texts;
    }
    static QStringList fileLines(const QString& name) {
        QFile file(gEnv.folders[folder::Tmp] + name);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<missing>")};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::unique_ptr<frmSomeTool> window;
};

TEST_P(SomeTool, ListsTheFiveJobsInOrder) {
    QStringList captions;
    for (int i = 0; i < window->jobList()->count(); ++i)
        captions << window->jobList()->itemText(i);
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("读者证件号转大写"), QStringLiteral("根据索书号更新MARC的905和090"),
                           QStringLiteral("根据借阅库状态更新流通复本状态"),
                           QStringLiteral("根据超期欠款库内容更新读者欠款标志值"),
                           QStringLiteral("财产号转大写")}));
}

// The demo reader zg1999032 has a card; a loan and a fine are added so that every reference moves.
// Reader 'js2008015' would clash with the stored 'JS2008015': that row fails alone.
TEST_P(SomeTool, CardNumbersGoUpperCaseWithEveryReferenceAndUpperCaseOnesAreLeftAlone) {
    execute(QStringLiteral(
        "INSERT INTO lend_lst (prop_no, cert_id, location) VALUES ('C0000101', 'zg1999032', 'ZWLT')"));
    execute(QStringLiteral("INSERT INTO exceed_fine_lst (cert_id, fine_amt) VALUES ('zg1999032', 1.5)"));
    execute(QStringLiteral("INSERT INTO log_detl (log_date, log_time, log_type, cert_id) "
                           "VALUES ('2025-01-02', '10:00:00', '40001', 'zg1999032')"));
    execute(QStringLiteral(
        "INSERT INTO reader (cert_id, redr_name, redr_type_code) VALUES ('js2008015', '重号', '01')"));
    const QStringList upperBefore =
        column(QStringLiteral("SELECT cert_id FROM reader WHERE cert_id = UPPER(cert_id) ORDER BY cert_id"));
    messages.answerNext(MsgOk);
    runJob(repairjob::ReaderCardsToUpper);

    EXPECT_EQ(
        column(QStringLiteral("SELECT redr_name || year_lend_qty FROM reader WHERE cert_id = 'ZG1999032'")),
        QStringList{QStringLiteral("许卫东2")})
        << "the reader keeps its other columns";
    for (const char* table : {"reader", "reader_cert", "lend_lst", "exceed_fine_lst", "log_detl"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM %1 WHERE cert_id = 'zg1999032'")
                             .arg(QLatin1String(table))),
                  0);
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM %1 WHERE cert_id = 'ZG1999032'")
                             .arg(QLatin1String(table))),
                  1);
    }
    EXPECT_EQ(column(QStringLiteral("SELECT cert_id FROM reader WHERE cert_id <> 'ZG1999032' AND "
                                    "cert_id = UPPER(cert_id) ORDER BY cert_id")),
              upperBefore);
    EXPECT_EQ(column(QStringLiteral("SELECT redr_name FROM reader WHERE cert_id = 'js2008015'")),
              QStringList{QStringLiteral("重号")})
        << "the clashing row is rolled back";
    ASSERT_EQ(messages.shown().size(), 1U) << "only the clash is reported; upper-case numbers are never sent";
    EXPECT_EQ(messages.shown()[0].kind, MsgKind::Error);
    EXPECT_EQ(window->counterLabel()->text(), QStringLiteral("剩余：0"));
}

TEST_P(SomeTool, LentCopiesAreMarkedAndDebtFlagsFollowUnsettledFines) {
    execute(QStringLiteral("UPDATE item SET book_lend_flag = '0'"));
    runJob(repairjob::LentCopies);
    EXPECT_EQ(column(QStringLiteral("SELECT prop_no FROM item WHERE book_lend_flag = '1' ORDER BY prop_no")),
              column(QStringLiteral("SELECT prop_no FROM lend_lst ORDER BY prop_no")));

    // 2023020215 owes 1.2 + 0.8 unsettled; 2023110003's only fine is settled, so its flag stays as it is.
    execute(QStringLiteral("UPDATE reader SET debt_flag = 7 WHERE cert_id IN ('2023020215', '2023110003')"));
    execute(QStringLiteral("INSERT INTO exceed_fine_lst (cert_id, fine_amt, debt_deal_flag) VALUES "
                           "('JS2008015', 1234567.89, '0')"));
    runJob(repairjob::ReaderDebtFlags);
    EXPECT_EQ(number(QStringLiteral("SELECT debt_flag FROM reader WHERE cert_id = '2023020215'")), 2.0);
    EXPECT_EQ(number(QStringLiteral("SELECT debt_flag FROM reader WHERE cert_id = '2023110003'")), 7.0);
    EXPECT_EQ(number(QStringLiteral("SELECT debt_flag FROM reader WHERE cert_id = 'JS2008015'")), 1234567.89)
        << "a large sum keeps every digit";
    EXPECT_TRUE(messages.shown().empty());
}

// The demo copy c0000602 converts; c0000101 would clash with the stored C0000101 and is listed in
// "fail.txt"; copy c0000901 has no bar code.
TEST_P(SomeTool, PropertyNumbersGoUpperCaseKeepingTheirBarCodesAndTheOutcomeIsFiled) {
    execute(QStringLiteral(
        "INSERT INTO indi_acct (prop_no, bar_code, marc_rec_no) VALUES ('c0000101', 'X1', '0000000001')"));
    execute(QStringLiteral(
        "INSERT INTO indi_acct (prop_no, bar_code, marc_rec_no) VALUES ('c0000901', NULL, '0000000001')"));
    messages.answerNext(MsgOk); // the clash
    messages.answerNext(MsgOk); // the closing message
    runJob(repairjob::PropertyNumbersToUpper);

    EXPECT_EQ(column(QStringLiteral("SELECT bar_code FROM indi_acct WHERE prop_no = 'C0000602'")),
              QStringList{QStringLiteral("31010012")});
    EXPECT_EQ(column(QStringLiteral("SELECT location FROM item WHERE prop_no = 'C0000602'")),
              QStringList{QStringLiteral("ZWJK")})
        << "the circulation row moves with the copy";
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT count(*) FROM indi_acct WHERE prop_no = 'C0000901' AND bar_code IS NULL")),
              1);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM indi_acct WHERE bar_code = 'abcdefgh'")), 0);
    EXPECT_EQ(column(QStringLiteral("SELECT bar_code FROM indi_acct WHERE prop_no = 'c0000101'")),
              QStringList{QStringLiteral("X1")});
    EXPECT_EQ(column(QStringLiteral("SELECT prop_no FROM indi_acct WHERE prop_no <> UPPER(prop_no)")),
              QStringList{QStringLiteral("c0000101")});

    EXPECT_EQ(fileLines(QStringLiteral("success.txt")),
              (QStringList{QStringLiteral("C0000602"), QStringLiteral("C0000901")}));
    const QStringList failed = fileLines(QStringLiteral("fail.txt"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].startsWith(QStringLiteral("c0000101: "))) << failed[0].toStdString();
    EXPECT_GT(failed[0].size(), QStringLiteral("c0000101: ").size()) << "with the database's reason";
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("转换成功2条,转换失败1条。"));

    // A second run finds only the clashing copy and replaces both files.
    messages.clear();
    messages.answerNext(MsgOk);
    messages.answerNext(MsgOk);
    runJob(repairjob::PropertyNumbersToUpper);
    EXPECT_EQ(fileLines(QStringLiteral("success.txt")), QStringList{});
    EXPECT_EQ(fileLines(QStringLiteral("fail.txt")).size(), 1);
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("转换成功0条,转换失败1条。"));
}

TEST_P(SomeTool, ResultFilesThatCannotBeOpenedStopTheJobBeforeAnyRow) {
    gEnv.folders[folder::Tmp] = gEnv.folders[folder::Program] + QStringLiteral("missing/");
    runJob(repairjob::PropertyNumbersToUpper);
    EXPECT_EQ(column(QStringLiteral("SELECT prop_no FROM indi_acct WHERE prop_no <> UPPER(prop_no)")),
              QStringList{QStringLiteral("c0000602")});
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown()[0].kind, MsgKind::Error);
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("success.txt")));
    EXPECT_TRUE(window->startButton()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Engines, SomeTool, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
