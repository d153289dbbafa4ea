/*
 * Opens the day's log file, named by the local date, in the log folder, either appending or
 * truncating. It writes one line stamped with the time; a failure fills gLastErr.
 */
#include "LogFile.h"

#include "RuntimeEnv.h"
#include "basLibCommon.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

short LIB_WriteLogFile(const QString& text, short mode) {
    const QDateTime now = QDateTime::currentDateTime();
    const QString path =
        gEnv.folders[folder::Log] + now.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_Log.log");
    QFile file(path);
    const QIODevice::OpenMode openMode =
        QIODevice::WriteOnly | QIODevice::Text |
        (mode == logmode::Truncate ? QIODevice::Truncate : QIODevice::Append);
    // An empty log folder counts as a failure before any open is tried, so the path is never taken
    // relative to the working directory. The error text then is the unopened file's default.
    if (gEnv.folders[folder::Log].isEmpty() || !file.open(openMode)) {
        gLastErr.kind = errkind::LogFile;
        gLastErr.oraNumber = -1;
        gLastErr.description = QStringLiteral("%1: %2").arg(path, file.errorString());
        gLastErr.procedure = QStringLiteral("LIB_WriteLogFile");
        return -1;
    }
    QTextStream out(&file);
    out << now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << ';' << text << '\n';
    return 0;
}
