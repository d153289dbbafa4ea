#include "ServerRoles.h"

#include "Engine.h"
#include "SchemaInstaller.h"
#include "SqlScript.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <set>

namespace vellum::schema {

namespace {

constexpr qsizetype MaxIdentifierBytes = 63;
// The longest suffix a role of ours carries: "_op_" and an operator number of four characters, each up
// to four bytes.
constexpr qsizetype LongestSuffixBytes = 20;
constexpr qsizetype HashChars = 8;
constexpr qsizetype FirstPasswordLength = 12;
constexpr qsizetype GuestPasswordLength = 24;
// The right whose holders keep the operators' roles.
const char* const OperatorManagement = "6007";

TableGrant read(const char* table) {
    return {QLatin1String(table), TableAccess::Read, {}};
}

TableGrant update(const char* table) {
    return {QLatin1String(table), TableAccess::Update, {}};
}

TableGrant write(const char* table) {
    return {QLatin1String(table), TableAccess::Write, {}};
}

// Every window that changes something writes its operation-log row.
TableGrant operationLog() {
    return {QStringLiteral("log_detl"), TableAccess::Append, {}};
}

std::vector<TableGrant> withLog(std::vector<TableGrant> grants) {
    grants.push_back(operationLog());
    return grants;
}

std::vector<TableGrant> readAll(std::initializer_list<const char*> tables) {
    std::vector<TableGrant> grants;
    for (const char* table : tables)
        grants.push_back(read(table));
    return grants;
}

std::vector<TableGrant> writeAll(std::initializer_list<const char*> tables) {
    std::vector<TableGrant> grants;
    for (const char* table : tables)
        grants.push_back(write(table));
    return grants;
}

std::vector<TableGrant> joined(std::vector<TableGrant> first, const std::vector<TableGrant>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A new location or workstation is given to the operators whose code1 marks them for it.
TableGrant rightHolders() {
    return {
        QStringLiteral("lib_worker"), TableAccess::Read, {QStringLiteral("wkr_no"), QStringLiteral("code1")}};
}

// Code tables, organisation, locations and circulation policy. Deleting a location looks for business
// records that still use it and clears it from workstations; a new location is given to the operators
// holding this right; a closing day moves the due dates of the loans.
const char* const PolicyTables[] = {
    "campus",         "branch",
    "loca_group",     "location_lst",
    "location_sort",  "user_location",
    "doc_type_code",  "classifica_code",
    "carrier_code",   "country_code",
    "language_code",  "money_type",
    "cls_group",      "source_code",
    "stat_type_code", "stat_type_detl",
    "stat_cls_comp",  "press",
    "word_lst",       "lend_grd",
    "violate_code",   "circ_type_code",
    "circ_type_sort", "department",
    "limit_type",     "reader_credit_type",
    "reader_type",    "circ_rule",
    "rule_comp",      "group_rule_comp",
    "open_time",      "close_day",
};

std::vector<TableGrant> codesAndPolicy() {
    std::vector<TableGrant> grants;
    for (const char* table : PolicyTables)
        grants.push_back(write(table));
    return withLog(joined(std::move(grants),
                          {update("lend_lst"), update("loca_comp_lst"), read("item"), read("indi_acct"),
                           read("order_lst"), read("location_fund_detl"), rightHolders()}));
}

const char* const BibliographicTables[] = {"marc",         "marc_data",  "au_marc",
                                           "au_marc_data", "asord_marc", "asord_marc_data"};
const char* const IndexTables[] = {"marc_idx", "au_marc_idx", "asord_marc_idx", "lc_class"};

std::vector<TableGrant> recordsRead() {
    std::vector<TableGrant> grants;
    for (const char* table : BibliographicTables)
        grants.push_back(read(table));
    return grants;
}

std::vector<TableGrant> indexWrite() {
    std::vector<TableGrant> grants;
    for (const char* table : IndexTables)
        grants.push_back(write(table));
    return grants;
}

std::vector<TableGrant> recordsWrite() {
    std::vector<TableGrant> grants = indexWrite();
    for (const char* table : BibliographicTables)
        grants.push_back(write(table));
    grants.push_back(write("marc_rec_counter"));
    return grants;
}

// The import leaves out a file whose checksum the log row of an earlier import holds.
TableGrant earlierImports() {
    return {QStringLiteral("log_detl"),
            TableAccess::Read,
            {QStringLiteral("log_date"), QStringLiteral("log_time"), QStringLiteral("data1"),
             QStringLiteral("data2")}};
}

std::vector<RightGrants> buildRightGrants() {
    return {
        {QStringLiteral("6001"), codesAndPolicy()},
        {QStringLiteral("6002"), withLog({write("sys_comm_para")})},
        {QStringLiteral("6003"), withLog(writeAll({"marc_idx_para", "title_field", "opac_marc_idx_para"}))},
        {QStringLiteral("6004"), withLog(recordsRead())},
        {QStringLiteral("6005"), withLog(joined(recordsWrite(), {earlierImports()}))},
        {QStringLiteral("6006"), withLog(joined(recordsRead(), indexWrite()))},
        // The operator manager is the one right that sees and sets the password hash.
        {QStringLiteral("6007"), withLog({write("lib_worker"), write("user_auth_lst"), write("user_comp_lst"),
                                          write("user_location")})},
        {QStringLiteral("6008"), withLog({write("loca_comp_lst"), write("user_comp_lst"), rightHolders()})},
        // Its windows (authority import, sub-field replacement, digital resources) are not built yet.
        {QStringLiteral("6009"), {}},
    };
}

std::vector<TableGrant> buildPublicGrants() {
    std::vector<TableGrant> grants =
        readAll({"vellum_schema",   "msg_mst",        "sys_comm_para",  "log_type",           "modu_attr_lst",
                 "campus",          "branch",         "loca_group",     "location_lst",       "doc_type_code",
                 "classifica_code", "carrier_code",   "country_code",   "language_code",      "money_type",
                 "cls_group",       "get_mode_code",  "stat_type_code", "stat_template",      "lend_grd",
                 "violate_code",    "circ_type_code", "circ_type_sort", "department",         "limit_type",
                 "reader_type",     "circ_rule",      "rule_comp",      "group_rule_comp",    "open_time",
                 "close_day",       "marc_idx_para",  "title_field",    "opac_marc_idx_para", "word_lst",
                 "stopword",        "user_auth_lst",  "user_comp_lst",  "user_location",      "loca_comp_lst",
                 "operator_login"});
    // The login window tells an unknown operator from a disabled one before the server checks the
    // password, and counts the refusals in a row of one operator number.
    grants.push_back({QStringLiteral("lib_worker"),
                      TableAccess::Read,
                      {QStringLiteral("wkr_no"), QStringLiteral("wkr_name"), QStringLiteral("wkr_flag")}});
    grants.push_back({QStringLiteral("log_detl"),
                      TableAccess::Read,
                      {QStringLiteral("log_id"), QStringLiteral("log_type"), QStringLiteral("wkr_no")}});
    // The session tells the catalogue's record layout from the width and number of these columns.
    grants.push_back(read("marc"));
    grants.push_back({QStringLiteral("marc_data"), TableAccess::Read, {QStringLiteral("marc03")}});
    return grants;
}

// Whatever their rights, operators write the operation log and the print styles every list shares.
std::vector<TableGrant> operatorGrants() {
    return joined(publicGrants(), {operationLog(), write("print_style"), write("print_style_used")});
}

QString privilegesOf(TableAccess access) {
    switch (access) {
    case TableAccess::Read:
        return QStringLiteral("SELECT");
    case TableAccess::Update:
        return QStringLiteral("SELECT, UPDATE");
    case TableAccess::Write:
        return QStringLiteral("SELECT, INSERT, UPDATE, DELETE");
    case TableAccess::Append:
        return QStringLiteral("INSERT");
    }
    return {};
}

QString grantStatement(const TableGrant& grant, const QString& role) {
    QString privileges = privilegesOf(grant.access);
    if (!grant.columns.isEmpty()) {
        QStringList columns;
        for (const QString& column : grant.columns)
            columns << quotedIdentifier(column);
        privileges += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringLiteral("GRANT %1 ON %2 TO %3").arg(privileges, quotedIdentifier(grant.table), role);
}

// The first bytes of text that fit in maxBytes without splitting a character.
QString utf8Prefix(const QString& text, qsizetype maxBytes) {
    QString prefix;
    for (const QChar ch : text) {
        if ((prefix + ch).toUtf8().size() > maxBytes)
            break;
        prefix += ch;
    }
    return prefix;
}

bool roleExists(db::Engine& engine, const QString& role) {
    return engine.query(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {role}).rowCount > 0;
}

// Makes a role that does not exist yet; true when it was made now.
bool ensureRole(db::Engine& engine, const QString& role, const QString& attributes) {
    if (roleExists(engine, role))
        return false;
    engine.execute(QStringLiteral("CREATE ROLE %1 %2").arg(quotedIdentifier(role), attributes));
    return true;
}

void grantMembership(db::Engine& engine, const QString& group, const QString& member,
                     const QString& option = {}) {
    engine.execute(
        QStringLiteral("GRANT %1 TO %2 %3").arg(quotedIdentifier(group), quotedIdentifier(member), option));
}

// Makes the table privileges of a group role exactly the given ones in the schema.
void applyGrants(db::Engine& engine, const QString& schema, const QString& role,
                 const std::vector<TableGrant>& grants) {
    const QString quoted = quotedIdentifier(role);
    // Revoking a table's privileges takes its column privileges with them.
    engine.execute(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2").arg(schema, quoted));
    engine.execute(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, quoted));
    for (const TableGrant& grant : grants)
        engine.execute(grantStatement(grant, quoted));
}

QString randomPassword(qsizetype length) {
    // No characters that read alike on a slip of paper (0/O, 1/l/I).
    static const QString alphabet =
        QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    QString password;
    for (qsizetype i = 0; i < length; ++i)
        password += alphabet.at(QRandomGenerator::system()->bounded(static_cast<int>(alphabet.size())));
    return password;
}

QString sqlLiteral(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// Where the connection stands: the database, its schema quoted, and whether it may do anything.
struct Connected {
    QString database;
    QString schema;
    bool superuser;
};

Connected connected(db::Engine& engine) {
    const db::ResultSet where =
        engine.query(QStringLiteral("SELECT current_database(), current_schema(), "
                                    "(SELECT rolsuper FROM pg_roles WHERE rolname = current_user)"));
    if (where.at(0, 1).toString() != QLatin1String("public"))
        throw std::runtime_error(
            QStringLiteral("the tables are in schema %1; operators' logins find them only in public")
                .arg(where.at(0, 1).toString())
                .toStdString());
    return {where.at(0, 0).toString(), quotedIdentifier(where.at(0, 1).toString()), where.at(0, 2).toBool()};
}

// The module codes of every client of the suite: each is a right that an operator may hold.
QStringList moduleCodes(db::Engine& engine) {
    const db::ResultSet rows = engine.query(QStringLiteral("SELECT modu_code FROM modu_attr_lst ORDER BY 1"));
    QStringList codes;
    for (qsizetype r = 0; r < rows.rowCount; ++r)
        codes << rows.at(r, 0).toString().trimmed();
    for (const RightGrants& right : rightGrants()) {
        if (!codes.contains(right.right))
            codes << right.right;
    }
    return codes;
}

std::vector<TableGrant> grantsOfRight(const QString& code) {
    for (const RightGrants& right : rightGrants()) {
        if (right.right == code)
            return right.grants;
    }
    // The suite's other clients declare their own; until then their rights read what start-up reads.
    return {};
}

// The owner takes over the schema's tables and views; the administrator running this becomes its member
// first, as the server requires of anyone but a superuser.
void handOverToOwner(db::Engine& engine, const Connected& where, const QString& owner) {
    if (!where.superuser)
        engine.execute(QStringLiteral("GRANT %1 TO CURRENT_USER").arg(quotedIdentifier(owner)));
    const db::ResultSet relations =
        engine.query(QStringLiteral("SELECT c.relname, c.relkind FROM pg_class c WHERE c.relnamespace = "
                                    "current_schema()::regnamespace AND c.relkind IN ('r', 'p', 'v') AND "
                                    "pg_get_userbyid(c.relowner) <> ? ORDER BY 1"),
                     {owner});
    for (qsizetype r = 0; r < relations.rowCount; ++r) {
        const bool view = relations.at(r, 1).toString() == QLatin1String("v");
        engine.execute(QStringLiteral("ALTER %1 %2.%3 OWNER TO %4")
                           .arg(view ? QStringLiteral("VIEW") : QStringLiteral("TABLE"), where.schema,
                                quotedIdentifier(relations.at(r, 0).toString()), quotedIdentifier(owner)));
    }
}

void installFunctions(db::Engine& engine, const Connected& where) {
    const QString prefix = serverRolePrefix(where.database);
    QString script = schemaFile(QStringLiteral("pg_server_rights.sql"));
    script.replace(QLatin1String("${SCHEMA}"), where.schema)
        .replace(QLatin1String("${PREFIX}"), sqlLiteral(prefix))
        .replace(QLatin1String("${OWNER}"), quotedIdentifier(ownerRoleName(where.database)))
        .replace(QLatin1String("${PUBLIC}"), quotedIdentifier(publicRoleName(where.database)))
        .replace(QLatin1String("${OPERATOR_NAME}"), sqlLiteral(operatorBaseRoleName(where.database)))
        .replace(QLatin1String("${MAINTENANCE_NAME}"), sqlLiteral(maintenanceRoleName(where.database)))
        .replace(QLatin1String("${OPERATOR}"), quotedIdentifier(operatorBaseRoleName(where.database)))
        .replace(QLatin1String("${RIGHT_OPERATORS}"),
                 quotedIdentifier(rightRoleName(where.database, QLatin1String(OperatorManagement))));
    for (const QString& statement : db::splitSqlScript(script))
        engine.execute(statement);
}

// Every table of the schema, written by the maintenance tools.
std::vector<TableGrant> maintenanceGrants(db::Engine& engine) {
    std::vector<TableGrant> grants;
    for (const QString& table : engine.tableNames()) {
        if (table != QLatin1String("operator_login"))
            grants.push_back({table, TableAccess::Write, {}});
    }
    return grants;
}

// The group roles: the base ones and one per right.
QStringList groupRoles(db::Engine& engine, const QString& database) {
    QStringList groups{publicRoleName(database), operatorBaseRoleName(database),
                       maintenanceRoleName(database)};
    for (const QString& code : moduleCodes(engine))
        groups << rightRoleName(database, code);
    return groups;
}

// The privileges of the group roles and who is a member of which; the operators' roles join them by
// membership only.
void applyGroupRoles(db::Engine& engine, const Connected& where) {
    const QString& database = where.database;
    const QString publicRole = publicRoleName(database);
    const QString operatorRole = operatorBaseRoleName(database);
    applyGrants(engine, where.schema, publicRole, publicGrants());
    applyGrants(engine, where.schema, operatorRole, operatorGrants());
    applyGrants(engine, where.schema, maintenanceRoleName(database), maintenanceGrants(engine));
    for (const QString& code : moduleCodes(engine)) {
        const QString role = rightRoleName(database, code);
        applyGrants(engine, where.schema, role, grantsOfRight(code));
        grantMembership(engine, publicRole, role);
    }
    grantMembership(engine, publicRole, operatorRole);
    grantMembership(engine, publicRole, guestRoleName(database));
    // The owner's functions hand out these memberships.
    for (const QString& group : groupRoles(engine, database))
        grantMembership(engine, group, ownerRoleName(database), QStringLiteral("WITH ADMIN OPTION"));
}

// Every operator gets a login role in step with its rights; one that had none gets a first password.
std::vector<SecuredServer::FirstPassword> applyOperatorRoles(db::Engine& engine, const QString& database) {
    std::vector<SecuredServer::FirstPassword> given;
    const db::ResultSet operators =
        engine.query(QStringLiteral("SELECT wkr_no, wkr_name FROM lib_worker ORDER BY wkr_no"));
    for (qsizetype r = 0; r < operators.rowCount; ++r) {
        const QString number = operators.at(r, 0).toString().trimmed().toUpper();
        const QString role = operatorRoleName(database, number);
        QVariant verifier;
        if (!roleExists(engine, role)) {
            const QString password = randomPassword(FirstPasswordLength);
            verifier = engine.passwordVerifier(role, password);
            given.push_back({number, operators.at(r, 1).toString(), password});
        }
        engine.query(QStringLiteral("SELECT vellum_sync_operator(?, ?)"), {number, verifier});
        if (!verifier.isNull())
            engine.execute(QStringLiteral("UPDATE operator_login SET must_change = 1 WHERE wkr_no = ?"),
                           {number});
    }
    return given;
}

} // namespace

const std::vector<TableGrant>& publicGrants() {
    static const std::vector<TableGrant> grants = buildPublicGrants();
    return grants;
}

const std::vector<RightGrants>& rightGrants() {
    static const std::vector<RightGrants> grants = buildRightGrants();
    return grants;
}

QString serverRolePrefix(const QString& database) {
    if (database.toUtf8().size() + LongestSuffixBytes <= MaxIdentifierBytes)
        return database;
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha256).toHex().left(HashChars));
    return utf8Prefix(database, MaxIdentifierBytes - LongestSuffixBytes - HashChars - 1) + QLatin1Char('_') +
           hash;
}

QString publicRoleName(const QString& database) {
    return serverRolePrefix(database) + QStringLiteral("_public");
}

QString rightRoleName(const QString& database, const QString& right) {
    return serverRolePrefix(database) + QStringLiteral("_right_") + right;
}

QString ownerRoleName(const QString& database) {
    return serverRolePrefix(database) + QStringLiteral("_owner");
}

QString guestRoleName(const QString& database) {
    return serverRolePrefix(database) + QStringLiteral("_guest");
}

QString operatorBaseRoleName(const QString& database) {
    return serverRolePrefix(database) + QStringLiteral("_operator");
}

QString maintenanceRoleName(const QString& database) {
    return serverRolePrefix(database) + QStringLiteral("_maintenance");
}

QString operatorRoleName(const QString& database, const QString& operatorNumber) {
    return serverRolePrefix(database) + QStringLiteral("_op_") + operatorNumber.trimmed().toUpper();
}

QString quotedIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

SecuredServer secureServer(db::Engine& engine) {
    if (engine.dialect() != db::Dialect::PostgreSQL)
        throw std::runtime_error("the server enforces rights on PostgreSQL only");
    const Connected where = connected(engine);
    const QString& database = where.database;
    SecuredServer secured{guestRoleName(database), {}, {}};
    engine.begin();
    try {
        const QString owner = ownerRoleName(database);
        ensureRole(engine, owner, QStringLiteral("NOLOGIN CREATEROLE"));
        for (const QString& group : groupRoles(engine, database))
            ensureRole(engine, group, QStringLiteral("NOLOGIN"));
        if (ensureRole(engine, secured.guestRole, QStringLiteral("LOGIN"))) {
            secured.guestPassword = randomPassword(GuestPasswordLength);
            engine.execute(
                QStringLiteral("ALTER ROLE %1 PASSWORD %2")
                    .arg(quotedIdentifier(secured.guestRole),
                         sqlLiteral(engine.passwordVerifier(secured.guestRole, secured.guestPassword))));
        }
        handOverToOwner(engine, where, owner);
        installFunctions(engine, where);
        applyGroupRoles(engine, where);
        secured.firstPasswords = applyOperatorRoles(engine, database);
        engine.commit();
    } catch (...) {
        engine.rollback();
        throw;
    }
    return secured;
}

} // namespace vellum::schema
