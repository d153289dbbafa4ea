/*
 * Tests frmSomeTool, a window that offers five repair jobs in a combo box and runs the current one
 * when Start is clicked. The SomeTool fixture opens the window through OpenWindowTest. Each test
 * seeds the demo data with execute and queues message answers. It then runs one job with runJob
 * and checks the tables through column and number, the recorded messages, the counter label and,
 * for the property-number job, the success.txt and fail.txt files in the temporary folder.
 */
#include "tools/frmSomeTool.h"

#include "MarcIndexDefinitions.h"
#include "MarcStore.h"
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

class SomeTool : public testsupport::OpenWindowTest<frmSomeTool> {
protected:
    void runJob(int job) {
        // The index is set before the click because Start runs whichever job is current; the tests
        // pass repairjob constants as these indexes.
        window->jobList()->setCurrentIndex(job);
        window->startButton()->click();
    }
    QStringList shownTexts() const {
        QStringList texts;
        for (const MessageRequest& shown : messages.shown())
            texts << shown.text;
        return texts;
    }
    // A file that cannot be opened gives a single "<missing>" line. An empty file splits to an
    // empty list because of SkipEmptyParts, so the two cases stay apart.
    static QStringList fileLines(const QString& name) {
        QFile file(gEnv.folders[folder::Tmp] + name);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<missing>")};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_P(SomeTool, ListsTheFiveJobsInOrder) {
    QStringList captions;
    for (int i = 0; i < window->jobList()->count(); ++i)
        captions << window->jobList()->itemText(i);
    // The order is checked because runJob selects jobs by index, so a moved entry would make the
    // tests run the wrong job.
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("读者证件号转大写"), QStringLiteral("根据索书号更新MARC的905和090"),
                           QStringLiteral("根据借阅库状态更新流通复本状态"),
                           QStringLiteral("根据超期欠款库内容更新读者欠款标志值"),
                           QStringLiteral("财产号转大写")}));
}

// The demo reader zg1999032 has a card; a loan and a fine are added so that every reference moves.
// Reader 'js2008015' would clash with the stored 'JS2008015': that row fails alone.
TEST_P(SomeTool, CardNumbersGoUpperCaseWithEveryReferenceAndUpperCaseOnesAreLeftAlone) {
    // These three rows give the lower-case card a loan, a fine and a log entry. Together with
    // reader and reader_cert, each of the five tables checked below holds exactly one row to move.
    execute(QStringLiteral(
        "INSERT INTO lend_lst (prop_no, cert_id, location) VALUES ('C0000101', 'zg1999032', 'ZWLT')"));
    execute(QStringLiteral("INSERT INTO exceed_fine_lst (cert_id, fine_amt) VALUES ('zg1999032', 1.5)"));
    execute(QStringLiteral("INSERT INTO log_detl (log_date, log_time, log_type, cert_id) "
                           "VALUES ('2025-01-02', '10:00:00', '40001', 'zg1999032')"));
    // This reader's upper-case form already exists, so converting it must clash.
    execute(QStringLiteral(
        "INSERT INTO reader (cert_id, redr_name, redr_type_code) VALUES ('js2008015', '重号', '01')"));
    // The upper-case numbers before the run; afterwards the same list, apart from the converted
    // ZG1999032, shows that upper-case numbers were neither changed nor added.
    const QStringList upperBefore =
        column(QStringLiteral("SELECT cert_id FROM reader WHERE cert_id = UPPER(cert_id) ORDER BY cert_id"));
    messages.answerNext(MsgOk);
    runJob(repairjob::ReaderCardsToUpper);

    // The expected text is the stored name followed by the lend count 2, which shows the row was
    // updated in place and not rebuilt.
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
    // Only the prefix and suffix are checked because the number of successes depends on how many
    // lower-case cards the demo data holds.
    EXPECT_TRUE(window->counterLabel()->text().startsWith(QStringLiteral("已完成：成功 ")))
        << "the counter tells what the run did";
    EXPECT_TRUE(window->counterLabel()->text().endsWith(QStringLiteral("，失败 1 条")))
        << window->counterLabel()->text().toStdString();
}

