/*
 * Answers whether the logged-in operator holds a function right by scanning the right rows held in
 * gEnv, and gives this machine's name, which tests can override.
 */
#include "Rights.h"

#include "LibMsg.h"
#include "RuntimeEnv.h"
#include "basLibCommon.h"

#include <QSysInfo>

namespace {

QString& computerNameForTests() {
    static QString name;
    return name;
}

} // namespace

bool LIB_HasRight(const QString& code) {
    if (gstrOperNo == QLatin1String(RootOperator))
        return true;
    const SelectResult& rights = gEnv.rightRows;
    const int codeColumn = rights.fieldIndex(u"modu_code");
    for (const SelectRecord& right : rights.records()) {
        // An exact, case-sensitive match on the modu_code column; with no rows the operator holds
        // no right except as ROOT.
        if (right.textView(codeColumn) == code)
            return true;
    }
    return false;
}

bool LIB_CheckRight(const QString& code) {
    if (LIB_HasRight(code))
        return true;
    LIB_ShowMsg(QStringLiteral("ECM504"));
    return false;
}

QString LIB_ComputerName() {
    if (!computerNameForTests().isEmpty())
        return computerNameForTests();
    // The system's host name is cut to 256 characters.
    return QSysInfo::machineHostName().left(256);
}

void LIB_SetComputerNameForTests(const QString& name) {
    computerNameForTests() = name;
}
