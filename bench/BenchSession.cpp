#include "BenchSession.h"

#include "AppVersion.h"
#include "OraObjects.h"
#include "PasswordHash.h"
#include "RuntimeEnv.h"
#include "SchemaInstaller.h"
#include "basLibCommon.h"

#include <QFileInfo>

void benchCreateDatabase(const QString& path, bool withDemoData) {
    auto engine =
        vellum::db::openEngine(QStringLiteral("sqlite:") + path, {}, {}, QFileInfo(path).path(), true);
    vellum::schema::InstallOptions options;
    options.versionText = LIB_ClientVersionText();
    options.rootPasswordHash = LIB_HashPassword(QStringLiteral("bench"));
    options.withDemoData = withDemoData;
    options.demoPasswordHash = options.rootPasswordHash;
    vellum::schema::installSchema(*engine, options);
}

void benchUseDsn(const QString& dsn, const QString& folder) {
    if (gEnv.dbName == dsn && gOraDatabase != nullptr)
        return;
    LIB_DB_Close();
    qputenv("VELLUM_HOME", folder.toUtf8());
    gEnv.dbName = dsn;
    LIB_BuildFolderTable(folder);
    LIB_SetProcedureRegistry(&vellum::schema::procedures());
    if (LIB_DB_Connect() != 0)
        qFatal("cannot connect: %s", qPrintable(gLastErr.description));
}

void benchUseDatabase(const QString& path) {
    benchUseDsn(QStringLiteral("sqlite:") + path, QFileInfo(path).path());
}
