#include "Procedures.h"

namespace vellum::schema {

namespace {

// Positions of the arguments of XT_location_lst.
enum LocationArgument {
    Code = 0,
    Name,
    ShortName,
    Address,
    Telephone,
    BranchText, // the branch as the panel shows it; the branch is set by the moves
    Abbreviation,
    Contact,
    CampusName,
    LendList,
    ReturnList,
    FineList,
    CampusCode,
    CircType,
    Operator = 17,
    LocationArgumentCount
};

// A blank argument (the client passes ' ' for an empty field) is stored as null.
QVariant stored(const db::ProcContext& call, qsizetype i) {
    const QString text = call.text(i).trimmed();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void requireText(const db::ProcContext& call, qsizetype i, const char* column) {
    if (call.text(i).trimmed().isEmpty())
        db::raiseApplicationError(
            db::ora::CannotInsertNull,
            QStringLiteral("cannot insert NULL into (LOCATION_LST.%1)").arg(QLatin1String(column)));
}

// Creates a location or updates a stored one. An existing location keeps its branch and virtual
// branch, and its campus when '' is passed for it.
void saveLocation(db::ProcContext& call) {
    requireText(call, Code, "LOCATION");
    requireText(call, Name, "LOCATION_NAME");
    db::Engine& engine = call.engine();
    const QVariant code = call.text(Code).trimmed();
    const QVariantList fields{stored(call, Name),      stored(call, ShortName),    stored(call, Address),
                              stored(call, Telephone), stored(call, Abbreviation), stored(call, Contact),
                              stored(call, LendList),  stored(call, ReturnList),   stored(call, FineList),
                              stored(call, CircType),  stored(call, Operator)};
    const QString columns = QStringLiteral("location_name, short_loca_name, location_address, location_tele, "
                                           "loca_py, contact, lend_location, ret_location, fine_location, "
                                           "circ_type, resp_wkr");
    const bool exists =
        engine.query(QStringLiteral("SELECT count(*) FROM location_lst WHERE location = ?"), {code})
            .at(0, 0)
            .toLongLong() > 0;
    if (!exists) {
        engine.execute(
            QStringLiteral("INSERT INTO location_lst (location, %1, location_dept, location_property) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                .arg(columns),
            QVariantList{code} + fields + QVariantList{stored(call, CampusName), stored(call, CampusCode)});
        return;
    }
    engine.execute(QStringLiteral("UPDATE location_lst SET location_name = ?, short_loca_name = ?, "
                                  "location_address = ?, location_tele = ?, loca_py = ?, contact = ?, "
                                  "lend_location = ?, ret_location = ?, fine_location = ?, circ_type = ?, "
                                  "resp_wkr = ? WHERE location = ?"),
                   fields + QVariantList{code});
    for (const auto& [argument, column] :
         {std::pair{CampusName, "location_dept"}, {CampusCode, "location_property"}}) {
        if (!call.text(argument).isEmpty())
            engine.execute(QStringLiteral("UPDATE location_lst SET %1 = ? WHERE location = ?")
                               .arg(QLatin1String(column)),
                           {stored(call, argument), code});
    }
}

// Records of the business that keep a location from being deleted, with the words that name them.
struct Use {
    const char* table;
    const char* condition;
    const char* what;
};
constexpr Use BlockingUses[] = {
    {"item", "location = ?", "馆藏"},
    {"indi_acct", "location = ? OR dis_location = ?", "财产"},
    {"lend_lst", "location = ?", "借阅"},
    {"order_lst", "location = ?", "订购"},
    {"location_fund_detl", "location = ?", "经费"},
};

// Configuration rows that exist only for the location and go with it.
constexpr const char* OwnRows[] = {"location_sort", "user_location", "open_time", "close_day"};

QString withoutCode(const QString& list, const QString& code) {
    QStringList kept = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    kept.removeIf([&](const QString& entry) { return entry.trimmed() == code; });
    return kept.join(QLatin1Char(','));
}

// Drops the location from the comma-separated lists of a table's rows that name it.
void removeFromLists(db::Engine& engine, const QString& table, const QString& key, const QString& column,
                     const QString& code) {
    const db::ResultSet rows =
        engine.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 LIKE ?").arg(key, column, table),
                     {QStringLiteral("%") + code + QStringLiteral("%")});
    for (qsizetype r = 0; r < rows.rowCount; ++r) {
        const QString list = rows.at(r, 1).toString();
        const QString kept = withoutCode(list, code);
        if (kept != list)
            engine.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, column, key),
                           {kept.isEmpty() ? QVariant() : QVariant(kept), rows.at(r, 0)});
    }
}

// Deletes a location with its configuration; refuses while holdings, loans or other business
// records refer to it, naming them.
void deleteLocation(db::ProcContext& call) {
    db::Engine& engine = call.engine();
    const QString code = call.text(0).trimmed();
    QStringList uses;
    for (const Use& use : BlockingUses) {
        const QString condition = QLatin1String(use.condition);
        const QVariantList binds(condition.count(QLatin1Char('?')), QVariant(code));
        const db::ResultSet found = engine.query(
            QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(QLatin1String(use.table), condition),
            binds);
        if (found.at(0, 0).toLongLong() > 0)
            uses << QString::fromUtf8(use.what);
    }
    if (!uses.isEmpty())
        db::raiseApplicationError(
            db::ora::ApplicationError,
            QStringLiteral("该馆藏地仍有%1记录，不能删除！").arg(uses.join(QStringLiteral("、"))));
    for (const char* table : OwnRows)
        engine.execute(QStringLiteral("DELETE FROM %1 WHERE location = ?").arg(QLatin1String(table)), {code});
    engine.execute(QStringLiteral("UPDATE loca_comp_lst SET location = NULL WHERE location = ?"), {code});
    for (const char* column : {"take_location", "rele_take_loca"})
        engine.execute(QStringLiteral("UPDATE campus SET %1 = NULL WHERE %1 = ?").arg(QLatin1String(column)),
                       {code});
    for (const char* column : {"lend_location", "ret_location", "fine_location"})
        removeFromLists(engine, QStringLiteral("location_lst"), QStringLiteral("location"),
                        QLatin1String(column), code);
    removeFromLists(engine, QStringLiteral("rule_comp"), QStringLiteral("no"), QStringLiteral("loca_code_c"),
                    code);
    engine.execute(QStringLiteral("DELETE FROM location_lst WHERE location = ?"), {code});
}

// Positions of the arguments of XT_loca_comp_lst.
enum WorkstationArgument {
    WorkstationLocation = 0,
    WorkstationName,
    WorkstationAddress,
    WorkstationArgumentCount
};

// Creates a workstation, or gives a stored one the location and address passed. Never an upsert
// that overwrites: when another session creates the same name meanwhile, the name's key refuses
// this insert, so that the client can tell its operator the name is taken.
void saveWorkstation(db::ProcContext& call) {
    const QVariantList values{stored(call, WorkstationLocation), stored(call, WorkstationAddress),
                              stored(call, WorkstationName)};
    db::Engine& engine = call.engine();
    if (engine.execute(
            QStringLiteral("UPDATE loca_comp_lst SET location = ?, comp_ip = ? WHERE comp_name = ?"),
            values) == 0)
        engine.execute(
            QStringLiteral("INSERT INTO loca_comp_lst (location, comp_ip, comp_name) VALUES (?, ?, ?)"),
            values);
}

} // namespace

void registerLocationProcedures(db::ProcedureRegistry& registry) {
    registry.add(QStringLiteral("XT_location_lst"), LocationArgumentCount, LocationArgumentCount,
                 saveLocation);
    registry.add(QStringLiteral("LT_DEL01_location_lst"), 1, 1, deleteLocation);
    registry.add(QStringLiteral("XT_loca_comp_lst"), WorkstationArgumentCount, WorkstationArgumentCount,
                 saveWorkstation);
}

} // namespace vellum::schema
