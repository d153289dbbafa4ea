/*
 * Formats version strings, the client's from the build constants.
 */
#include "AppVersion.h"

#include "Version.h"

QString LIB_VersionText(int major, int minor, int revision) {
    // left(2) cuts text, so revision 7 stays 7.
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(QString::number(revision).left(2));
}

QString LIB_ClientVersionText() {
    return LIB_VersionText(vellum::VersionMajor, vellum::VersionMinor, vellum::VersionRevision);
}
