/*
 * Runs a script by splitting it into statements and executing them in order; an exception from
 * execute leaves the later statements unrun.
 */
#include "Engine.h"

#include "SqlScript.h"

namespace vellum::db {

void Engine::executeScript(const QString& script) {
    for (const QString& statement : splitSqlScript(script))
        execute(statement);
}

} // namespace vellum::db
