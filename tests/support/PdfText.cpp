#include "PdfText.h"

#include <QProcess>
#include <QStandardPaths>

namespace testsupport {

namespace {
constexpr int ReadTimeoutMs = 30000;
}

std::optional<QString> pdfText(const QString& path) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return std::nullopt;
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!reader.waitForFinished(ReadTimeoutMs))
        return QString();
    return QString::fromUtf8(reader.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

} // namespace testsupport
