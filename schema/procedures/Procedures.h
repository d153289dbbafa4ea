#pragma once

#include "Engine.h"
#include "ProcedureRegistry.h"

namespace vellum::schema {

// Each area registers its procedures here; the installer's registry calls them all.
void registerCoreProcedures(db::ProcedureRegistry& registry);
void registerCodeProcedures(db::ProcedureRegistry& registry);
void registerListProcedures(db::ProcedureRegistry& registry);
void registerLocationProcedures(db::ProcedureRegistry& registry);
void registerOperatorProcedures(db::ProcedureRegistry& registry);
void registerCirculationProcedures(db::ProcedureRegistry& registry);
void registerMarcProcedures(db::ProcedureRegistry& registry);

// The server's local date and time as SQL of the engine, formatted 'YYYY-MM-DD HH24:MI:SS'.
QString serverNowSql(db::Dialect dialect);

} // namespace vellum::schema
