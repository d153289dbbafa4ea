/*
 * Turns a PrintJob and a PrintStyle into positions in points. layoutPages picks the columns and
 * measures each column's widest line and widest unbreakable word on a 1200-dpi image, so no
 * printer is needed. chooseFit picks the orientation and type size, the texts are measured again
 * in that size, fitWidths shares the width among the columns, and every cell is wrapped. Pages are
 * then filled row by row below the header lines (and, on the first page, the titles, criteria,
 * date and figure). Footers and page numbers are placed last, once the page count is known.
 */
#include "PrintLayout.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <numeric>

namespace {

// Text is measured at the resolution the printers of this program print at, so that the painter
// draws exactly what was measured.
constexpr int MeasureDpi = 1200;
constexpr double PointsPerInch = 72.0;
constexpr double MetresPerInch = 0.0254;
constexpr double TitleScale = 1.4;
constexpr double PaddingShare = 0.3; // of the type size, each side of a cell
// Room for rounding between measuring and painting, so that a line measured to fit also prints whole.
constexpr double Slack = 0.5;
// What sums and differences of widths may lose in rounding: a text as wide as its column fits it.
constexpr double Rounding = 1e-6;
// chooseFit tries smaller type half a point at a time, for example 10, 9.5, 9 and so on.
constexpr double SizeStep = 0.5;
// The first page's figure takes at most this share of the printable height.
constexpr double MaxFigureShare = 0.45;

// A 1×1 image is enough, since only its resolution matters to the font metrics. It is built once,
// on first use. 1200 / 0.0254 rounds to 47244 dots per metre.
const QPaintDevice* measuringDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMetre = qRound(MeasureDpi / MetresPerInch);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

// For example, 1200 device pixels are 72 points, one inch.
constexpr double toPoints(double devicePixels) {
    return devicePixels * PointsPerInch / MeasureDpi;
}

// Bold is always set, so the default strips bold from the font given; printedWidth passes
// font.bold() to keep it.
QFont sized(const QFont& font, double pointSize, bool bold = false) {
    QFont result(font);
    result.setPointSizeF(pointSize);
    result.setBold(bold);
    return result;
}

// Chinese glyphs come from a fallback font, often taller than the font's own: a line made of both
// takes the height of both.
double lineHeightOf(const QFont& font) {
    // The sample mixes Latin letters with a Chinese glyph, so the laid-out line's height includes
    // the fallback font.
    QTextLayout sample(QStringLiteral("Ay国"), font, measuringDevice());
    sample.beginLayout();
    const double mixed = sample.createLine().height();
    sample.endLayout();
    return toPoints(std::max(mixed, QFontMetricsF(font, measuringDevice()).lineSpacing()));
}

// The lines a text takes in a width: between words where it can, anywhere where a word is wider.
QStringList wrap(const QString& text, double width, const QFont& font) {
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Negative widths count as zero. Rounding is added before the conversion, so a paragraph
    // measured exactly as wide as the width is not broken.
    const double widthInPixels = (std::max(width, 0.0) + Rounding) * MeasureDpi / PointsPerInch;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // A paragraph that fits stays one line without a layout; an empty paragraph thus keeps its
        // blank line.
        if (printedWidth(paragraph, font, font.pointSizeF()) <= width + Rounding) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font, measuringDevice());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthInPixels);
            // The space a line was broken at stays at the end of that line in the layout, so it is
            // chopped off here.
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (part.endsWith(QLatin1Char(' ')))
                part.chop(1);
            lines << part;
        }
        layout.endLayout();
    }
    return lines;
}

// The widest piece of a text that cannot be broken between words.
double widestWord(const QString& text, const QFont& font) {
    double widest = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // Each boundary is a place where a line may break. The piece between two boundaries is
        // measured trimmed, so the spaces after a word do not count towards its width.
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
        qsizetype start = 0;
        while (breaks.toNextBoundary() >= 0) {
            const qsizetype end = breaks.position();
            widest = std::max(
                widest, printedWidth(paragraph.mid(start, end - start).trimmed(), font, font.pointSizeF()));
            start = end;
        }
    }
    return widest;
}

