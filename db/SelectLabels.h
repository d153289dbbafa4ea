#pragma once

#include "ResultSet.h"

#include <QString>
#include <optional>
#include <vector>

namespace vellum::db {

// The labels of a query's columns that the engines would each name their own way: an expression
// without an alias is labelled by its text as written, in upper case ("COUNT(*)", "'X'||M_TITLE").
// Plain columns and aliased items have no entry here: the engines agree on those. Empty when the
// select list cannot be matched to the columns (a "*" in it, or no select list at the start).
std::vector<std::optional<QString>> expressionLabels(const QString& sql);

// Gives the result's expression columns their labels from the query's text.
void labelExpressions(ResultSet& rows, const QString& sql);

} // namespace vellum::db
