/*
 * Tests the page layout computed for a PrintJob without printing: choice of orientation and type
 * size, wrapping of cells to fit their columns, pagination with a repeated header row and
 * first-page-only texts, column selection by caption, and the JSON round trip of a print style.
 * Two job builders give a wide thirteen-column list and a narrow two-column list.
 * `expectNothingCut` checks that the column widths fit the printable area, that every cell's
 * wrapped lines rejoin to its text, and that each line fits its column.
 */
#include "PrintLayout.h"

#include <QPageLayout>
#include <QPageSize>
#include <gtest/gtest.h>

namespace {

// A4 portrait with 36-point margins on every side, measured in points, is the paper every layout
// starts from.
QPageLayout a4() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36),
                       QPageLayout::Point);
}

// Wrapping may drop or add spaces and line breaks at break points. Removing both lets the joined
// lines be compared with the source text.
QString withoutBlanks(QString text) {
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    return text;
}

// The location list as it prints: thirteen columns, long addresses and location lists.
PrintJob locationList(int rows) {
    PrintJob job;
    job.title = QStringLiteral("馆藏地管理");
    job.headers = {QStringLiteral("馆藏地代码"), QStringLiteral("馆藏地名称"), QStringLiteral("拼音"),
                   QStringLiteral("简称"),       QStringLiteral("地址"),       QStringLiteral("电话"),
                   QStringLiteral("联系人"),     QStringLiteral("虚拟分馆"),   QStringLiteral("部门"),
                   QStringLiteral("分馆"),       QStringLiteral("借书地点"),   QStringLiteral("还书地点"),
                   QStringLiteral("罚款地点")};
    for (int i = 0; i < rows; ++i) {
        job.rows.push_back(
            {QStringLiteral("NHLT%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("南湖中文图书流通库"),
             QStringLiteral("nhzwtsltk"), QStringLiteral("南湖流通"),
             QStringLiteral("湖北省武汉市洪山区南湖大道182号图书馆南楼三层东侧"),
             QStringLiteral("027-87654321-8001"), QStringLiteral("王晓明"), QStringLiteral("南湖分馆"),
             QStringLiteral("流通部"), QStringLiteral("南湖分馆"),
             QStringLiteral("南湖中文流通库,中文图书流通库,南湖外文流通库"),
             QStringLiteral("南湖中文流通库,中文图书流通库"), QStringLiteral("南湖中文流通库")});
    }
    return job;
}

PrintJob narrowList(int rows) {
    PrintJob job;
    job.title = QStringLiteral("计算机");
    job.headers = {QStringLiteral("计算机名称"), QStringLiteral("IP地址")};
    for (int i = 0; i < rows; ++i)
        job.rows.push_back({QStringLiteral("CIRC-%1").arg(i), QStringLiteral("10.0.0.%1").arg(i % 250)});
    return job;
}

// Every cell is printed whole: its lines put together give its text, and each fits its column.
void expectNothingCut(const PrintJob& job, const PrintLayout& layout, const QFont& font) {
    double total = 0;
    for (double width : layout.columnWidths)
        total += width;
    // The 0.01 slack absorbs floating-point rounding in the summed widths.
    EXPECT_LE(total, layout.area.width() + 0.01);
    // `sourceColumns` maps each printed column to its index in the job. `value()` yields an empty
    // string for an index past the row's end. Each line must fit inside the column less the
    // padding on both sides.
    const auto check = [&](const QStringList& cells, const PrintedRow& row) {
        ASSERT_EQ(row.cells.size(), layout.sourceColumns.size());
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const QString text = cells.value(layout.sourceColumns[c]);
            EXPECT_EQ(withoutBlanks(row.cells[c].join(QString())), withoutBlanks(text));
            for (const QString& line : row.cells[c])
                EXPECT_LE(printedWidth(line, font, layout.pointSize),
                          layout.columnWidths[c] - 2 * layout.cellPadding + 1e-6)
                    << line.toStdString();
        }
    };
    check(job.headers, layout.header);
    for (size_t r = 0; r < job.rows.size(); ++r)
        check(job.rows[r], layout.rows[r]);
}

