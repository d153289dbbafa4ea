/*
 * Runs pdftotext on a PDF and returns its standard output, decoded as UTF-8, adding -layout for
 * the Layout reading.
 */
#include "PdfText.h"

#include <QProcess>
#include <QStandardPaths>

namespace testsupport {

namespace {
constexpr int ReadTimeoutMs = 30000;
}

std::optional<QString> pdfText(const QString& path, PdfReading reading) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return std::nullopt;
    QProcess reader;
    QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")};
    if (reading == PdfReading::Layout)
        arguments.prepend(QStringLiteral("-layout"));
    reader.start(QStringLiteral("pdftotext"), arguments);
    // A reader still running after 30 seconds gives an empty string rather than nothing, so
    // std::nullopt means only that the tool is missing.
    if (!reader.waitForFinished(ReadTimeoutMs))
        return QString();
    return QString::fromUtf8(reader.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

} // namespace testsupport