double widestLine(const QString& text, const QFont& font) {
    double widest = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        widest = std::max(widest, printedWidth(paragraph, font, font.pointSizeF()));
    return widest;
}

// Style captions are mapped to job column indexes in the style's order, skipping unknown captions
// and repeats. For example, headers A, B, C and a style of C, X, C give [2]; when none match,
// every column is used in its own order.
std::vector<int> chosenColumns(const PrintJob& job, const PrintStyle& style) {
    std::vector<int> columns;
    for (const QString& caption : style.columns) {
        // indexOf finds the first column with that caption, so of two columns with the same
        // caption only the first can be chosen.
        const auto at = job.headers.indexOf(caption);
        if (at >= 0 && std::find(columns.begin(), columns.end(), at) == columns.end())
            columns.push_back(static_cast<int>(at));
    }
    if (columns.empty()) {
        columns.resize(static_cast<size_t>(job.headers.size()));
        std::iota(columns.begin(), columns.end(), 0);
    }
    return columns;
}

// What each printed column's texts need in one type size, padding left out: the widest line whole,
// and the widest word.
struct ColumnNeeds {
    std::vector<double> whole;
    std::vector<double> word;
};

ColumnNeeds needsOf(const PrintJob& job, const std::vector<int>& columns, const QFont& font) {
    ColumnNeeds needs{std::vector<double>(columns.size(), 0), std::vector<double>(columns.size(), 0)};
    // The captions are measured too, so the header row also fits. cells.value gives an empty text
    // for rows shorter than the headers.
    const auto widen = [&](const QStringList& cells) {
        for (size_t c = 0; c < columns.size(); ++c) {
            const QString text = cells.value(columns[c]);
            const double line = widestLine(text, font);
            needs.whole[c] = std::max(needs.whole[c], line);
            // A word is never wider than its line: most cells need no closer look.
            if (line > needs.word[c])
                needs.word[c] = std::max(needs.word[c], widestWord(text, font));
        }
    };
    widen(job.headers);
    for (const QStringList& row : job.rows)
        widen(row);
    return needs;
}

// The same needs in another type size, with each cell's padding; text widths grow with the type.
ColumnNeeds scaled(const ColumnNeeds& needs, double factor, double padding) {
    ColumnNeeds result = needs;
    for (std::vector<double>* widths : {&result.whole, &result.word}) {
        for (double& width : *widths)
            width = width * factor + 2 * padding + Slack;
    }
    return result;
}

