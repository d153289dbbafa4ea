/*
 * Answers LIB_GetEnv from gEnv, the operator number and the server clock. Every date or time
 * answer asks the server again and keeps the fresh text in gEnv.serverDateTime before slicing it.
 */
#include "EnvValues.h"

#include "RuntimeEnv.h"
#include "basLibCommon.h"

namespace {

QString serverDateTime() {
    gEnv.serverDateTime = LIB_GetServerDate();
    return gEnv.serverDateTime;
}

QVariant folderFor(int n) {
    static const int entryOf[] = {folder::Program,   folder::Bin,      folder::Doc,  folder::Tmp,
                                  folder::Cfg,       folder::Log,      folder::Dat,  folder::BaseParam,
                                  folder::CardParam, folder::Template, folder::Z3950};
    // Maps envcode 10..20 onto gEnv.folders through entryOf, so n must lie in that range;
    // LIB_GetEnv checks this before calling.
    return gEnv.folders[static_cast<size_t>(entryOf[n - envcode::ProgramFolder])];
}

} // namespace

QVariant LIB_GetEnv(int n) {
    switch (n) {
    case envcode::ServerDateTime:
        return serverDateTime();
    case envcode::ServerDate:
        // The slices assume that the server text begins with a 10-character date and ends with an
        // 8-character time.
        return serverDateTime().left(10);
    case envcode::ServerTime:
        return serverDateTime().right(8);
    case envcode::WorkstationLocation:
        return gEnv.workstationLocation;
    case envcode::OperatorNo:
        return gstrOperNo;
    case envcode::StoredPassword:
        return gEnv.storedPassword;
    case envcode::ServerYear:
        return serverDateTime().left(4);
    case envcode::LogFileWanted:
        return true;
    // Inserts one blank after the first ten characters, between the date part and the rest.
    case envcode::ServerDateSpaceTime: {
        const QString now = serverDateTime();
        return now.left(10) + QLatin1Char(' ') + now.mid(10);
    }
    default:
        if (n >= envcode::ProgramFolder && n <= envcode::Z3950Folder)
            return folderFor(n);
        return {};
    }
}
