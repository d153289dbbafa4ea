/*
 * Checks, on PostgreSQL only, how secureServer turns the application's operators and rights into
 * server roles: a guest role, a public role, a role per right, a login role per operator, an
 * operator base role and a maintenance role. The tests connect as those roles and try statements,
 * compare table and column privileges with what rightGrants declares, and follow
 * vellum_sync_operator while the operator manager creates, changes, disables and deletes an
 * operator inside its own transaction. Role names are derived from the database's name, as
 * secureServer derives them.
 */
#include "ServerRoles.h"

#include "DbError.h"
#include "Engine.h"
#include "SchemaInstaller.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace vellum::schema;
using testsupport::TestDatabase;
using vellum::db::DbError;
using vellum::db::Engine;

namespace {

// TablePrivileges follows the index order of the four flags built for each grant below;
// WritePrivileges is what an undeclared table must never allow.
const char* const WritePrivileges[] = {"INSERT", "UPDATE", "DELETE"};
const char* const TablePrivileges[] = {"SELECT", "INSERT", "UPDATE", "DELETE"};
// A no-op update that still needs UPDATE on location_lst; ReadPasswords needs SELECT on
// lib_worker's password column.
const QString UpdateLocations = QStringLiteral("UPDATE location_lst SET location_name = location_name");
const QString ReadPasswords = QStringLiteral("SELECT password FROM lib_worker");

// Collects the name from each CREATE TABLE in tableScripts, lowercased, as PostgreSQL stores
// unquoted names.
std::set<QString> schemaTables() {
    std::set<QString> tables;
    const QRegularExpression create(QStringLiteral("CREATE TABLE (\\w+)"));
    for (auto it = create.globalMatch(tableScripts()); it.hasNext();)
        tables.insert(it.next().captured(1).toLower());
    return tables;
}

class ServerRoles : public testing::Test {
protected:
    // Connects as the administrator and secures the server once per test. secured keeps the
    // guest's login and the one-time passwords handed out, and the database name is kept for
    // deriving role names.
    void SetUp() override {
        SKIP_UNLESS_ENGINE_AVAILABLE("postgresql");
        database = std::make_unique<TestDatabase>("postgresql", true);
        admin = database->connect();
        secured = secureServer(*admin);
        databaseName = admin->query(QStringLiteral("SELECT current_database()")).at(0, 0).toString();
    }

    // An empty right stands for the public role.
    QString role(const QString& right) const {
        return right.isEmpty() ? publicRoleName(databaseName) : rightRoleName(databaseName, right);
    }

    QString operatorRole(const QString& number) const { return operatorRoleName(databaseName, number); }

    // addOperator and the password test give the server functions this verifier, not the password
    // itself.
    QString verifier(const QString& password) { return admin->passwordVerifier(QString(), password); }

    // A new operator holding the given rights, saved as the operator manager saves one.
    void addOperator(Engine& manager, const QString& number, const QStringList& rights,
                     const QString& password) {
        manager.execute(
            QStringLiteral("INSERT INTO lib_worker (wkr_no, wkr_name, wkr_flag) VALUES (?, ?, '1')"),
            {number, QStringLiteral("测试") + number});
        for (const QString& right : rights)
            manager.execute(QStringLiteral("INSERT INTO user_auth_lst (modu_code, wkr_no) VALUES (?, ?)"),
                            {right, number});
        // The sync call sets up the operator's login role from the rows just written: its password
        // from the verifier and its memberships from the rights.
        manager.query(QStringLiteral("SELECT vellum_sync_operator(?, ?)"), {number, verifier(password)});
    }

    std::unique_ptr<Engine> operatorWith(const QString& number, const QStringList& rights) {
        addOperator(*admin, number, rights, QStringLiteral("pw-") + number);
        // Each operator's password is pw- followed by its number.
        return database->connectAs(operatorRole(number), QStringLiteral("pw-") + number);
    }

    // Only a logon denial counts as a refused login. Any other DbError fails the expectation and
    // still returns false.
    bool canLogIn(const QString& number, const QString& password) {
        try {
            database->connectAs(operatorRole(number), password);
            return true;
        } catch (const DbError& e) {
            EXPECT_EQ(e.oraNumber(), vellum::db::ora::LogonDenied) << e.what();
            return false;
        }
    }

