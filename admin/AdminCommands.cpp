#include "AdminCommands.h"

#include "AppVersion.h"
#include "DbError.h"
#include "Dsn.h"
#include "OraObjects.h"
#include "PasswordHash.h"
#include "RuntimeEnv.h"
#include "SchemaInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace vellum::admin {

namespace {

const char* const DemoFolders[] = {"BIN",
                                   "DOC",
                                   "CFG",
                                   "LOG",
                                   "TMP",
                                   "DAT",
                                   "CFG/BM/BaseParam",
                                   "CFG/BM/CardParam",
                                   "CFG/BM/Template",
                                   "CFG/BM/Z3950",
                                   "CFG/Update"};
const char* const DemoDsn = "sqlite:DAT/vellum.db";

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

QByteArray demoIni() {
    return QByteArrayLiteral("[LIB-DATA]\nLIB_SERVER=VELLUM\n\n[VELLUM]\nDSN=") + DemoDsn +
           QByteArrayLiteral("\nUID=\nPWD=\n");
}

} // namespace

QString clientVersionText() {
    return LIB_ClientVersionText();
}

InitResult initDatabase(const QString& dsn, const QString& user, const QString& password,
                        const QString& rootPassword, bool withDemoData) {
    const auto parsed = db::Dsn::parse(dsn, QDir::currentPath());
    if (!parsed)
        throw std::runtime_error(
            QStringLiteral("\"%1\" is not a DSN (sqlite:PATH or postgresql://HOST:PORT/DB)")
                .arg(dsn)
                .toStdString());
    if (parsed->kind == db::Dsn::Kind::SQLite)
        QDir().mkpath(QFileInfo(parsed->path).absolutePath());
    auto engine = db::openEngine(dsn, user, password, QDir::currentPath(), true);
    schema::InstallOptions options;
    options.versionText = LIB_ClientVersionText();
    options.rootPasswordHash = LIB_HashPassword(rootPassword);
    options.withDemoData = withDemoData;
    options.demoPasswordHash = options.rootPasswordHash;
    options.computerName = QSysInfo::machineHostName();
    const auto outcome = schema::installSchema(*engine, options);
    if (outcome == schema::InstallOutcome::AlreadyCurrent)
        return {false, QStringLiteral("The database already holds schema version %1; nothing changed.")
                           .arg(schema::SchemaVersion)};
    return {true, QStringLiteral("Schema version %1 created.").arg(schema::SchemaVersion)};
}

QString createDemoFolder(const QString& folderPath, const QString& rootPassword) {
    const QDir dir(QFileInfo(folderPath).absoluteFilePath());
    if (QFileInfo::exists(dir.filePath(QStringLiteral("vellum.ini"))))
        throw std::runtime_error(QStringLiteral("%1 already holds vellum.ini; nothing changed")
                                     .arg(dir.absolutePath())
                                     .toStdString());
    for (const char* sub : DemoFolders) {
        if (!dir.mkpath(QLatin1String(sub)))
            throw std::runtime_error(
                QStringLiteral("cannot create %1").arg(dir.filePath(QLatin1String(sub))).toStdString());
    }
    for (const char* shipped : {"MarcInfo.ini", "sys/ruleedit.txt"}) {
        QFile file(QStringLiteral(":/cfg/") + QLatin1String(shipped));
        if (!file.open(QIODevice::ReadOnly) ||
            !dir.mkpath(
                QFileInfo(dir.filePath(QStringLiteral("CFG/") + QLatin1String(shipped))).absolutePath()))
            throw std::runtime_error(std::string(shipped) + " is missing from the program");
        writeFile(dir.filePath(QStringLiteral("CFG/") + QLatin1String(shipped)), file.readAll());
    }
    const QString database = dir.filePath(QStringLiteral("DAT/vellum.db"));
    const auto result = initDatabase(QStringLiteral("sqlite:") + database, {}, {}, rootPassword, true);
    writeFile(dir.filePath(QStringLiteral("vellum.ini")), demoIni());
    return QStringLiteral("Demo program folder %1 created (%2)").arg(dir.absolutePath(), result.message);
}

} // namespace vellum::admin
