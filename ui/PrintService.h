#pragma once

#include "PrintLayout.h"

#include <QString>

class QPrinter;
class QWidget;

// Every list window prints through here: the preview with its style bar, the printer, PDF files.
class PrintService {
public:
    // Shows the list in the print preview, in the style the operator last chose for its window
    // (the job's, else the parent's class name).
    static void preview(PrintJob job, QWidget* parent);
    // The paper of PDF files: A4 with the printer's own margins.
    static QPageLayout pdfPageLayout();
    // Writes the list as a PDF file in the style; the number of pages, 0 when the file cannot be written.
    static int printToPdf(const PrintJob& job, const QString& path, const PrintStyle& style = {});
    // Lays the job out for the printer's paper, turns the paper as the layout says and draws it page by
    // page; returns the number of pages, 0 when the printer cannot be drawn on.
    static int render(const PrintJob& job, const PrintStyle& style, QPrinter& printer);
};
