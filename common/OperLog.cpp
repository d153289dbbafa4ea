/*
 * Writes operation-log rows through the xt_log_detl database call, filling in operator, computer
 * and place from the session. When the call fails, the row goes to stderr and the daily log file,
 * and gLastErr keeps the database error.
 */
#include "OperLog.h"

#include "CodeCache.h"
#include "DbCalls.h"
#include "LogFile.h"
#include "RuntimeEnv.h"
#include "basLibCommon.h"

#include <QStringList>
#include <cstdio>

short LIB_WriteOperLog(const QString& operation, const QString& marcRecNo, const QString& propNo,
                       const QString& certId, const QString& data1, const QString& data2,
                       const QString& data3) {
    QString place = LIB_GetLocationName(gEnv.workstationLocation);
    // Falls back to the location code when no name is found for it.
    if (place.isEmpty())
        place = gEnv.workstationLocation;
    return LIB_WriteOperLogRow(
        {operation, gstrOperNo, gEnv.computerName, place, marcRecNo, propNo, certId, data1, data2, data3});
}

short LIB_WriteJobLog(const char* operation, const QString& selection, std::int64_t done,
                      std::int64_t refused) {
    // The counts become decimal text in data2 and data3; the record, property and certificate
    // fields stay empty.
    return LIB_WriteOperLog(QLatin1String(operation), {}, {}, {}, selection, QString::number(done),
                            QString::number(refused));
}

short LIB_WriteOperLogRow(const std::array<QString, 10>& arguments) {
    QStringList literals;
    for (const QString& argument : arguments)
        literals << LIB_SQLStr(argument);
    if (dbCall(QStringLiteral("xt_log_detl ") + literals.join(QLatin1Char(','))))
        return 0;
    // The change it records stands; the missing row must not go unnoticed.
    const LastErrorRecord failure = gLastErr;
    const QString text =
        QStringLiteral("operation log row %1 not written (%2): %3")
            .arg(arguments[0], literals.mid(1).join(QLatin1Char(',')), failure.description.simplified());
    std::fprintf(stderr, "vellum-sys: %s\n", qUtf8Printable(text));
    LIB_WriteLogFile(text, logmode::Append);
    gLastErr = failure;
    return -1;
}
