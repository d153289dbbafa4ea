#pragma once

#include "PrintLayout.h"

#include <QStringList>
#include <optional>

namespace testsupport {

// Prints the job to a PDF file in the style and reads it back: the lines of the captions and cells
// (as the layout breaks them) that are not whole on the page the layout puts them, each with its
// page number. Nothing when pdftotext (poppler-utils) is missing.
std::optional<QStringList> linesNotPrintedWhole(const PrintJob& job, const PrintStyle& style = {});

// The text pdftotext reads without the spaces it adds or drops as it sees fit.
QString foldedPdfText(QString text);
// Whether the folded text of a page shows the line whole. pdftotext gives some ideographs as the
// radical of the same glyph (西 as ⻄): any radical stands for an ideograph.
bool printedOn(const QString& foldedPage, const QString& line);

} // namespace testsupport
