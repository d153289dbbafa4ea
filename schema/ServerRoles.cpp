#include "ServerRoles.h"

#include "Engine.h"

#include <QCryptographicHash>

namespace vellum::schema {

namespace {

constexpr qsizetype MaxIdentifierBytes = 63;
// The longest suffix a role of ours carries: "_right_6001".
constexpr qsizetype LongestSuffixBytes = 11;
constexpr qsizetype HashChars = 8;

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

std::vector<RightGrants> buildRightGrants() {
    return {
        {QStringLiteral("6001"), codesAndPolicy()},
        {QStringLiteral("6002"), withLog({write("sys_comm_para")})},
        {QStringLiteral("6003"), withLog(writeAll({"marc_idx_para", "title_field", "opac_marc_idx_para"}))},
        {QStringLiteral("6004"), withLog(recordsRead())},
        {QStringLiteral("6005"), withLog(recordsWrite())},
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
    std::vector<TableGrant> grants = readAll(
        {"vellum_schema",   "msg_mst",        "sys_comm_para",  "log_type",           "modu_attr_lst",
         "campus",          "branch",         "loca_group",     "location_lst",       "doc_type_code",
         "classifica_code", "carrier_code",   "country_code",   "language_code",      "money_type",
         "cls_group",       "get_mode_code",  "stat_type_code", "stat_template",      "lend_grd",
         "violate_code",    "circ_type_code", "circ_type_sort", "department",         "limit_type",
         "reader_type",     "circ_rule",      "rule_comp",      "group_rule_comp",    "open_time",
         "close_day",       "marc_idx_para",  "title_field",    "opac_marc_idx_para", "word_lst",
         "stopword",        "user_auth_lst",  "user_comp_lst",  "user_location",      "loca_comp_lst"});
    grants.push_back({QStringLiteral("lib_worker"),
                      TableAccess::Read,
                      {QStringLiteral("wkr_no"), QStringLiteral("wkr_name")}});
    // The session tells the catalogue's record layout from the width and number of these columns.
    grants.push_back(read("marc"));
    grants.push_back({QStringLiteral("marc_data"), TableAccess::Read, {QStringLiteral("marc03")}});
    return grants;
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

// A group role with exactly the given table privileges in the current schema.
void applyRole(db::Engine& engine, const QString& schema, const QString& role,
               const std::vector<TableGrant>& grants) {
    const QString quoted = quotedIdentifier(role);
    if (!roleExists(engine, role))
        engine.execute(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(quoted));
    // Revoking a table's privileges takes its column privileges with them.
    engine.execute(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2").arg(schema, quoted));
    engine.execute(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, quoted));
    for (const TableGrant& grant : grants)
        engine.execute(grantStatement(grant, quoted));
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

QString quotedIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

void applyServerRoles(db::Engine& engine) {
    if (engine.dialect() != db::Dialect::PostgreSQL)
        throw std::runtime_error("server roles exist on PostgreSQL only");
    const db::ResultSet where = engine.query(QStringLiteral("SELECT current_database(), current_schema()"));
    const QString database = where.at(0, 0).toString();
    const QString schema = quotedIdentifier(where.at(0, 1).toString());
    engine.begin();
    try {
        const QString publicRole = publicRoleName(database);
        applyRole(engine, schema, publicRole, publicGrants());
        for (const RightGrants& right : rightGrants()) {
            const QString role = rightRoleName(database, right.right);
            applyRole(engine, schema, role, right.grants);
            engine.execute(
                QStringLiteral("GRANT %1 TO %2").arg(quotedIdentifier(publicRole), quotedIdentifier(role)));
        }
        engine.commit();
    } catch (...) {
        engine.rollback();
        throw;
    }
}

} // namespace vellum::schema
