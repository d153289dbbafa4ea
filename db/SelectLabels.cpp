/*
 * Reads a query's select list from its tokens to label expression columns and to find each item's
 * outermost operation. selectItems finds the leading SELECT and splits the list at top-level
 * commas until a clause word. expressionLabels and outermostOperations then sort each item into a
 * column reference, an aliased item or an expression, and both return empty on a "*" or an empty
 * item. labelExpressions renames fields only when there are as many labels as result columns.
 */
#include "SelectLabels.h"

#include "SqlTokens.h"

#include <algorithm>

namespace vellum::db {

namespace {

using K = SqlToken::Kind;
using Tokens = std::vector<SqlToken>;

bool isFiller(const SqlToken& t) {
    return t.is(K::Space) || t.is(K::Comment);
}

bool isName(const SqlToken& t) {
    return t.is(K::Word) || t.is(K::QuotedName);
}

// The words that end a select list where no FROM follows.
bool endsSelectList(const SqlToken& t) {
    for (const char* word : {"from", "union", "intersect", "minus", "except", "where", "group", "order"}) {
        if (t.isWord(QLatin1String(word)))
            return true;
    }
    return false;
}

Tokens significant(const Tokens& item) {
    Tokens out;
    for (const SqlToken& t : item) {
        if (!isFiller(t))
            out.push_back(t);
    }
    return out;
}

// "name" or "qualifier.name", as many qualifiers as given.
bool isColumnReference(const Tokens& parts) {
    // Names must sit at even positions and dots at odd ones, and the count must be odd so that the
    // reference ends in a name: "a.b" passes with 3 parts, "a." fails with 2.
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool wanted = i % 2 == 0 ? isName(parts[i]) : parts[i].isSymbol(QLatin1String("."));
        if (!wanted)
            return false;
    }
    return parts.size() % 2 == 1;
}

bool isStar(const Tokens& parts) {
    // Matches a bare "*" or a qualified "t.*"; "count(*)" ends in ")" and is not a star.
    return !parts.empty() && parts.back().isSymbol(QLatin1String("*")) &&
           (parts.size() == 1 || parts[parts.size() - 2].isSymbol(QLatin1String(".")));
}

// "expr AS name" or "expr name"; an expression ending in CASE's END has no alias.
bool hasAlias(const Tokens& parts) {
    // A trailing END closes a CASE, so "case ... end" is not taken as aliased; an alias must
    // follow AS, a name, a literal, a number or ")", as in "count(*) n".
    if (parts.size() < 2 || !isName(parts.back()) || parts.back().isWord(QLatin1String("end")))
        return false;
    const SqlToken& before = parts[parts.size() - 2];
    return before.isWord(QLatin1String("as")) || isName(before) || before.is(K::String) ||
           before.is(K::Number) || before.isSymbol(QLatin1String(")"));
}

// The select list's items, split at the commas outside parentheses.
std::optional<std::vector<Tokens>> selectItems(const Tokens& tokens) {
    size_t i = 0;
    while (i < tokens.size() && isFiller(tokens[i]))
        ++i;
    if (i == tokens.size() || !tokens[i].isWord(QLatin1String("select")))
        return std::nullopt;
    std::vector<Tokens> items(1);
    int depth = 0;
    for (++i; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        // Clause words end the list only at depth 0, so a FROM inside parentheses, as in a
        // subquery, stays in its item.
        if (depth == 0 && endsSelectList(t))
            break;
        if (t.isSymbol(QLatin1String("(")))
            ++depth;
        else if (t.isSymbol(QLatin1String(")")))
            --depth;
        if (depth == 0 && t.isSymbol(QLatin1String(",")))
            items.emplace_back();
        else
            items.back().push_back(t);
    }
    // Removes a leading DISTINCT, ALL or UNIQUE, together with the filler before it, so that it is
    // not read as part of the first expression.
    const Tokens first = significant(items.front());
    if (!first.empty() &&
        (first.front().isWord(QLatin1String("distinct")) || first.front().isWord(QLatin1String("all")) ||
         first.front().isWord(QLatin1String("unique")))) {
        auto& item = items.front();
        item.erase(item.begin(), std::find_if(item.begin(), item.end(), [](const SqlToken& t) {
                                     return !isFiller(t);
                                 }) + 1);
    }
    return items;
}

// The expression of an item, without its alias.
Tokens withoutAlias(Tokens parts) {
    if (!hasAlias(parts))
        return parts;
    parts.pop_back();
    if (parts.back().isWord(QLatin1String("as")))
        parts.pop_back();
    return parts;
}

// The index of the ")" that closes the "(" at `open`, or parts.size() when none does.
size_t closingParenthesis(const Tokens& parts, size_t open) {
    int depth = 0;
    for (size_t i = open; i < parts.size(); ++i) {
        if (parts[i].isSymbol(QLatin1String("(")))
            ++depth;
        else if (parts[i].isSymbol(QLatin1String(")")) && --depth == 0)
            return i;
    }
    return parts.size();
}

bool isArithmetic(const SqlToken& t) {
    for (const char* symbol : {"+", "-", "*", "/", "%"}) {
        if (t.isSymbol(QLatin1String(symbol)))
            return true;
    }
    return false;
}

// The first arithmetic operator outside parentheses and CASE ... END, or an empty text.
QString topLevelOperator(const Tokens& parts) {
    int depth = 0;
    for (const SqlToken& t : parts) {
        // CASE and END count as brackets, so an operator inside "case when a + 1 ..." is skipped.
        if (t.isSymbol(QLatin1String("(")) || t.isWord(QLatin1String("case")))
            ++depth;
        else if (t.isSymbol(QLatin1String(")")) || t.isWord(QLatin1String("end")))
            --depth;
        else if (depth == 0 && isArithmetic(t))
            return t.text;
    }
    return {};
}

// Whether the "(" at `open` is closed by the expression's last token.
bool closesAtEnd(const Tokens& expression, size_t open) {
    return open + 1 < expression.size() && expression[open].isSymbol(QLatin1String("(")) &&
           closingParenthesis(expression, open) == expression.size() - 1;
}

QString outermostOperation(const Tokens& expression) {
    // A whole expression in parentheses is unwrapped and examined again, except a scalar subquery;
    // "(a + b)" becomes "a + b" and gives "+".
    if (closesAtEnd(expression, 0) && !expression[1].isWord(QLatin1String("select")))
        return outermostOperation(Tokens(expression.begin() + 1, expression.end() - 1));
    // A word whose bracketed group ends the expression is a call: "LENGTH(m_title)" gives
    // "length", while "nvl(price, 0) + 1" runs past the group and falls to the operator search.
    if (!expression.empty() && expression[0].is(K::Word) && closesAtEnd(expression, 1))
        return expression[0].text.toLower();
    return topLevelOperator(expression);
}

} // namespace

