/*
 * Turns a PrintJob and a PrintStyle into drawn pages on a QPrinter, for the preview, the printer
 * and PDF files. render asks layoutPages for a PrintLayout in points on the printer's paper,
 * applies the layout's orientation, then hands each PrintedPage to PagePainter. PagePainter scales
 * points to device units and draws the page's texts, its figure, the header row and its body rows.
 * preview fills in the window and library names before opening the dialog, and printToPdf sets up
 * a high-resolution A4 PDF printer and renders into it.
 */
#include "PrintService.h"

#include "PrintPreview.h"
#include "RuntimeEnv.h"

#include <QPainter>
#include <QPrinter>

namespace {

constexpr double PointsPerInch = 72.0;

class PagePainter {
public:
    // The scale converts layout points to device units: a 1200 dpi printer gives 1200/72 ≈ 16.67
    // device units per point.
    PagePainter(QPainter& painter, const PrintLayout& layout, const QFont& font, double resolution)
        : m_painter(painter), m_layout(layout), m_scale(resolution / PointsPerInch),
          m_body(sizedFont(font, layout.pointSize, false)),
          m_title(sizedFont(font, layout.titlePointSize, true)) {}

    void draw(const PrintJob& job, const PrintedPage& page) {
        for (const PrintedText& text : page.texts) {
            m_painter.setFont(text.title ? m_title : m_body);
            m_painter.drawText(device(text.box),
                               static_cast<int>(text.alignment | Qt::AlignVCenter) | Qt::TextDontClip |
                                   Qt::TextSingleLine,
                               text.text);
        }
        if (!page.figure.isNull())
            m_painter.drawImage(device(page.figure), job.figure);
        // The header row is drawn on every page from the page's headerTop, and body rows follow
        // directly beneath it, each moving y down by its own height.
        m_painter.setFont(m_body);
        double y = page.headerTop;
        drawRow(m_layout.header, y);
        y += m_layout.header.height;
        for (int row = page.firstRow; row < page.firstRow + page.rowCount; ++row) {
            // Rows index into the layout's shared row list; firstRow and rowCount select this
            // page's slice.
            const PrintedRow& printed = m_layout.rows[static_cast<size_t>(row)];
            drawRow(printed, y);
            y += printed.height;
        }
    }

private:
    static QFont sizedFont(QFont font, double pointSize, bool bold) {
        font.setPointSizeF(pointSize);
        font.setBold(bold);
        return font;
    }

    QRectF device(const QRectF& points) const {
        return {points.x() * m_scale, points.y() * m_scale, points.width() * m_scale,
                points.height() * m_scale};
    }

    // Cells run left to right from x 0 at the layout's column widths, each framed by a rectangle,
    // with its text lines stacked from the top padding one lineHeight apart.
    void drawRow(const PrintedRow& row, double top) {
        const double padding = m_layout.cellPadding;
        double x = 0;
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const double width = m_layout.columnWidths[c];
            m_painter.drawRect(device(QRectF(x, top, width, row.height)));
            double y = top + padding;
            for (const QString& line : row.cells[c]) {
                m_painter.drawText(device(QRectF(x + padding, y, width - 2 * padding, m_layout.lineHeight)),
                                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine,
                                   line);
                y += m_layout.lineHeight;
            }
            x += width;
        }
    }

    QPainter& m_painter;
    const PrintLayout& m_layout;
    double m_scale;
    QFont m_body;
    QFont m_title;
};

} // namespace

int PrintService::render(const PrintJob& job, const PrintStyle& style, QPrinter& printer) {
    // The same default font is used for measuring in layoutPages and for drawing, so the measured
    // and drawn text agree.
    const QFont font;
    const PrintLayout layout = layoutPages(job, style, printer.pageLayout(), font);
    // Set before the QPainter opens the printer, so that the first page already has the layout's
    // orientation.
    printer.setPageOrientation(layout.orientation);
    QPainter painter(&printer);
    if (!painter.isActive())
        return 0;
    PagePainter pages(painter, layout, font, printer.resolution());
    for (const PrintedPage& page : layout.pages) {
        // newPage is called only between pages, so no blank page comes first.
        if (&page != &layout.pages.front())
            printer.newPage();
        pages.draw(job, page);
    }
    return layout.pageCount();
}

void PrintService::preview(PrintJob job, QWidget* parent) {
    // An unnamed job takes the parent's class name as its window name, and this is the key its
    // saved styles are stored under.
    if (job.windowName.isEmpty() && parent != nullptr)
        job.windowName = QString::fromLatin1(parent->metaObject()->className());
    if (job.libraryName.isEmpty())
        job.libraryName = LIB_GetSysPara(syspara::LibraryName).toString();
    PrintPreview dialog(std::move(job), parent);
    dialog.exec();
}

QPageLayout PrintService::pdfPageLayout() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    return printer.pageLayout();
}

int PrintService::printToPdf(const PrintJob& job, const QString& path, const PrintStyle& style) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(pdfPageLayout());
    return render(job, style, printer);
}
