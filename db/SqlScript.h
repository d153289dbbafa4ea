#pragma once

#include <QString>
#include <QStringList>

namespace vellum::db {

// Splits a script at a ";" that ends a line (outside quotes and $$ bodies) or at a line holding
// only "--;". Chunks holding nothing but comments are dropped.
QStringList splitSqlScript(const QString& script);

} // namespace vellum::db
