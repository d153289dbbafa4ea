#include "ServerRoles.h"

#include "Engine.h"
#include "OraObjects.h"
#include "SchemaInstaller.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>

using namespace vellum::schema;
using testsupport::TestDatabase;

namespace {

const char* const WritePrivileges[] = {"INSERT", "UPDATE", "DELETE"};

std::set<QString> schemaTables() {
    std::set<QString> tables;
    const QRegularExpression create(QStringLiteral("CREATE TABLE (\\w+)"));
    for (auto it = create.globalMatch(schemaFile(QStringLiteral("tables.sql"))); it.hasNext();)
        tables.insert(it.next().captured(1).toLower());
    return tables;
}

class ServerRoles : public testing::Test {
protected:
    void SetUp() override {
        SKIP_UNLESS_ENGINE_AVAILABLE("postgresql");
        database = std::make_unique<TestDatabase>("postgresql", true);
        admin = database->connect();
        applyServerRoles(*admin);
        databaseName = admin->query(QStringLiteral("SELECT current_database()")).at(0, 0).toString();
    }

    QString role(const QString& right) const {
        return right.isEmpty() ? publicRoleName(databaseName) : rightRoleName(databaseName, right);
    }

    // A login role that is a member of the given group role, connected with plain SQL.
    std::unique_ptr<vellum::db::Engine> loginAsMemberOf(const QString& groupRole) {
        const QString login =
            serverRolePrefix(databaseName) + QStringLiteral("_login_") + QString::number(++logins);
        admin->execute(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2")
                           .arg(quotedIdentifier(login), quotedIdentifier(groupRole)));
        return vellum::db::openEngine(database->dsn(), login, {}, QDir::tempPath());
    }

    bool may(const QString& roleName, const QString& table, const char* privilege) {
        return admin
            ->query(QStringLiteral("SELECT has_table_privilege(?, ?, ?)"),
                    {roleName, table, QLatin1String(privilege)})
            .at(0, 0)
            .toBool();
    }

    bool mayReadColumn(const QString& roleName, const QString& table, const QString& column) {
        return admin
            ->query(QStringLiteral("SELECT has_column_privilege(?, ?, ?, 'SELECT')"),
                    {roleName, table, column})
            .at(0, 0)
            .toBool();
    }

    // Every table and column privilege of the schema, to compare two runs.
    QStringList privileges() {
        QStringList out;
        const vellum::db::ResultSet rows = admin->query(QStringLiteral(
            "SELECT c.relname || '.' || COALESCE(a.attname, '') || '=' || "
            "COALESCE(a.attacl::text, c.relacl::text, '') FROM pg_class c "
            "LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attacl IS NOT NULL "
            "WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind = 'r' ORDER BY 1"));
        for (qsizetype r = 0; r < rows.rowCount; ++r)
            out << rows.at(r, 0).toString();
        return out;
    }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<vellum::db::Engine> admin;
    QString databaseName;
    int logins = 0;
};

TEST_F(ServerRoles, TheServerRefusesWhatTheOperatorsRightsDoNotAllow) {
    const QString update = QStringLiteral("UPDATE location_lst SET location_name = location_name");
    const QString password = QStringLiteral("SELECT password FROM lib_worker");

    auto onlyPublic = loginAsMemberOf(role({}));
    EXPECT_GT(onlyPublic->query(QStringLiteral("SELECT count(*) FROM location_lst")).at(0, 0).toInt(), 0);
    EXPECT_ANY_THROW(onlyPublic->execute(update));
    EXPECT_ANY_THROW(onlyPublic->query(password));
    EXPECT_NO_THROW(onlyPublic->query(QStringLiteral("SELECT wkr_no, wkr_name FROM lib_worker")));

    auto codes = loginAsMemberOf(role(QStringLiteral("6001")));
    EXPECT_GT(codes->execute(update), 0);
    EXPECT_NO_THROW(codes->execute(QStringLiteral(
        "INSERT INTO log_detl (log_date, log_time, log_type) VALUES ('2026-01-02', '08:00:00', '60011')")));
    EXPECT_ANY_THROW(codes->query(password));

    auto operators = loginAsMemberOf(role(QStringLiteral("6007")));
    EXPECT_NO_THROW(operators->query(password));
}

TEST_F(ServerRoles, EachRightMayDoWhatItDeclaresAndNothingElse) {
    const std::set<QString> tables = schemaTables();
    for (const RightGrants& right : rightGrants()) {
        const QString name = role(right.right);
        std::set<QString> declared;
        for (const TableGrant& grant : right.grants) {
            SCOPED_TRACE((right.right + QLatin1Char(' ') + grant.table).toStdString());
            ASSERT_TRUE(tables.contains(grant.table));
            declared.insert(grant.table);
            for (const QString& column : grant.columns)
                EXPECT_TRUE(mayReadColumn(name, grant.table, column));
            const bool wholeTableRead = grant.access == TableAccess::Read && grant.columns.isEmpty();
            const bool write = grant.access == TableAccess::Write;
            const bool update = write || grant.access == TableAccess::Update;
            EXPECT_EQ(may(name, grant.table, "SELECT"), wholeTableRead || update);
            EXPECT_EQ(may(name, grant.table, "INSERT"), write || grant.access == TableAccess::Append);
            EXPECT_EQ(may(name, grant.table, "UPDATE"), update);
            EXPECT_EQ(may(name, grant.table, "DELETE"), write);
        }
        for (const QString& table : tables) {
            if (declared.contains(table))
                continue;
            SCOPED_TRACE((right.right + QStringLiteral(" undeclared ") + table).toStdString());
            for (const char* privilege : WritePrivileges)
                EXPECT_FALSE(may(name, table, privilege));
        }
    }
    for (const TableGrant& grant : publicGrants()) {
        SCOPED_TRACE(("public " + grant.table).toStdString());
        for (const char* privilege : WritePrivileges)
            EXPECT_FALSE(may(role({}), grant.table, privilege));
    }
    EXPECT_FALSE(mayReadColumn(role(QStringLiteral("6001")), QStringLiteral("lib_worker"),
                               QStringLiteral("password")));
    EXPECT_FALSE(may(role({}), QStringLiteral("reader"), "SELECT"));
}

TEST_F(ServerRoles, RunningAgainChangesNothingAndTakesBackWhatIsNoLongerDeclared) {
    const QStringList applied = privileges();
    const QString baseParams = quotedIdentifier(role(QStringLiteral("6002")));
    admin->execute(QStringLiteral("GRANT DELETE ON msg_mst TO %1").arg(baseParams));
    admin->execute(QStringLiteral("GRANT SELECT (password) ON lib_worker TO %1").arg(baseParams));
    applyServerRoles(*admin);
    EXPECT_EQ(privileges(), applied);
}

TEST(ServerRoleNames, StayWithinTheServersLimitAndApartForLongDatabaseNames) {
    const QString longName = QString(60, QLatin1Char('d'));
    const QString accented = QString(40, QChar(0x00e9));
    for (const QString& database : {longName + QStringLiteral("1"), accented}) {
        SCOPED_TRACE(database.toStdString());
        EXPECT_LE(rightRoleName(database, QStringLiteral("6001")).toUtf8().size(), 63);
    }
    EXPECT_NE(serverRolePrefix(longName + QStringLiteral("1")),
              serverRolePrefix(longName + QStringLiteral("2")));
    EXPECT_EQ(publicRoleName(QStringLiteral("library")), QStringLiteral("library_public"));
    EXPECT_EQ(quotedIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

} // namespace
