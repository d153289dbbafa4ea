#pragma once

#include <QString>

// The client's version text: major, minor and the first two digits of the revision ("5.6.12" for
// revision 1203).
QString LIB_VersionText(int major, int minor, int revision);
QString LIB_ClientVersionText();
