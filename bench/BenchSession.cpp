/*
 * Creates and selects the databases that the benchmarks run against. install lays down the schema
 * through the schema installer, using the hash of a fixed password for both the root and the demo
 * operators, and then runs the caller's fill on the same engine. The BenchDatabase constructors
 * and benchCreateDatabase differ only in where that engine points. benchUseDsn then reconnects the
 * program's global session, which the client code under test reads.
 */
#include "BenchSession.h"

#include "AppVersion.h"
#include "Engine.h"
#include "OraObjects.h"
#include "PasswordHash.h"
#include "RuntimeEnv.h"
#include "SchemaInstaller.h"
#include "basLibCommon.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// Filling a large database takes minutes where the client gives a statement one.
vellum::db::SessionSettings fillSettings() {
    vellum::db::SessionSettings settings;
    // Applied only to the engines that install and fill a BenchDatabase; benchCreateDatabase opens
    // its engine without these settings.
    settings.statementTimeoutSeconds = 3600;
    return settings;
}

void install(vellum::db::Engine& engine, const BenchDatabase::Fill& fill, bool withDemoData) {
    vellum::schema::InstallOptions options;
    options.versionText = LIB_ClientVersionText();
    options.rootPasswordHash = LIB_HashPassword(QStringLiteral("bench"));
    options.withDemoData = withDemoData;
    options.demoPasswordHash = options.rootPasswordHash;
    vellum::schema::installSchema(engine, options);
    fill(engine);
}

} // namespace

// m_sqlitePath can be built from m_dir because m_dir is declared first in the class and so is
// constructed first.
BenchDatabase::BenchDatabase(const QString& name, const Fill& fill, bool withDemoData)
    : m_sqlitePath(m_dir.filePath(name + QStringLiteral(".db"))),
      m_dsn(QStringLiteral("sqlite:") + m_sqlitePath) {
    install(*vellum::db::openEngine(m_dsn, {}, {}, m_dir.path(), true, fillSettings()), fill, withDemoData);
}

BenchDatabase::BenchDatabase(const QString& adminDsn, const QString& name, const Fill& fill,
                             bool withDemoData) {
    // The name goes into the statements unquoted, so it must be a plain identifier. Dropping first
    // makes each run start from an empty database.
    auto admin = vellum::db::openEngine(adminDsn, {}, {}, m_dir.path());
    admin->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    admin->execute(QStringLiteral("CREATE DATABASE ") + name);
    // The new DSN is the administrative one with its path replaced by the database name; host,
    // user and query options are kept.
    QUrl url(adminDsn);
    url.setPath(QLatin1Char('/') + name);
    m_dsn = url.toString();
    install(*vellum::db::openEngine(m_dsn, {}, {}, m_dir.path(), false, fillSettings()), fill, withDemoData);
}

void benchCreateDatabase(const QString& path, bool withDemoData) {
    install(
        *vellum::db::openEngine(QStringLiteral("sqlite:") + path, {}, {}, QFileInfo(path).path(), true),
        [](vellum::db::Engine&) {}, withDemoData);
}

void benchUseDsn(const QString& dsn, const QString& folder) {
    // Returns early when the session already uses this DSN and a database object exists, so
    // benchmarks that call this on every run pay only once.
    if (gEnv.dbName == dsn && gOraDatabase != nullptr)
        return;
    LIB_DB_Close();
    qputenv("VELLUM_HOME", folder.toUtf8());
    gEnv.dbName = dsn;
    LIB_BuildFolderTable(folder);
    LIB_SetProcedureRegistry(&vellum::schema::procedures());
    // A failed connection ends the whole benchmark process.
    if (LIB_DB_Connect() != 0)
        qFatal("cannot connect: %s", qPrintable(gLastErr.description));
}

void benchUseDatabase(const QString& path) {
    benchUseDsn(QStringLiteral("sqlite:") + path, QFileInfo(path).path());
}