std::vector<std::optional<QString>> expressionLabels(const QString& sql) {
    const auto items = selectItems(tokenizeSql(sql));
    if (!items)
        return {};
    std::vector<std::optional<QString>> labels;
    for (const Tokens& item : *items) {
        const Tokens parts = significant(item);
        if (parts.empty() || isStar(parts))
            return {};
        if (isColumnReference(parts) || hasAlias(parts))
            labels.emplace_back();
        else
            labels.emplace_back(joinSql(item).trimmed().toUpper());
    }
    return labels;
}

std::vector<QString> outermostOperations(const QString& sql) {
    const auto items = selectItems(tokenizeSql(sql));
    if (!items)
        return {};
    std::vector<QString> operations;
    for (const Tokens& item : *items) {
        const Tokens parts = significant(item);
        if (parts.empty() || isStar(parts))
            return {};
        // The alias is removed before the analysis, so "LENGTH(m_title) len" gives "length" and
        // not a name.
        operations.push_back(isColumnReference(parts) ? QString() : outermostOperation(withoutAlias(parts)));
    }
    return operations;
}

void labelExpressions(ResultSet& rows, const QString& sql) {
    const auto labels = expressionLabels(sql);
    // A different count means the list was not read in step with the columns, so no name is
    // changed.
    if (labels.size() != rows.fields.size())
        return;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (labels[i])
            rows.fields[i].name = *labels[i];
    }
}

} // namespace vellum::db