// Thirteen columns with the default style do not fit portrait, so the layout turns landscape
// rather than shrink the type below the minimum. Columns 0, 1, 5 and 6 are the code, name,
// telephone and contact, and every header caption, all of which must stay on a single line.
TEST(PrintLayout, AWideListTurnsLandscapeAndKeepsItsShortTextsOnOneLine) {
    const QFont font;
    const PrintJob job = locationList(60);
    const PrintLayout layout = layoutPages(job, {}, a4(), font);
    EXPECT_EQ(layout.orientation, QPageLayout::Landscape);
    EXPECT_GT(layout.area.width(), layout.area.height());
    EXPECT_GE(layout.pointSize, PrintStyle::MinPointSize);
    expectNothingCut(job, layout, font);
    // The short texts stay on one line: codes, names, the telephone.
    for (const QStringList& caption : layout.header.cells)
        EXPECT_EQ(caption.size(), 1) << caption.join(QLatin1Char('/')).toStdString();
    for (const PrintedRow& row : layout.rows) {
        for (const size_t shortText : {0, 1, 5, 6})
            EXPECT_EQ(row.cells[shortText].size(), 1)
                << row.cells[shortText].join(QLatin1Char('/')).toStdString();
    }
}

// With Automatic, a narrow list stays portrait. An explicit orientation is always honoured. The
// style's point size is used exactly as given.
TEST(PrintLayout, ANarrowListStaysPortraitInTheStylesTypeUnlessTheStyleTurnsIt) {
    const QFont font;
    struct Case {
        PrintStyle::Orientation asked;
        double size;
        QPageLayout::Orientation printed;
    } cases[] = {
        {PrintStyle::Orientation::Automatic, 10, QPageLayout::Portrait},
        {PrintStyle::Orientation::Landscape, 12, QPageLayout::Landscape},
        {PrintStyle::Orientation::Portrait, 8, QPageLayout::Portrait},
    };
    for (const Case& c : cases) {
        PrintStyle style;
        style.orientation = c.asked;
        style.pointSize = c.size;
        const PrintLayout layout = layoutPages(narrowList(5), style, a4(), font);
        EXPECT_EQ(layout.orientation, c.printed) << c.size;
        EXPECT_DOUBLE_EQ(layout.pointSize, c.size);
    }
}

// With portrait forced on a wide list, the type shrinks below the style's size but not below the
// minimum, and no cell is cut.
TEST(PrintLayout, AWideListOnPortraitPaperGetsSmallerTypeAndStillPrintsWhole) {
    const QFont font;
    const PrintJob job = locationList(3);
    PrintStyle style;
    style.orientation = PrintStyle::Orientation::Portrait;
    const PrintLayout layout = layoutPages(job, style, a4(), font);
    EXPECT_EQ(layout.orientation, QPageLayout::Portrait);
    EXPECT_LT(layout.pointSize, style.pointSize);
    EXPECT_GE(layout.pointSize, PrintStyle::MinPointSize);
    expectNothingCut(job, layout, font);
}

