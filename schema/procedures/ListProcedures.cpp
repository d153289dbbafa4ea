/*
 * Registers the two save procedures of the press table. The insert takes the fourteen columns in
 * list order. The update takes the same fourteen new values and then the press_code and press_name
 * of the row as it is stored.
 */
#include "Procedures.h"
#include "RowProcedures.h"

namespace vellum::schema {

// The save procedures of the list windows: one line per procedure.
void registerListProcedures(db::ProcedureRegistry& registry) {
    const QStringList press = {
        QStringLiteral("press_code"),     QStringLiteral("press_name"), QStringLiteral("press_address"),
        QStringLiteral("press_postcode"), QStringLiteral("press_tele"), QStringLiteral("press_fax"),
        QStringLiteral("press_ftp"),      QStringLiteral("url"),        QStringLiteral("press_email"),
        QStringLiteral("cont_address"),   QStringLiteral("reg_date"),   QStringLiteral("country_code"),
        QStringLiteral("area_code"),      QStringLiteral("remark")};
    addInsertProcedure(registry, QStringLiteral("insert_press"), QStringLiteral("press"), press);
    // Arguments 15 and 16 select the stored row and arguments 1 and 2 set its new code and name,
    // so one call can also rename a press.
    addUpdateProcedure(registry, QStringLiteral("update01_press"), QStringLiteral("press"), press,
                       {QStringLiteral("press_code"), QStringLiteral("press_name")});
}

} // namespace vellum::schema