double sum(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

// Every column whole when they fit; else the same width for the long ones (a level found by halving)
// while the short ones stay whole, and none narrower than its widest word; else the words break
// too, each column in proportion to its widest word.
std::vector<double> fitWidths(const ColumnNeeds& needs, double available) {
    constexpr int Halvings = 60;
    if (sum(needs.whole) <= available)
        return needs.whole;
    const double words = sum(needs.word);
    std::vector<double> widths(needs.word.size());
    // For example, words of 120 and 180 (sum 300) in 200 points get 80 and 120: the widths fill
    // the page exactly, and the words must break.
    if (words > available) {
        for (size_t c = 0; c < widths.size(); ++c)
            widths[c] = needs.word[c] * available / words;
        return widths;
    }
    // Each column gets the level clamped between its widest word and its whole width, so a short
    // column keeps its whole width and a long one takes the level. The max keeps the lower bound
    // from exceeding the upper, as std::clamp requires.
    const auto atLevel = [&](double level) {
        for (size_t c = 0; c < widths.size(); ++c)
            widths[c] = std::clamp(level, needs.word[c], std::max(needs.word[c], needs.whole[c]));
        return sum(widths);
    };
    double low = 0;
    double high = available;
    // The sum grows with the level, and low always fits, since at 0 each column is at its word
    // width and the words fit. For example, wholes of 50 and 300, words of 40 and 100 and 250
    // points available settle near level 200: 50 + 200 = 250.
    for (int i = 0; i < Halvings; ++i) {
        const double level = (low + high) / 2;
        (atLevel(level) <= available ? low : high) = level;
    }
    // Recomputed at low, since the last call in the loop may have tried a level that did not fit.
    atLevel(low);
    return widths;
}

// The page is taken by value, so setting the orientation leaves the caller's layout as it was; the
// paint rect is the paper inside the margins.
QSizeF areaOf(QPageLayout page, QPageLayout::Orientation orientation) {
    page.setOrientation(orientation);
    return page.paintRect(QPageLayout::Point).size();
}

struct Choice {
    QPageLayout::Orientation orientation;
    double pointSize;
};

// Portrait when the list fits it whole, else landscape; then smaller type down to the floor; at the
// floor the long texts are broken into lines.
Choice chooseFit(const ColumnNeeds& needs, const PrintStyle& style, const QPageLayout& page) {
    // Automatic gives portrait then landscape, and a fixed orientation gives only that one, so
    // back() is the widest allowed.
    std::vector<QPageLayout::Orientation> orientations;
    if (style.orientation != PrintStyle::Orientation::Landscape)
        orientations.push_back(QPageLayout::Portrait);
    if (style.orientation != PrintStyle::Orientation::Portrait)
        orientations.push_back(QPageLayout::Landscape);
    // The needs measured in the style's size are scaled linearly to the size tried, with that
    // size's padding, rather than measured again.
    const auto fitsWhole = [&](QPageLayout::Orientation orientation, double size) {
        return sum(scaled(needs, size / style.pointSize, size * PaddingShare).whole) <=
               areaOf(page, orientation).width();
    };
    for (const QPageLayout::Orientation orientation : orientations) {
        if (fitsWhole(orientation, style.pointSize))
            return {orientation, style.pointSize};
    }
    const QPageLayout::Orientation widest = orientations.back();
    // For example, a style at 10 pt with a floor of 6 tries 9.5 down to 6.5, then returns 6
    // untested. A style at or below the floor tries nothing smaller and returns its own size.
    const double floor = std::min(style.pointSize, PrintStyle::MinPointSize);
    for (double size = style.pointSize - SizeStep; size > floor; size -= SizeStep) {
        if (fitsWhole(widest, size))
            return {widest, size};
    }
    return {widest, floor};
}

PrintedRow printedRow(const QStringList& cells, const std::vector<int>& columns,
                      const std::vector<double>& widths, const QFont& font, double padding,
                      double lineHeight) {
    PrintedRow row;
    // Starting at 1 keeps a row one line tall even when it has no columns.
    qsizetype tallest = 1;
    for (size_t c = 0; c < columns.size(); ++c) {
        // Each cell's text gets its column less the padding on both sides and the Slack that
        // scaled added: a column of 85.3 with padding 2.4 leaves 80.
        row.cells.push_back(wrap(cells.value(columns[c]), widths[c] - 2 * padding - Slack, font));
        tallest = std::max(tallest, row.cells.back().size());
    }
    // For example, cells of 1, 3 and 2 lines at a line height of 12 with padding 3 make a row 3 ×
    // 12 + 6 = 42 tall.
    row.height = static_cast<double>(tallest) * lineHeight + 2 * padding;
    return row;
}

// Lays lines out down the page from top; returns where the next line goes.
double placeLines(std::vector<PrintedText>& texts, const QStringList& lines, double top, double width,
                  double lineHeight, const QFont& font, Qt::Alignment alignment, bool title) {
    for (const QString& line : lines) {
        // Each given line is wrapped again, so a header or footer line wider than the page takes
        // several lines, each lineHeight tall.
        for (const QString& part : wrap(line, width - Slack, font)) {
            texts.push_back({part, QRectF(0, top, width, lineHeight), alignment, title});
            top += lineHeight;
        }
    }
    return top;
}

} // namespace