TEST_P(SomeTool, LentCopiesAreMarkedAndDebtFlagsFollowUnsettledFines) {
    // Every flag is cleared first, so afterwards the flagged copies can only be those the job
    // marked, and they must match the copies in lend_lst.
    execute(QStringLiteral("UPDATE item SET book_lend_flag = '0'"));
    runJob(repairjob::LentCopies);
    EXPECT_EQ(column(QStringLiteral("SELECT prop_no FROM item WHERE book_lend_flag = '1' ORDER BY prop_no")),
              column(QStringLiteral("SELECT prop_no FROM lend_lst ORDER BY prop_no")));

    // 2023020215 owes 1.2 + 0.8 unsettled; 2023110003's only fine is settled, so its flag stays as it is.
    execute(QStringLiteral("UPDATE reader SET debt_flag = 7 WHERE cert_id IN ('2023020215', '2023110003')"));
    // An unsettled fine of 1234567.89 for JS2008015 becomes that reader's debt flag.
    execute(QStringLiteral("INSERT INTO exceed_fine_lst (cert_id, fine_amt, debt_deal_flag) VALUES "
                           "('JS2008015', 1234567.89, '0')"));
    runJob(repairjob::ReaderDebtFlags);
    // 2.0 is the unsettled 1.2 + 0.8, replacing the 7 set above.
    EXPECT_EQ(number(QStringLiteral("SELECT debt_flag FROM reader WHERE cert_id = '2023020215'")), 2.0);
    EXPECT_EQ(number(QStringLiteral("SELECT debt_flag FROM reader WHERE cert_id = '2023110003'")), 7.0);
    EXPECT_EQ(number(QStringLiteral("SELECT debt_flag FROM reader WHERE cert_id = 'JS2008015'")), 1234567.89)
        << "a large sum keeps every digit";
    // Neither job asks a question or reports an error: nothing was queued and nothing was shown.
    EXPECT_TRUE(messages.shown().empty());
}

// Record 6 (Chinese) gets a second call number and record 7 (US) one of an earlier scheme; record 8
// loses its call numbers and record 5 its readable text.
TEST_P(SomeTool, CallNumberFieldsAreRewrittenFromTheCallNumberList) {
    // The index definitions are loaded because the run saves records together with their index,
    // which is checked below through marc_idx.
    ASSERT_EQ(LoadMarcIndexDefinitions(), 0);
    execute(QStringLiteral("INSERT INTO call_no_lst (call_no, cls_id, marc_rec_no) VALUES ('G259.29/21:2', "
                           "'01', '0000000006')"));
    execute(QStringLiteral(
        "INSERT INTO call_no_lst (call_no, cls_id, marc_rec_no) VALUES ('Z000/1', '03', '0000000007')"));
    execute(QStringLiteral("DELETE FROM call_no_lst WHERE marc_rec_no = '0000000008'"));
    execute(QStringLiteral("UPDATE marc_data SET marc01 = 'not a record' WHERE marc_rec_no = '0000000005'"));
    // Reads a bibliographic record as plain text; an unreadable record gives an empty string.
    const auto text = [](const char* number) {
        const auto stored =
            ReadMarcRecord(MarcFamily::Bibliographic, QLatin1String(number), MarcReadMode::Plain);
        return stored ? stored->text : QString();
    };
    // Parses that text and collects the data of every field with the tag, in record order; text
    // that does not parse gives an empty list.
    const auto fieldData = [&text](const char* number, const char* tag) {
        QStringList data;
        const auto record = MarcRecord::fromText(text(number));
        for (const MarcField& field : record ? record->fields() : std::vector<MarcField>{}) {
            if (field.tag() == QLatin1String(tag))
                data << field.data();
        }
        return data;
    };
    const QString untouched = text("0000000008");
    messages.answerNext(MsgOk);
    runJob(repairjob::CallNumberFields);

    // Each expected field begins with two blank indicators, followed by subfields that each start
    // with the subfield delimiter.
    const QChar d(marcchar::SubfieldDelimiter);
    // Record 6 now has one 905 per call number, each with subfield a MDU and the call number in
    // subfield d.
    EXPECT_EQ(fieldData("0000000006", "905"),
              (QStringList{QStringLiteral("  %1aMDU%1dG259.29/21").arg(d),
                           QStringLiteral("  %1aMDU%1dG259.29/21:2").arg(d)}));
    EXPECT_EQ(fieldData("0000000006", "200").size(), 1) << "the other fields stay";
    // Record 7's 090 holds the added call number and the one it already had, each in subfield a.
    EXPECT_EQ(fieldData("0000000007", "090"),
              (QStringList{QStringLiteral("  %1aZ000/1").arg(d), QStringLiteral("  %1a025.04/H35").arg(d)}));
    EXPECT_EQ(text("0000000008"), untouched) << "no call numbers, no change";
    EXPECT_GT(number(QStringLiteral("SELECT count(*) FROM marc_idx WHERE marc_rec_no = '0000000006'")), 0)
        << "the saved record has its index";
    ASSERT_EQ(messages.shown().size(), 1U) << "record 5 alone fails";
    EXPECT_EQ(messages.shown()[0].kind, MsgKind::Error);
}

