#pragma once

#include <QString>
#include <functional>

namespace vellum::admin {

// Where the tool takes ROOT's password from: VELLUM_ROOT_PASSWORD, else a prompt; never the command line.
using PasswordSource = std::function<QString()>;

struct InitResult {
    bool created = false;
    QString message;
};

// Creates the schema in the database a DSN names (a new SQLite file is allowed here).
InitResult initDatabase(const QString& dsn, const QString& user, const QString& password,
                        const QString& rootPassword, bool withDemoData);

// Lays out a demo program folder: vellum.ini, the folders, MarcInfo.ini and an SQLite database with
// the schema, the seed rows and the demo data. Returns the message for the operator.
QString createDemoFolder(const QString& folderPath, const QString& rootPassword);

// Sets an operator's password (stored as its salted hash) and writes the operation-log row of a
// modified operator, in one transaction; throws when the operator does not exist.
QString setOperatorPassword(const QString& dsn, const QString& user, const QString& dbPassword,
                            const QString& operatorNumber, const QString& newPassword);

QString clientVersionText();

} // namespace vellum::admin
