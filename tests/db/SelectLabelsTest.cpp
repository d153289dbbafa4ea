/*
 * Checks that outermostOperations names, for each select-list item, the function or operator that
 * produces its value, or gives an empty string when there is none.
 */
#include "SelectLabels.h"

#include <gtest/gtest.h>

using vellum::db::outermostOperations;

namespace {

TEST(OutermostOperations, NameTheCallOrOperatorThatMakesTheValue) {
    // An empty entry is expected for a plain column, a literal, a || concatenation, a CASE or a
    // subquery, while wrapping parentheses are looked through. A t.* item makes the whole list
    // empty.
    const struct {
        const char* sql;
        std::vector<QString> operations;
    } cases[] = {
        {"SELECT LENGTH(m_title), count(*) n, sum(a) AS total FROM t",
         {QStringLiteral("length"), QStringLiteral("count"), QStringLiteral("sum")}},
        {"SELECT nvl(price, 0) + 1, -x, (a - b) * c, length(a) || 'x' FROM t",
         {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QString()}},
        {"SELECT DISTINCT m.a, 'x', upper(a), length(a) - length(b) FROM t m",
         {QString(), QString(), QStringLiteral("upper"), QStringLiteral("-")}},
        {"SELECT CASE WHEN a - 1 > 0 THEN b END, CASE WHEN a THEN 1 END + 1, length(a) + length(b) FROM t",
         {QString(), QStringLiteral("+"), QStringLiteral("+")}},
        {"SELECT (a - b), ((count(*))), (SELECT count(*) FROM t) FROM t",
         {QStringLiteral("-"), QStringLiteral("count"), QString()}},
        {"SELECT t.*, length(a) FROM t", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(outermostOperations(QString::fromLatin1(c.sql)), c.operations);
    }
}

} // namespace
