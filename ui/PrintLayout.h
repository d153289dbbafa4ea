#pragma once

#include <QByteArray>
#include <QDate>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

class QAbstractItemModel;

// A list to print: a title, column captions and rows of text; on the first page, the library's name,
// lines that say what the list covers and a figure (a chart) may come before the rows. The window
// name keys the saved print styles; empty, the print service takes its parent window's.
struct PrintJob {
    QString title;
    QStringList headers;
    std::vector<QStringList> rows;
    QStringList headerLines{};
    QImage figure{};
    QString libraryName{};
    QString windowName{};
    QDate printDate = QDate::currentDate();

    static PrintJob fromModel(const QString& title, const QAbstractItemModel& model);
};

// How a librarian wants a list printed: which columns in which order (by caption; none chosen: all,
// as the list has them), the orientation (automatic: portrait when the list fits it), the type size
// the rows start from, and lines printed at the top and the bottom of every page.
struct PrintStyle {
    enum class Orientation { Automatic, Portrait, Landscape };
    static constexpr double DefaultPointSize = 10.0;
    static constexpr double MinPointSize = 6.0;
    static constexpr double MaxPointSize = 16.0;

    QStringList columns{};
    Orientation orientation = Orientation::Automatic;
    double pointSize = DefaultPointSize;
    QStringList headerLines{};
    QStringList footerLines{};

    QByteArray toJson() const;
    // Unknown or missing members keep their defaults; a size is kept within its range.
    static PrintStyle fromJson(const QByteArray& text);
    bool operator==(const PrintStyle&) const = default;
};

// One printed row: each cell's text broken into the lines that fit its column.
struct PrintedRow {
    std::vector<QStringList> cells;
    double height = 0;
};

// A line of text on a page, in the body's type or the title's.
struct PrintedText {
    QString text;
    QRectF box;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool title = false;
};

struct PrintedPage {
    std::vector<PrintedText> texts; // page header and footer; on the first page the library, the
                                    // title, the criteria and the date
    QRectF figure{};                // where the figure goes (first page only)
    double headerTop = 0;           // where the repeated header row begins
    int firstRow = 0;
    int rowCount = 0;
};

// Everything the painter needs, in points (1/72 inch) from the top left of the page's printable area.
struct PrintLayout {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF area;
    double pointSize = PrintStyle::DefaultPointSize;
    double titlePointSize = 0;
    double lineHeight = 0;
    double titleLineHeight = 0;
    double cellPadding = 0;
    std::vector<int> sourceColumns; // the job's column printed in each printed column
    std::vector<double> columnWidths;
    PrintedRow header;
    std::vector<PrintedRow> rows;
    std::vector<PrintedPage> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
};

// Lays the job out on pages of the given size and margins: the columns the style chooses, the
// orientation (landscape when the list is wider than portrait paper), the type size (smaller, down
// to the floor, while the list is still too wide) and the column widths; a text wider than its
// column is broken into lines (between words where it can), never cut. The header row repeats on
// every page. Text is measured with font at the printer's resolution; no printer is needed.
PrintLayout layoutPages(const PrintJob& job, const PrintStyle& style, const QPageLayout& page,
                        const QFont& font);

// The width of a line of text in that font and point size, in points, as the layout measures it.
double printedWidth(const QString& line, const QFont& font, double pointSize);
// "第 N 页 共 M 页"
QString pageNumberText(int page, int pageCount);
