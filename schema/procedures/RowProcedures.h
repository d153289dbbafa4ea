#pragma once

#include "ProcedureRegistry.h"

#include <QStringList>
#include <QVariantList>
#include <vector>

namespace vellum::schema {

// Stores one row by its key, as the save procedures of the code tables do: the arguments are the
// columns' values in order, the key columns first; the row with that key is updated, or inserted
// when there is none.
void upsertByKey(db::ProcContext& call, const QString& table, const QStringList& columns, int keyColumns = 1);

// Inserts rows with as few statements as the engines allow (one per 500 rows): the values of each
// row in the columns' order.
void insertRows(db::Engine& engine, const QString& table, const QStringList& columns,
                const std::vector<QVariantList>& rows);

// Registers a procedure that stores one row of a table through upsertByKey.
void addUpsertProcedure(db::ProcedureRegistry& registry, const QString& name, const QString& table,
                        const QStringList& columns, int keyColumns = 1);

// Registers a procedure that inserts one row: the arguments are the columns' values in order. An
// empty text is stored as NULL, as the server stores it.
void addInsertProcedure(db::ProcedureRegistry& registry, const QString& name, const QString& table,
                        const QStringList& columns);

// Registers a procedure that changes one row: the columns' new values in order, then the values of
// the key columns that name the row as it is stored. No such row is an error.
void addUpdateProcedure(db::ProcedureRegistry& registry, const QString& name, const QString& table,
                        const QStringList& columns, const QStringList& keys);

} // namespace vellum::schema
