/*
 * Registers the procedures that save index definitions and class serial numbers. The insert
 * procedure for marc_idx_para and the insert and update procedures for max_class_serial are built
 * by the shared row helpers from column lists. The delete procedure for max_class_serial is
 * written by hand and matches the same three key columns the update uses.
 */
#include "Procedures.h"
#include "RowProcedures.h"

namespace vellum::schema {

namespace {

const QString ClassSerial = QStringLiteral("max_class_serial");

// The row of a class: document type, scheme and class number.
void deleteClassSerial(db::ProcContext& call) {
    // Deletes by the three key arguments in order; the row count is not checked, so a missing row
    // raises no error.
    call.engine().execute(
        QStringLiteral("DELETE FROM max_class_serial WHERE doc_type_code = ? AND cls_id = ? AND cls_no = ?"),
        {call.arg(0), call.arg(1), call.arg(2)});
}

} // namespace

// The index definitions and the class serial numbers: one line per procedure.
void registerCatalogueDefinitionProcedures(db::ProcedureRegistry& registry) {
    addInsertProcedure(registry, QStringLiteral("insert_marc_idx_para"), QStringLiteral("marc_idx_para"),
                       {QStringLiteral("marc_type_id"), QStringLiteral("use_type"),
                        QStringLiteral("marc_idx_grp"), QStringLiteral("marc_idx_grp_name"),
                        QStringLiteral("stopword_flag"), QStringLiteral("marc_field")});
    const QStringList serial = {QStringLiteral("doc_type_code"), QStringLiteral("cls_id"),
                                QStringLiteral("cls_no"), QStringLiteral("class_prefix"),
                                QStringLiteral("max_serial")};
    addInsertProcedure(registry, QStringLiteral("INSERT_max_class_serial"), ClassSerial, serial);
    // serial.mid(0, 3) is doc_type_code, cls_id and cls_no, the same key the delete matches on.
    addUpdateProcedure(registry, QStringLiteral("UPDATE01_max_class_serial"), ClassSerial, serial,
                       serial.mid(0, 3));
    registry.add(QStringLiteral("DELETE01_max_class_serial"), 3, 3, deleteClassSerial);
}

} // namespace vellum::schema
