/*
 * Checks printed output against the layout. linesNotPrintedWhole prints a job to a temporary PDF,
 * lays out the same job with the PDF page layout and a default font, and then looks for every
 * caption and row line on its page in the folded pdftotext text. foldedPdfText and printedOn make
 * that match tolerant of the spacing and radical glyphs pdftotext produces.
 */
#include "PrintedPdf.h"

#include "PdfText.h"
#include "PrintService.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace testsupport {

QString foldedPdfText(QString text) {
    // Only spaces, tabs and newlines are removed; form feeds stay, so the page breaks survive
    // folding.
    text.remove(QRegularExpression(QStringLiteral("[ \\t\\n]")));
    return text.normalized(QString::NormalizationForm_KC);
}

bool printedOn(const QString& foldedPage, const QString& line) {
    QString pattern;
    for (const QChar c : foldedPdfText(line)) {
        // Each CJK Unified Ideograph also matches any character in U+2E80–U+2FDF, while every
        // other character is escaped and matches only itself. For example, the line "西a" gives a
        // pattern that matches both "西a" and "⻄a".
        const bool ideograph = c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
        pattern += ideograph ? QStringLiteral("(?:%1|[\\x{2E80}-\\x{2FDF}])").arg(c)
                             : QRegularExpression::escape(QString(c));
    }
    return foldedPage.contains(QRegularExpression(pattern));
}

std::optional<QStringList> linesNotPrintedWhole(const PrintJob& job, const PrintStyle& style) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    const int pages = PrintService::printToPdf(job, path, style);
    const PrintLayout layout = layoutPages(job, style, PrintService::pdfPageLayout(), QFont());
    // When the counts differ, pages and row ranges would not line up, so the mismatch is returned
    // as the only entry.
    if (pages != layout.pageCount())
        return QStringList{
            QStringLiteral("%1 pages printed, %2 laid out").arg(pages).arg(layout.pageCount())};
    const std::optional<QString> printed = pdfText(path, PdfReading::Layout);
    if (!printed)
        return std::nullopt;
    // Pages are split on form feeds. value() gives an empty string for a page index past the end,
    // so every line expected there is reported missing.
    const QStringList pageTexts = foldedPdfText(*printed).split(QLatin1Char('\f'));
    QStringList missing;
    const auto expect = [&](int page, const std::vector<QStringList>& cells) {
        for (const QStringList& cell : cells) {
            for (const QString& line : cell) {
                if (!printedOn(pageTexts.value(page), line))
                    missing << QStringLiteral("page %1: %2").arg(page + 1).arg(line);
            }
        }
    };
    for (int page = 0; page < pages; ++page) {
        const PrintedPage& laid = layout.pages[static_cast<size_t>(page)];
        // The header cells are expected on every page, followed by the rows the layout assigned to
        // that page.
        expect(page, layout.header.cells);
        for (int row = laid.firstRow; row < laid.firstRow + laid.rowCount; ++row)
            expect(page, layout.rows[static_cast<size_t>(row)].cells);
    }
    return missing;
}

} // namespace testsupport
