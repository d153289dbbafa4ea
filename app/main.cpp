#include "QtMessageService.h"
#include "SchemaInstaller.h"
#include "basLibCommon.h"
#include "basSYSMain.h"
#include "frmSysLogo.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QtMessageService messages;
    setMessageService(&messages);
    LIB_SetProcedureRegistry(&vellum::schema::procedures());
    frmSysLogo logo;
    if (!SubMain(logo, QCoreApplication::arguments()))
        return 1;
    return QApplication::exec();
}
