/*
 * Prints a ninety-row log list of twelve columns to PDF and reads the text back to check it: no
 * line may be cut, the list must run to several landscape pages, and the header block must appear
 * once while page numbers appear on every page.
 */
#include "PrintService.h"

#include "support/PdfText.h"
#include "support/PrintedPdf.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The log search's list: times, ten-digit record numbers, card numbers and workstation names that
// must print whole, and long details that may wrap.
PrintJob logList(int rows) {
    PrintJob job;
    job.title = QStringLiteral("日志查询");
    job.libraryName = QStringLiteral("南湖大学图书馆");
    job.headerLines = {QStringLiteral("统计时期: 2019-03-01到2019-03-31"),
                       QStringLiteral("工作人员：0001    王晓明")};
    job.headers = {QStringLiteral("日期"),   QStringLiteral("时间"),   QStringLiteral("工作人员"),
                   QStringLiteral("计算机"), QStringLiteral("馆藏地"), QStringLiteral("操作类型"),
                   QStringLiteral("记录号"), QStringLiteral("财产号"), QStringLiteral("证号"),
                   QStringLiteral("数据1"),  QStringLiteral("数据2"),  QStringLiteral("数据3")};
    // Row i gives distinct values: time 14:mm:ss with mm = i % 60 and ss = 59 - mm, a record
    // number of 1234500000 + i, and i zero-padded to six digits after the card prefix, so row 7
    // prints 14:07:52 and row 89 prints 1234500089.
    for (int i = 0; i < rows; ++i) {
        job.rows.push_back(
            {QStringLiteral("2019-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
             QStringLiteral("14:%1:%2")
                 .arg(i % 60, 2, 10, QLatin1Char('0'))
                 .arg(59 - i % 60, 2, 10, QLatin1Char('0')),
             QStringLiteral("0001"), QStringLiteral("CIRC-DESK-NANHU-%1").arg(i, 2, 10, QLatin1Char('0')),
             QStringLiteral("南湖中文图书流通库"), QStringLiteral("修改馆藏地"),
             QStringLiteral("%1").arg(1234500000 + i), QStringLiteral("C%1").arg(90000000 + i),
             QStringLiteral("20191108%1").arg(i, 6, 10, QLatin1Char('0')),
             QStringLiteral("馆藏地代码 NHLT%1 的借书地点改为南湖中文流通库和中文图书流通库").arg(i),
             QStringLiteral("南湖流通库"), QString()});
    }
    return job;
}

TEST(PrintService, AWideListPrintsEveryCellWholeUnderItsHeaderOnNumberedPages) {
    const PrintJob job = logList(90);
    const std::optional<QStringList> cut = testsupport::linesNotPrintedWhole(job);
    // An empty optional means no text could be read back, so the test is skipped rather than
    // failed.
    if (!cut)
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printed text";
    // Comparing the joined lines with an empty string makes a failure list every line that was
    // cut.
    EXPECT_EQ(cut->join(QLatin1Char('\n')).toStdString(), "");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.pdf"));
    const int pages = PrintService::printToPdf(job, path);
    // More than one page is needed for the first-page-only checks below to mean anything.
    ASSERT_GT(pages, 1);
    EXPECT_EQ(layoutPages(job, {}, PrintService::pdfPageLayout(), QFont()).orientation,
              QPageLayout::Landscape);
    const QStringList pageTexts =
        testsupport::foldedPdfText(*testsupport::pdfText(path, testsupport::PdfReading::Layout))
            .split(QLatin1Char('\f'));
    // Indexing pageTexts[page - 1] below needs at least one piece per printed page.
    ASSERT_GE(pageTexts.size(), pages);
    const auto expectOn = [&](int page, const QString& text, bool shown) {
        EXPECT_EQ(testsupport::printedOn(pageTexts[page - 1], text), shown)
            << "page " << page << ": " << text.toStdString();
    };
    // The later search for whole values joins all pages, since which page holds row 7 or row 89
    // depends on the layout.
    for (int page = 1; page <= pages; ++page) {
        expectOn(page, pageNumberText(page, pages), true);
        for (const QString& firstOnly : {job.libraryName, job.title, job.headerLines[0], job.headerLines[1],
                                         QStringLiteral("日期：") + job.printDate.toString(Qt::ISODate)})
            expectOn(page, firstOnly, page == 1);
    }
    // Whole times, record numbers, card numbers and workstation names, as the list holds them.
    for (const QString& whole : {QStringLiteral("14:07:52"), QStringLiteral("1234500089"),
                                 QStringLiteral("20191108000089"), QStringLiteral("CIRC-DESK-NANHU-89")})
        EXPECT_TRUE(pageTexts.join(QString()).contains(whole)) << whole.toStdString();
}

} // namespace
