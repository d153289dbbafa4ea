/*
 * Builds the web addresses the program opens and hands them to the desktop browser: maker links
 * from the ini file in the program folder with built-in defaults, the cloud page with an encoded
 * library name and a check code, and the manual's login page.
 */
#include "WebLinks.h"

#include "RuntimeEnv.h"
#include "clsMD5Chi.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

QString percentEncodeEveryByte(const QString& text) {
    QString encoded;
    // Every byte is encoded, ASCII included, in upper-case hex: "ab" becomes "%61%62".
    for (const char byte : text.toUtf8())
        encoded +=
            QStringLiteral("%%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
    return encoded;
}

QString linkOrDefault(const IniFile& ini, const char* key, const char* fallback) {
    const QString value = ini.value(QStringLiteral("Links"), QLatin1String(key)).trimmed();
    // A blank or whitespace-only value falls back to the default.
    return value.isEmpty() ? QLatin1String(fallback) : value;
}

} // namespace

MakerLinks LIB_MakerLinks() {
    IniFile ini;
    ini.load(LIB_ProgramFolder() + QStringLiteral("vellum.ini"));
    return {linkOrDefault(ini, "Web", "https://www.vellum-library.example/"),
            linkOrDefault(ini, "Updates", "https://www.vellum-library.example/updates"),
            linkOrDefault(ini, "Manual", "https://manual.vellum-library.example"),
            linkOrDefault(ini, "Cloud", "https://cloud.vellum-library.example/visit")};
}

QString LIB_CloudCheckCode(const QString& libraryName, const QString& serverDate) {
    QString date = serverDate;
    // A yyyy-mm-dd date becomes yyyymmdd.
    date.remove(QLatin1Char('-'));
    const QString digest = clsMD5Chi::Md5_String_Calc(QLatin1String(CloudToken) + libraryName + date);
    return digest.mid(3, 7).toLower();
}

QString LIB_CloudAddress(const QString& visitPage, const QString& libraryParameter,
                         const QString& serverDate) {
    QString libraryName = libraryParameter;
    // The stripped name feeds both the encoded parameter and the check code, so the two agree.
    libraryName.remove(QStringLiteral("图书馆"));
    return visitPage + QStringLiteral("?name=") + percentEncodeEveryByte(libraryName) +
           QStringLiteral("&crc=") + LIB_CloudCheckCode(libraryName, serverDate);
}

QString LIB_ManualAddress(const QString& manualServer, const QString& operatorNo) {
    return manualServer + QStringLiteral("/manual/login.php?wkr_id=") +
           QString::fromLatin1(QUrl::toPercentEncoding(operatorNo));
}

bool LIB_OpenAddress(const QString& address) {
    // fromEncoded keeps the percent sequences built above as they are.
    return QDesktopServices::openUrl(QUrl::fromEncoded(address.toUtf8()));
}
