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

// The outermost function or arithmetic operator of each item of a query's select list, the function
// in lower case: "length" for "LENGTH(m_title) len", "+" for "nvl(price, 0) + 1". An empty text
// for a column, a literal or any other expression. Empty when the select list cannot be matched to
// the columns.
std::vector<QString> outermostOperations(const QString& sql);

// Gives the result's expression columns their labels from the query's text.
void labelExpressions(ResultSet& rows, const QString& sql);

} // namespace vellum::db