    bool isMember(const QString& member, const QString& group) {
        return admin->query(QStringLiteral("SELECT vellum_is_member(?, ?)"), {member, group})
            .at(0, 0)
            .toBool();
    }

    bool roleExists(const QString& name) {
        return admin->query(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {name}).rowCount > 0;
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

    // Every table and column privilege of the schema and every membership of the database's roles, to
    // compare two runs.
    QStringList privileges() {
        QStringList out;
        // The first part lists each ordinary table of the current schema with the ACL of each
        // column that has one, or the table's ACL when none does, plus the owner. The second lists
        // every membership of a role named after the database, with whether the member can log in.
        // Both go into one sorted list, so two runs compare with a single equality.
        const vellum::db::ResultSet rows = admin->query(
            QStringLiteral("SELECT c.relname || '.' || COALESCE(a.attname, '') || '=' || "
                           "COALESCE(a.attacl::text, c.relacl::text, '') || ' ' || "
                           "pg_get_userbyid(c.relowner) FROM pg_class c "
                           "LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attacl IS NOT NULL "
                           "WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind = 'r' "
                           "UNION ALL SELECT r.rolname || ' in ' || g.rolname || ' ' || r.rolcanlogin FROM "
                           "pg_auth_members m "
                           "JOIN pg_roles g ON g.oid = m.roleid JOIN pg_roles r ON r.oid = m.member "
                           "WHERE starts_with(r.rolname, current_database()) ORDER BY 1"));
        for (qsizetype r = 0; r < rows.rowCount; ++r)
            out << rows.at(r, 0).toString();
        return out;
    }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<Engine> admin;
    SecuredServer secured;
    QString databaseName;
};

TEST_F(ServerRoles, TheServerRefusesWhatTheOperatorsRightsDoNotAllow) {
    // The guest may read location_lst and three lib_worker columns, but may not update, read
    // password or read wkr_email.
    auto guest = database->connectAs(secured.guestRole, secured.guestPassword);
    EXPECT_GT(guest->query(QStringLiteral("SELECT count(*) FROM location_lst")).at(0, 0).toInt(), 0);
    EXPECT_NO_THROW(guest->query(QStringLiteral("SELECT wkr_no, wkr_name, wkr_flag FROM lib_worker")));
    EXPECT_ANY_THROW(guest->execute(UpdateLocations));
    EXPECT_ANY_THROW(guest->query(ReadPasswords));
    EXPECT_ANY_THROW(guest->query(QStringLiteral("SELECT wkr_email FROM lib_worker")));

    // A circulation desk operator: another client's right, nothing of this one's.
    auto circulation = operatorWith(QStringLiteral("C1"), {QStringLiteral("4000")});
    EXPECT_ANY_THROW(circulation->execute(UpdateLocations));
    EXPECT_ANY_THROW(circulation->query(ReadPasswords));
    EXPECT_ANY_THROW(circulation->execute(QStringLiteral("DELETE FROM log_detl")));

    // Right 6001 may update location_lst and append to log_detl, but still may not read passwords;
    // right 6007 may.
    auto codes = operatorWith(QStringLiteral("P1"), {QStringLiteral("6001")});
    EXPECT_GT(codes->execute(UpdateLocations), 0);
    EXPECT_NO_THROW(codes->execute(QStringLiteral(
        "INSERT INTO log_detl (log_date, log_time, log_type) VALUES ('2026-01-02', '08:00:00', '60011')")));
    EXPECT_ANY_THROW(codes->query(ReadPasswords));

    auto operators = operatorWith(QStringLiteral("U1"), {QStringLiteral("6007")});
    EXPECT_NO_THROW(operators->query(ReadPasswords));
}

TEST_F(ServerRoles, EachRightMayDoWhatItDeclaresAndNothingElse) {
    const std::set<QString> tables = schemaTables();
    for (const RightGrants& right : rightGrants()) {
        const QString name = role(right.right);
        // A table may be declared more than once (appended to and some columns read): the privileges add up.
        std::map<QString, std::array<bool, 4>> declared;
        for (const TableGrant& grant : right.grants) {
            SCOPED_TRACE((right.right + QLatin1Char(' ') + grant.table).toStdString());
            ASSERT_TRUE(tables.contains(grant.table));
            for (const QString& column : grant.columns)
                EXPECT_TRUE(mayReadColumn(name, grant.table, column));
            // Read with no columns gives SELECT; Update gives SELECT and UPDATE; Append gives
            // INSERT; Write gives all four. Read with columns gives no table-wide SELECT, only the
            // column checks above.
            const bool wholeTableRead = grant.access == TableAccess::Read && grant.columns.isEmpty();
            const bool write = grant.access == TableAccess::Write;
            const bool update = write || grant.access == TableAccess::Update;
            const std::array<bool, 4> granted{wholeTableRead || update,
                                              write || grant.access == TableAccess::Append, update, write};
            // A table's first grant creates an all-false entry; each later grant for the same
            // table adds its flags to it.
            std::array<bool, 4>& expected = declared[grant.table];
            for (std::size_t i = 0; i < expected.size(); ++i)
                expected[i] = expected[i] || granted[i];
        }
        for (const auto& [table, expected] : declared) {
            SCOPED_TRACE((right.right + QLatin1Char(' ') + table).toStdString());
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(may(name, table, TablePrivileges[i]), expected[i]) << TablePrivileges[i];
        }
        // Tables that no grant of this right mentions must allow no write at all.
        for (const QString& table : tables) {
            if (declared.contains(table))
                continue;
            SCOPED_TRACE((right.right + QStringLiteral(" undeclared ") + table).toStdString());
            for (const char* privilege : WritePrivileges)
                EXPECT_FALSE(may(name, table, privilege));
        }
    }
    // The public role writes nowhere, the operator base role writes only print_style tables and
    // inserts into log_detl, and the maintenance role writes everywhere.
    for (const QString& table : tables) {
        SCOPED_TRACE(("base roles " + table).toStdString());
        for (const char* privilege : WritePrivileges) {
            EXPECT_FALSE(may(role({}), table, privilege));
            const bool printStyles = table.startsWith(QLatin1String("print_style"));
            // Comparing with std::string compares the text of privilege, not its pointer.
            EXPECT_EQ(may(operatorBaseRoleName(databaseName), table, privilege),
                      printStyles ||
                          (table == QLatin1String("log_detl") && privilege == std::string("INSERT")));
            EXPECT_TRUE(may(maintenanceRoleName(databaseName), table, privilege));
        }
    }
    // Right 6001 may not read passwords, and neither the public role nor right 4000 may read
    // reader.
    EXPECT_FALSE(mayReadColumn(role(QStringLiteral("6001")), QStringLiteral("lib_worker"),
                               QStringLiteral("password")));
    EXPECT_FALSE(may(role({}), QStringLiteral("reader"), "SELECT"));
    EXPECT_FALSE(may(role(QStringLiteral("4000")), QStringLiteral("reader"), "SELECT"));
}

TEST_F(ServerRoles, EveryOperatorGetsAOneTimePasswordAndTheRolesOfItsRights) {
    ASSERT_FALSE(secured.firstPasswords.empty());
    ASSERT_FALSE(secured.guestPassword.isEmpty());
    // Each operator that got a first password belongs to the roles of all its rights; only ROOT
    // belongs to the maintenance role, and ROOT also holds right 6007.
    for (const SecuredServer::FirstPassword& first : secured.firstPasswords) {
        SCOPED_TRACE(first.operatorNumber.toStdString());
        const vellum::db::ResultSet rights = admin->query(
            QStringLiteral("SELECT modu_code FROM user_auth_lst WHERE wkr_no = ?"), {first.operatorNumber});
        for (qsizetype r = 0; r < rights.rowCount; ++r)
            EXPECT_TRUE(isMember(operatorRole(first.operatorNumber), role(rights.at(r, 0).toString())));
        const bool root = first.operatorNumber == QLatin1String("ROOT");
        EXPECT_EQ(isMember(operatorRole(first.operatorNumber), maintenanceRoleName(databaseName)), root);
        if (root) {
            EXPECT_TRUE(isMember(operatorRole(first.operatorNumber), role(QStringLiteral("6007"))));
        }
    }
    // Logs in with the first listed one-time password. vellum_own_operator reports that operator
    // with must_change set to 1, and a wrong password is refused.
    const SecuredServer::FirstPassword& root = secured.firstPasswords.front();
    auto session = database->connectAs(operatorRole(root.operatorNumber), root.password);
    const vellum::db::ResultSet own =
        session->query(QStringLiteral("SELECT wkr_no, must_change FROM vellum_own_operator()"));
    ASSERT_EQ(own.rowCount, 1);
    EXPECT_EQ(own.at(0, 0).toString(), root.operatorNumber);
    EXPECT_EQ(own.at(0, 1).toInt(), 1);
    EXPECT_FALSE(canLogIn(root.operatorNumber, root.password + QLatin1Char('x')));
}

TEST_F(ServerRoles, RunningAgainKeepsThePasswordsAndTakesBackWhatIsNoLongerDeclared) {
    const QStringList applied = privileges();
    // Extra privileges granted by hand to right 6002's role must be gone once secureServer runs
    // again, leaving exactly the first snapshot.
    const QString baseParams = quotedIdentifier(role(QStringLiteral("6002")));
    admin->execute(QStringLiteral("GRANT DELETE ON msg_mst TO %1").arg(baseParams));
    admin->execute(QStringLiteral("GRANT SELECT (password) ON lib_worker TO %1").arg(baseParams));
    const SecuredServer again = secureServer(*admin);
    EXPECT_EQ(privileges(), applied);
    // The rerun hands out no new passwords, and the first one still logs in.
    EXPECT_TRUE(again.guestPassword.isEmpty());
    EXPECT_TRUE(again.firstPasswords.empty());
    const SecuredServer::FirstPassword& first = secured.firstPasswords.front();
    EXPECT_TRUE(canLogIn(first.operatorNumber, first.password));
}

TEST_F(ServerRoles, TheOperatorManagerKeepsTheRoleInStepInItsOwnTransaction) {
    auto manager = operatorWith(QStringLiteral("U1"), {QStringLiteral("6007")});
    const QString number = QStringLiteral("N1");

    // The role change is part of the manager's transaction: a rollback leaves no role, and a
    // commit creates one that the new password opens.
    manager->begin();
    addOperator(*manager, number, {QStringLiteral("6001")}, QStringLiteral("first"));
    manager->rollback();
    EXPECT_FALSE(roleExists(operatorRole(number)));

    manager->begin();
    addOperator(*manager, number, {QStringLiteral("6001")}, QStringLiteral("first"));
    manager->commit();
    EXPECT_TRUE(canLogIn(number, QStringLiteral("first")));
    EXPECT_TRUE(isMember(operatorRole(number), role(QStringLiteral("6001"))));

    // A NULL verifier leaves the password as it was, as the later logins with first show.
    const auto sync = [&](const QString& statement) {
        manager->begin();
        manager->execute(statement, {number});
        manager->query(QStringLiteral("SELECT vellum_sync_operator(?, NULL)"), {number});
        manager->commit();
    };
    sync(QStringLiteral("UPDATE user_auth_lst SET modu_code = '6002' WHERE wkr_no = ?"));
    EXPECT_FALSE(isMember(operatorRole(number), role(QStringLiteral("6001"))));
    EXPECT_TRUE(isMember(operatorRole(number), role(QStringLiteral("6002"))));
    EXPECT_TRUE(canLogIn(number, QStringLiteral("first")));

    // Clearing wkr_flag keeps the role but refuses the login.
    sync(QStringLiteral("UPDATE lib_worker SET wkr_flag = '0' WHERE wkr_no = ?"));
    EXPECT_FALSE(canLogIn(number, QStringLiteral("first")));

    // Deleting the rights and then the operator, with a sync after each, drops the role.
    sync(QStringLiteral("DELETE FROM user_auth_lst WHERE wkr_no = ?"));
    sync(QStringLiteral("DELETE FROM lib_worker WHERE wkr_no = ?"));
    EXPECT_FALSE(roleExists(operatorRole(number)));

    auto codes = operatorWith(QStringLiteral("P1"), {QStringLiteral("6001")});
    // An operator without the operator manager's right may not call the sync.
    EXPECT_ANY_THROW(codes->query(QStringLiteral("SELECT vellum_sync_operator('P1', NULL)")));
}

TEST_F(ServerRoles, AnOperatorChangesOnlyTheirOwnPasswordAndOnlyAsAVerifier) {
    auto session = operatorWith(QStringLiteral("P1"), {QStringLiteral("6001")});
    // The second argument must be a verifier; a plain password is refused.
    EXPECT_ANY_THROW(
        session->query(QStringLiteral("SELECT vellum_set_own_password('hash', 'plain-new-password')")));
    session->query(QStringLiteral("SELECT vellum_set_own_password(?, ?)"),
                   {QStringLiteral("new-hash"), verifier(QStringLiteral("second"))});
    EXPECT_TRUE(canLogIn(QStringLiteral("P1"), QStringLiteral("second")));
    EXPECT_FALSE(canLogIn(QStringLiteral("P1"), QStringLiteral("pw-P1")));
    // The first argument is stored in lib_worker.password as given.
    EXPECT_EQ(admin->query(QStringLiteral("SELECT password FROM lib_worker WHERE wkr_no = 'P1'")).at(0, 0),
              QStringLiteral("new-hash"));
}

TEST_F(ServerRoles, TheGuestLogsARefusedLoginButWritesNoOtherRow) {
    auto guest = database->connectAs(secured.guestRole, secured.guestPassword);
    // Through this function the guest writes one log row of type 60048 for the refused number; a
    // direct insert, the sync and reading data1 are all refused.
    guest->query(QStringLiteral("SELECT vellum_refused_login('ROOT', 'desk-1', 'ECM502')"));
    EXPECT_EQ(
        guest
            ->query(QStringLiteral("SELECT count(*) FROM log_detl WHERE log_type = '60048' AND wkr_no = "
                                   "'ROOT'"))
            .at(0, 0)
            .toInt(),
        1);
    EXPECT_ANY_THROW(guest->execute(QStringLiteral(
        "INSERT INTO log_detl (log_date, log_time, log_type) VALUES ('2026-01-02', '08:00:00', '60011')")));
    EXPECT_ANY_THROW(guest->query(QStringLiteral("SELECT vellum_sync_operator('ROOT', NULL)")));
    EXPECT_ANY_THROW(guest->query(QStringLiteral("SELECT data1 FROM log_detl")));
}

TEST(ServerRoleNames, StayWithinTheServersLimitAndApartForLongDatabaseNames) {
    const QString longName = QString(60, QLatin1Char('d'));
    const QString accented = QString(40, QChar(0x00e9));
    const QString widestNumber = QString(4, QChar(0x4e2d));
    // Names must fit PostgreSQL's 63-byte identifier limit for a 61-character database name, for a
    // name of 40 accented characters (80 bytes) and for a four-character Chinese operator number.
    for (const QString& database : {longName + QStringLiteral("1"), accented}) {
        SCOPED_TRACE(database.toStdString());
        EXPECT_LE(rightRoleName(database, QStringLiteral("6001")).toUtf8().size(), 63);
        EXPECT_LE(operatorRoleName(database, widestNumber).toUtf8().size(), 63);
        EXPECT_LE(maintenanceRoleName(database).toUtf8().size(), 63);
    }
    // Two long names that differ only at the end must still get different prefixes.
    EXPECT_NE(serverRolePrefix(longName + QStringLiteral("1")),
              serverRolePrefix(longName + QStringLiteral("2")));
    EXPECT_EQ(publicRoleName(QStringLiteral("library")), QStringLiteral("library_public"));
    // The operator number is trimmed and upper-cased.
    EXPECT_EQ(operatorRoleName(QStringLiteral("library"), QStringLiteral(" root ")),
              QStringLiteral("library_op_ROOT"));
    // An embedded double quote is doubled, and the whole name is wrapped in double quotes.
    EXPECT_EQ(quotedIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

} // namespace
