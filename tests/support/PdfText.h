#pragma once

#include <QString>
#include <optional>

namespace testsupport {

// The text of a PDF file as pdftotext reads it, in compatibility normalisation (fonts share glyphs
// between radicals and ideographs; that undoes it). Nothing when pdftotext (poppler-utils) is missing.
// Flow: the text in reading order; Layout: each printed line as a line, its columns apart (-layout),
// pages separated by form feeds.
enum class PdfReading { Flow, Layout };
std::optional<QString> pdfText(const QString& path, PdfReading reading = PdfReading::Flow);

} // namespace testsupport