// The demo copy c0000602 converts; c0000101 would clash with the stored C0000101 and is listed in
// "fail.txt"; copy c0000901 has no bar code.
TEST_P(SomeTool, PropertyNumbersGoUpperCaseKeepingTheirBarCodesAndTheOutcomeIsFiled) {
    // c0000101 would clash with the stored C0000101, and c0000901 has a NULL bar code; both belong
    // to record 1.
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
    // The clashing copy keeps its lower-case number and its bar code.
    EXPECT_EQ(column(QStringLiteral("SELECT bar_code FROM indi_acct WHERE prop_no = 'c0000101'")),
              QStringList{QStringLiteral("X1")});
    // After the run, the clashing copy is the only lower-case property number left.
    EXPECT_EQ(column(QStringLiteral("SELECT prop_no FROM indi_acct WHERE prop_no <> UPPER(prop_no)")),
              QStringList{QStringLiteral("c0000101")});

    // success.txt lists each converted copy under its new number, one per line. fail.txt gives the
    // old number, a colon and the database's reason.
    EXPECT_EQ(fileLines(QStringLiteral("success.txt")),
              (QStringList{QStringLiteral("C0000602"), QStringLiteral("C0000901")}));
    const QStringList failed = fileLines(QStringLiteral("fail.txt"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].startsWith(QStringLiteral("c0000101: "))) << failed[0].toStdString();
    EXPECT_GT(failed[0].size(), QStringLiteral("c0000101: ").size()) << "with the database's reason";
    // The closing notice ends with the full paths of both files, built from the temporary folder.
    const QString places = QStringLiteral("\n转换成功的记录见%1，转换失败的记录及原因见%2。")
                               .arg(gEnv.folders[folder::Tmp] + QStringLiteral("success.txt"),
                                    gEnv.folders[folder::Tmp] + QStringLiteral("fail.txt"));
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("转换成功2条,转换失败1条。") + places)
        << "the closing notice says where the files went";

    // A second run finds only the clashing copy and replaces both files.
    messages.clear();
    messages.answerNext(MsgOk);
    messages.answerNext(MsgOk);
    runJob(repairjob::PropertyNumbersToUpper);
    // An empty list, and not "<missing>", shows that success.txt was rewritten empty rather than
    // appended to or left as it was.
    EXPECT_EQ(fileLines(QStringLiteral("success.txt")), QStringList{});
    EXPECT_EQ(fileLines(QStringLiteral("fail.txt")).size(), 1);
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("转换成功0条,转换失败1条。") + places);
}

TEST_P(SomeTool, ResultFilesThatCannotBeOpenedStopTheJobBeforeAnyRow) {
    // Pointing the temporary folder at a folder that does not exist makes the result files
    // impossible to open.
    gEnv.folders[folder::Tmp] = gEnv.folders[folder::Program] + QStringLiteral("missing/");
    runJob(repairjob::PropertyNumbersToUpper);
    // The demo copy c0000602 is still lower case, so no row was converted before the error.
    EXPECT_EQ(column(QStringLiteral("SELECT prop_no FROM indi_acct WHERE prop_no <> UPPER(prop_no)")),
              QStringList{QStringLiteral("c0000602")});
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown()[0].kind, MsgKind::Error);
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("success.txt")));
    // Start is enabled again, so the operator can retry after fixing the folder.
    EXPECT_TRUE(window->startButton()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Engines, SomeTool, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
