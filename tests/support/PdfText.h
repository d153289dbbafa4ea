#pragma once

#include <QString>
#include <optional>

namespace testsupport {

// The text of a PDF file as pdftotext reads it, in compatibility normalisation (fonts share glyphs
// between radicals and ideographs; that undoes it). Nothing when pdftotext (poppler-utils) is missing.
std::optional<QString> pdfText(const QString& path);

} // namespace testsupport