// With 300 rows over more than two pages, each page must begin where the previous one ended and
// hold at least one row; the counts must add up to 300. The header row plus the page's rows must
// end above the top of any text placed below the header row. That text is the footer, and without
// one the area's height is the limit. The style's header and footer lines and the page number
// appear on every page. The library name, title, job header line and print date appear on the
// first page only.
TEST(PrintLayout, PagesRepeatTheHeaderRowAndTakeEveryRowOnceInOrder) {
    const QFont font;
    PrintJob job = narrowList(300);
    job.libraryName = QStringLiteral("南湖大学图书馆");
    job.headerLines = {QStringLiteral("工作人员：0001")};
    PrintStyle style;
    style.headerLines = {QStringLiteral("内部资料")};
    style.footerLines = {QStringLiteral("核对人：")};
    const PrintLayout layout = layoutPages(job, style, a4(), font);
    ASSERT_GT(layout.pageCount(), 2);
    int next = 0;
    for (int p = 0; p < layout.pageCount(); ++p) {
        const PrintedPage& page = layout.pages[static_cast<size_t>(p)];
        EXPECT_EQ(page.firstRow, next);
        EXPECT_GT(page.rowCount, 0);
        next += page.rowCount;
        double bottom = page.headerTop + layout.header.height;
        for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r)
            bottom += layout.rows[static_cast<size_t>(r)].height;
        QStringList texts;
        double footerTop = layout.area.height();
        for (const PrintedText& text : page.texts) {
            texts << text.text;
            if (text.box.top() > page.headerTop)
                footerTop = std::min(footerTop, text.box.top());
        }
        EXPECT_LE(bottom, footerTop) << "rows run into the footer of page " << p + 1;
        EXPECT_TRUE(texts.contains(QStringLiteral("内部资料")));
        EXPECT_TRUE(texts.contains(QStringLiteral("核对人：")));
        EXPECT_TRUE(texts.contains(pageNumberText(p + 1, layout.pageCount())));
        const bool first = p == 0;
        for (const QString& firstOnly :
             {job.libraryName, job.title, job.headerLines.front(),
              QStringLiteral("日期：") + job.printDate.toString(QStringLiteral("yyyy-MM-dd"))})
            EXPECT_EQ(texts.contains(firstOnly), first) << firstOnly.toStdString() << " page " << p + 1;
    }
    EXPECT_EQ(next, 300);
    EXPECT_EQ(pageNumberText(2, 5), QStringLiteral("第 2 页 共 5 页"));
}

// Captions are matched in the style's order, so the telephone caption gives index 5 and the code
// gives 0. An unknown caption is ignored, and when no caption matches, all thirteen columns print.
TEST(PrintLayout, AStyleChoosesAndOrdersTheColumnsByCaption) {
    const PrintJob job = locationList(1);
    PrintStyle style;
    style.columns = {QStringLiteral("电话"), QStringLiteral("馆藏地代码"), QStringLiteral("已删除的列")};
    EXPECT_EQ(layoutPages(job, style, a4(), QFont()).sourceColumns, (std::vector<int>{5, 0}));
    style.columns = {QStringLiteral("已删除的列")};
    EXPECT_EQ(layoutPages(job, style, a4(), QFont()).sourceColumns.size(), 13u) << "none left: all";
}

// A style must survive `toJson` and `fromJson` unchanged. Text that is not JSON yields the default
// style. Out-of-range sizes are clamped to the minimum or maximum, and an unknown orientation
// reads as Automatic.
TEST(PrintStyleText, KeepsEveryChoiceAndReadsBadTextAsThePlainStyle) {
    PrintStyle style;
    style.columns = {QStringLiteral("电话"), QStringLiteral("代码")};
    style.orientation = PrintStyle::Orientation::Landscape;
    style.pointSize = 8.5;
    style.headerLines = {QStringLiteral("内部资料")};
    style.footerLines = {QStringLiteral("核对人：")};
    EXPECT_EQ(PrintStyle::fromJson(style.toJson()), style);
    struct Case {
        const char* text;
        double size;
    } cases[] = {{"not json", PrintStyle::DefaultPointSize},
                 {R"({"pointSize": 2})", PrintStyle::MinPointSize},
                 {R"({"pointSize": 99, "orientation": "sideways"})", PrintStyle::MaxPointSize}};
    for (const Case& c : cases) {
        const PrintStyle read = PrintStyle::fromJson(c.text);
        EXPECT_EQ(read.orientation, PrintStyle::Orientation::Automatic) << c.text;
        EXPECT_DOUBLE_EQ(read.pointSize, c.size) << c.text;
        EXPECT_TRUE(read.columns.isEmpty()) << c.text;
    }
}

} // namespace
