#include "BenchSession.h"

#include "AppVersion.h"
#include "OraObjects.h"
#include "PasswordHash.h"
#include "RuntimeEnv.h"
#include "SchemaInstaller.h"
#include "basLibCommon.h"

#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

void benchCreateDatabase(const QString& path) {
    auto engine =
        vellum::db::openEngine(QStringLiteral("sqlite:") + path, {}, {}, QFileInfo(path).path(), true);
    vellum::schema::InstallOptions options;
    options.versionText = LIB_ClientVersionText();
    options.rootPasswordHash = LIB_HashPassword(QStringLiteral("bench"));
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

namespace {

struct OwnDatabase {
    QTemporaryDir dir;
    QString dsn;
};

std::unique_ptr<OwnDatabase> makeOwnDatabase(bool server, const QString& name,
                                             const std::function<void(vellum::db::Engine&)>& install) {
    auto database = std::make_unique<OwnDatabase>();
    if (!server) {
        database->dsn = QStringLiteral("sqlite:") + database->dir.filePath(name + QStringLiteral(".db"));
        install(*vellum::db::openEngine(database->dsn, {}, {}, database->dir.path(), true));
        return database;
    }
    const QString adminDsn = qEnvironmentVariable("VELLUM_BENCH_PG_DSN");
    auto admin = vellum::db::openEngine(adminDsn, {}, {}, database->dir.path());
    admin->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    admin->execute(QStringLiteral("CREATE DATABASE ") + name);
    QUrl url(adminDsn);
    url.setPath(QLatin1Char('/') + name);
    database->dsn = url.toString();
    install(*vellum::db::openEngine(database->dsn, {}, {}, database->dir.path()));
    return database;
}

} // namespace

QString benchUseOwnDatabase(bool server, const QString& name,
                            const std::function<void(vellum::db::Engine&)>& install) {
    static QHash<QString, std::shared_ptr<OwnDatabase>> made;
    if (server && qEnvironmentVariableIsEmpty("VELLUM_BENCH_PG_DSN"))
        return {};
    const QString key = (server ? QStringLiteral("server:") : QStringLiteral("embedded:")) + name;
    if (!made.contains(key))
        made.insert(key, makeOwnDatabase(server, name, install));
    const OwnDatabase& database = *made.value(key);
    benchUseDsn(database.dsn, database.dir.path());
    return database.dir.path();
}
