#include "LibMsg.h"

#include "CodeCache.h"
#include "MessageService.h"
#include "RuntimeEnv.h"
#include "basLibCommon.h"

#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

void replaceFirst(QString& text, QLatin1String marker, const QString& with) {
    const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, marker.size(), with);
}

} // namespace

QString LIB_GetMsgText(const QString& code) {
    const SelectResult& rows = gEnv.messageRows;
    const QString id = code.left(6);
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r) {
        if (rows.textView(r, 0) != id)
            continue;
        QString text = rows.text(r, 1);
        replaceFirst(text, QLatin1String("%S"), code.mid(6));
        replaceFirst(text, QLatin1String("\\N"), QStringLiteral("\n"));
        return text;
    }
    return code;
}

QString LIB_ShownText(const QString& codeOrText) {
    const QString text = LIB_GetMsgText(codeOrText);
    return text == codeOrText ? codeOrText.mid(1) : text;
}

short LIB_ShowMsg(const QString& codeOrText) {
    MessageRequest request;
    request.title = LIB_GetSysPara(1).toString();
    request.kind = codeOrText.isEmpty() ? MsgKind::Other : messageKindOf(codeOrText[0]);
    request.text = LIB_ShownText(codeOrText);
    return static_cast<short>(messageService().show(request));
}

short LIB_WriteOperLog(const QString& operation, const QString& marcRecNo, const QString& propNo,
                       const QString& certId, const QString& data1, const QString& data2,
                       const QString& data3) {
    QString place = LIB_GetLocationName(gEnv.workstationLocation);
    if (place.isEmpty())
        place = gEnv.workstationLocation;
    return LIB_WriteOperLogRow(
        {operation, gstrOperNo, gEnv.computerName, place, marcRecNo, propNo, certId, data1, data2, data3});
}

short LIB_WriteOperLogRow(const std::array<QString, 10>& arguments) {
    QStringList literals;
    for (const QString& argument : arguments)
        literals << LIB_SQLStr(argument);
    gstrSQL = QStringLiteral("xt_log_detl ") + literals.join(QLatin1Char(','));
    if (LIB_DB_CallProc(gstrSQL, 0) == 0)
        return 0;
    // The change it records stands; the missing row must not go unnoticed.
    const LastErrorRecord failure = gLastErr;
    const QString text =
        QStringLiteral("operation log row %1 not written (%2): %3")
            .arg(arguments[0], literals.mid(1).join(QLatin1Char(',')), failure.description.simplified());
    std::fprintf(stderr, "vellum-sys: %s\n", qUtf8Printable(text));
    LIB_WriteLogFile(text, 0);
    gLastErr = failure;
    return -1;
}

short LIB_WriteLogFile(const QString& text, short mode) {
    const QDateTime now = QDateTime::currentDateTime();
    const QString path =
        gEnv.folders[folder::Log] + now.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_Log.log");
    QFile file(path);
    const QIODevice::OpenMode openMode =
        QIODevice::WriteOnly | QIODevice::Text | (mode == 1 ? QIODevice::Truncate : QIODevice::Append);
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

void LIB_SetBusyPointer(bool busy) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    QGuiApplication::restoreOverrideCursor();
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}