// Rows and columns are read under the model's root only. A cell with a check state becomes "√"
// when checked and empty otherwise; any other cell gives its display text.
PrintJob PrintJob::fromModel(const QString& title, const QAbstractItemModel& model) {
    PrintJob job;
    job.title = title;
    for (int c = 0; c < model.columnCount(); ++c)
        job.headers << model.headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c) {
            const QModelIndex index = model.index(r, c);
            const QVariant check = model.data(index, Qt::CheckStateRole);
            row << (check.isValid()
                        ? (check.value<Qt::CheckState>() == Qt::Checked ? QStringLiteral("√") : QString())
                        : model.data(index).toString());
        }
        job.rows.push_back(row);
    }
    return job;
}

namespace {
constexpr QLatin1StringView ColumnsKey("columns");
constexpr QLatin1StringView OrientationKey("orientation");
constexpr QLatin1StringView PointSizeKey("pointSize");
constexpr QLatin1StringView HeaderKey("header");
constexpr QLatin1StringView FooterKey("footer");
// Indexed by the Orientation value, so the order must stay Automatic, Portrait, Landscape.
constexpr const char* OrientationNames[] = {"automatic", "portrait", "landscape"};

QJsonArray jsonArray(const QStringList& texts) {
    return QJsonArray::fromStringList(texts);
}

QStringList texts(const QJsonValue& value) {
    QStringList result;
    for (const QJsonValue& item : value.toArray())
        result << item.toString();
    return result;
}
} // namespace

QByteArray PrintStyle::toJson() const {
    const QJsonObject object{
        {ColumnsKey, jsonArray(columns)},
        {OrientationKey, QLatin1StringView(OrientationNames[static_cast<int>(orientation)])},
        {PointSizeKey, pointSize},
        {HeaderKey, jsonArray(headerLines)},
        {FooterKey, jsonArray(footerLines)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

PrintStyle PrintStyle::fromJson(const QByteArray& text) {
    // Text that is not a JSON object gives an empty object, so every member falls back: empty
    // lists, Automatic, the default size.
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    PrintStyle style;
    style.columns = texts(object.value(ColumnsKey));
    const QString orientation = object.value(OrientationKey).toString();
    for (int i = 0; i < static_cast<int>(std::size(OrientationNames)); ++i) {
        if (orientation == QLatin1StringView(OrientationNames[i]))
            style.orientation = static_cast<Orientation>(i);
    }
    // For example, a saved size of 30 becomes 16 and 2 becomes 6; a missing size becomes 10.
    style.pointSize =
        std::clamp(object.value(PointSizeKey).toDouble(DefaultPointSize), MinPointSize, MaxPointSize);
    style.headerLines = texts(object.value(HeaderKey));
    style.footerLines = texts(object.value(FooterKey));
    return style;
}

double printedWidth(const QString& line, const QFont& font, double pointSize) {
    return toPoints(
        QFontMetricsF(sized(font, pointSize, font.bold()), measuringDevice()).horizontalAdvance(line));
}

QString pageNumberText(int page, int pageCount) {
    return QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pageCount);
}

PrintLayout layoutPages(const PrintJob& job, const PrintStyle& style, const QPageLayout& page,
                        const QFont& font) {
    PrintLayout layout;
    layout.sourceColumns = chosenColumns(job, style);
    // Chosen on the widths of the style's type size, then measured again in the type chosen.
    const Choice choice =
        chooseFit(needsOf(job, layout.sourceColumns, sized(font, style.pointSize)), style, page);
    layout.orientation = choice.orientation;
    layout.area = areaOf(page, choice.orientation);
    layout.pointSize = choice.pointSize;
    layout.titlePointSize = choice.pointSize * TitleScale;
    const QFont body = sized(font, layout.pointSize);
    const QFont title = sized(font, layout.titlePointSize, true);
    layout.lineHeight = lineHeightOf(body);
    layout.titleLineHeight = lineHeightOf(title);
    layout.cellPadding = layout.pointSize * PaddingShare;
    const double width = layout.area.width();
    layout.columnWidths =
        fitWidths(scaled(needsOf(job, layout.sourceColumns, body), 1, layout.cellPadding), width);
    const auto rowOf = [&](const QStringList& cells) {
        return printedRow(cells, layout.sourceColumns, layout.columnWidths, body, layout.cellPadding,
                          layout.lineHeight);
    };
    layout.header = rowOf(job.headers);
    for (const QStringList& cells : job.rows)
        layout.rows.push_back(rowOf(cells));

    // This counts one line for the page number plus the footer lines as wrapped. For example, two
    // footer lines, one wrapping in two, give 4 lines; at a line height of 12 in a 770-point area,
    // rows end at 722.
    const auto footerLineCount = [&] {
        qsizetype count = 1; // the page number
        for (const QString& line : style.footerLines)
            count += wrap(line, width - Slack, body).size();
        return static_cast<double>(count);
    };
    const double rowsEnd = layout.area.height() - footerLineCount() * layout.lineHeight;
    int next = 0;
    // A do-while, so a job with no rows still gets one page with its header row, titles and page
    // number.
    do {
        PrintedPage printed;
        double y = placeLines(printed.texts, style.headerLines, 0, width, layout.lineHeight, body,
                              Qt::AlignHCenter, false);
        if (layout.pages.empty()) {
            // Only the first page carries the library name and title in the title type, then the
            // job's own lines and the date in body type, half a line of space, and the figure. The
            // figure is scaled to the page width and the height share, and centred.
            QStringList titles;
            if (!job.libraryName.isEmpty())
                titles << job.libraryName;
            titles << job.title;
            y = placeLines(printed.texts, titles, y, width, layout.titleLineHeight, title, Qt::AlignHCenter,
                           true);
            QStringList lines = job.headerLines;
            lines << QStringLiteral("日期：") + job.printDate.toString(QStringLiteral("yyyy-MM-dd"));
            y = placeLines(printed.texts, lines, y, width, layout.lineHeight, body, Qt::AlignLeft, false);
            y += layout.lineHeight / 2;
            if (!job.figure.isNull()) {
                const QSizeF room(width, layout.area.height() * MaxFigureShare);
                const QSizeF size = QSizeF(job.figure.size()).scaled(room, Qt::KeepAspectRatio);
                printed.figure = QRectF(QPointF((width - size.width()) / 2, y), size);
                y += size.height() + layout.lineHeight / 2;
            }
        }
        // Every page's header row sits just below whatever came before it on that page.
        printed.headerTop = y;
        y += layout.header.height;
        printed.firstRow = next;
        // A page takes at least one row, however tall.
        while (next < static_cast<int>(layout.rows.size()) &&
               (printed.rowCount == 0 || y + layout.rows[static_cast<size_t>(next)].height <= rowsEnd)) {
            y += layout.rows[static_cast<size_t>(next)].height;
            ++printed.rowCount;
            ++next;
        }
        layout.pages.push_back(std::move(printed));
    } while (next < static_cast<int>(layout.rows.size()));

    // The page numbers need the total, so footers are placed only after every page is built. They
    // start at rowsEnd, with the right-aligned page number below the footer lines.
    const int pageCount = layout.pageCount();
    for (int number = 1; number <= pageCount; ++number) {
        PrintedPage& printed = layout.pages[static_cast<size_t>(number - 1)];
        const double y = placeLines(printed.texts, style.footerLines, rowsEnd, width, layout.lineHeight, body,
                                    Qt::AlignHCenter, false);
        placeLines(printed.texts, {pageNumberText(number, pageCount)}, y, width, layout.lineHeight, body,
                   Qt::AlignRight, false);
    }
    return layout;
}
