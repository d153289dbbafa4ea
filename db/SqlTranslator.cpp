/*
 * Translates Oracle-dialect SQL for PostgreSQL or SQLite and caches the result for each input
 * text. Two whole-statement patterns are tried first. Any other statement is tokenized and single
 * tokens are replaced: the empty literal, SYSDATE, MINUS and names holding $ or #. ROWNUM
 * conditions then become LIMIT clauses and "||" chains become concat calls. The helpers skip space
 * and comment tokens and match brackets, so that the rewrites can find operands by index without a
 * parser.
 */
#include "SqlTranslator.h"

#include "SqlTokens.h"

#include <QRegularExpression>
#include <optional>

namespace vellum::db {

namespace {

using K = SqlToken::Kind;
using Tokens = std::vector<SqlToken>;

constexpr qsizetype TranslationCacheSize = 512;

qsizetype nextSignificant(const Tokens& t, qsizetype i) {
    ++i;
    while (i < static_cast<qsizetype>(t.size()) &&
           (t[static_cast<size_t>(i)].is(K::Space) || t[static_cast<size_t>(i)].is(K::Comment)))
        ++i;
    return i;
}

qsizetype previousSignificant(const Tokens& t, qsizetype i) {
    --i;
    while (i >= 0 && (t[static_cast<size_t>(i)].is(K::Space) || t[static_cast<size_t>(i)].is(K::Comment)))
        --i;
    return i;
}

const SqlToken* tokenAt(const Tokens& t, qsizetype i) {
    return i >= 0 && i < static_cast<qsizetype>(t.size()) ? &t[static_cast<size_t>(i)] : nullptr;
}

bool isOpen(const SqlToken* t) {
    return t != nullptr && t->isSymbol(QLatin1String("("));
}
bool isClose(const SqlToken* t) {
    return t != nullptr && t->isSymbol(QLatin1String(")"));
}

// Index of the bracket matching the one at i, searching in direction step (+1 or -1).
qsizetype matchingBracket(const Tokens& t, qsizetype i, int step) {
    int depth = 0;
    // depth moves by step at an opening bracket and against it at a closing one, so walking back
    // from ")" it reaches 0 at the matching "("; with no match the first or last index is
    // returned.
    for (qsizetype j = i; j >= 0 && j < static_cast<qsizetype>(t.size()); j += step) {
        if (isOpen(&t[static_cast<size_t>(j)]))
            depth += step;
        else if (isClose(&t[static_cast<size_t>(j)]))
            depth -= step;
        if (depth == 0)
            return j;
    }
    return step > 0 ? static_cast<qsizetype>(t.size()) - 1 : 0;
}

// The operand that ends at token i: a literal, a name (possibly dotted), a call or a bracketed group.
qsizetype operandStart(const Tokens& t, qsizetype i) {
    // A call is found from its closing bracket: the matching "(" and the function name before it,
    // so "upper(a)" starts at "upper". The recursion also takes in a qualifier, so "pkg.f(x)"
    // starts at "pkg".
    if (isClose(tokenAt(t, i))) {
        const qsizetype open = matchingBracket(t, i, -1);
        const qsizetype before = previousSignificant(t, open);
        const SqlToken* name = tokenAt(t, before);
        if (name != nullptr && name->is(K::Word))
            return operandStart(t, before);
        return open;
    }
    qsizetype start = i;
    while (true) {
        const qsizetype dot = previousSignificant(t, start);
        const SqlToken* d = tokenAt(t, dot);
        if (d == nullptr || !d->isSymbol(QLatin1String(".")))
            return start;
        start = previousSignificant(t, dot);
    }
}

qsizetype operandEnd(const Tokens& t, qsizetype i) {
    const SqlToken* first = tokenAt(t, i);
    if (isOpen(first))
        return matchingBracket(t, i, 1);
    qsizetype end = i;
    while (true) {
        const qsizetype next = nextSignificant(t, end);
        const SqlToken* n = tokenAt(t, next);
        if (n == nullptr)
            return end;
        // A word followed by "(" is a call and ends at its closing bracket.
        if (isOpen(n) && t[static_cast<size_t>(end)].is(K::Word))
            return matchingBracket(t, next, 1);
        if (!n->isSymbol(QLatin1String(".")))
            return end;
        end = nextSignificant(t, next);
    }
}

QString textOf(const Tokens& t, qsizetype from, qsizetype to) {
    QString out;
    for (qsizetype i = from; i <= to; ++i)
        out += t[static_cast<size_t>(i)].text;
    return out;
}

// a || b || c  →  concat(a, b, c), innermost groups first so that nested chains are handled too.
// A "||" with no operand on one side is left as written, for the database to report.
Tokens rewriteConcatenation(Tokens t) {
    for (qsizetype i = 0; i < static_cast<qsizetype>(t.size()); ++i) {
        if (!t[static_cast<size_t>(i)].isSymbol(QLatin1String("||")))
            continue;
        const auto size = static_cast<qsizetype>(t.size());
        const qsizetype left = previousSignificant(t, i);
        // With no operand before "||", the token list is returned as it stands at that point.
        const qsizetype start = left < 0 ? left : operandStart(t, left);
        if (start < 0)
            return t;
        QStringList operands{textOf(t, start, left)};
        qsizetype bar = i;
        qsizetype end = bar;
        while (true) {
            const qsizetype operand = nextSignificant(t, bar);
            end = operand < size ? operandEnd(t, operand) : size;
            // Only a missing operand after "||" reaches the end of the list, and the tokens are
            // then returned unchanged from here on.
            if (end >= size)
                return t;
            operands << textOf(t, operand, end);
            const qsizetype next = nextSignificant(t, end);
            const SqlToken* n = tokenAt(t, next);
            if (n == nullptr || !n->isSymbol(QLatin1String("||")))
                break;
            bar = next;
        }
        // Each operand is tokenized and rewritten again on its own, so "a || f(b || c)" becomes
        // "concat(a, f(concat(b, c)))".
        for (QString& operand : operands)
            operand = joinSql(rewriteConcatenation(tokenizeSql(operand)));
        // The call is one Word token holding its whole text. i is set to its index, so the scan
        // goes on after it.
        const SqlToken call{K::Word, QStringLiteral("concat(") + operands.join(QLatin1String(", ")) +
                                         QLatin1Char(')')};
        t.erase(t.begin() + start, t.begin() + end + 1);
        t.insert(t.begin() + start, call);
        i = start;
    }
    return t;
}

struct RownumLimit {
    qsizetype eraseFrom;
    qsizetype eraseTo;
    qsizetype insertAt; // end of the query level that holds the condition
    qlonglong limit;
    bool keepWhere;
};

// Only conditions that cap the row count give a limit: "= 1" gives 1, "<= n" gives n, "< n" gives
// n − 1. The value must be a number literal; other operators, and "=" with any number but 1, are
// left alone.
std::optional<qlonglong> limitOf(const SqlToken* op, const SqlToken* value) {
    if (op == nullptr || value == nullptr || !value->is(K::Number))
        return std::nullopt;
    const qlonglong n = value->text.toLongLong();
    if (op->text == QLatin1String("=") && n == 1)
        return 1;
    if (op->text == QLatin1String("<="))
        return n;
    if (op->text == QLatin1String("<"))
        return n - 1;
    return std::nullopt;
}

qsizetype endOfLevel(const Tokens& t, qsizetype from) {
    int depth = 0;
    for (qsizetype j = from; j < static_cast<qsizetype>(t.size()); ++j) {
        if (isOpen(&t[static_cast<size_t>(j)]))
            ++depth;
        // The first ")" not opened after `from` closes the enclosing subquery, so the LIMIT goes
        // at the end of that level; at top level the token count is returned.
        if (isClose(&t[static_cast<size_t>(j)]) && depth-- == 0)
            return j;
    }
    return static_cast<qsizetype>(t.size());
}

std::optional<RownumLimit> findRownum(const Tokens& t) {
    for (qsizetype i = 0; i < static_cast<qsizetype>(t.size()); ++i) {
        if (!t[static_cast<size_t>(i)].isWord(QLatin1String("rownum")))
            continue;
        const qsizetype op = nextSignificant(t, i);
        const qsizetype value = nextSignificant(t, op);
        const auto limit = limitOf(tokenAt(t, op), tokenAt(t, value));
        if (!limit)
            continue;
        RownumLimit r{i, value, endOfLevel(t, value + 1), *limit, true};
        const qsizetype before = previousSignificant(t, i);
        const qsizetype after = nextSignificant(t, value);
        const SqlToken* prev = tokenAt(t, before);
        const SqlToken* next = tokenAt(t, after);
        // The condition is removed with one AND next to it, the following one first, so "where
        // rownum <= 5 and x = 1" keeps "where x = 1"; when it is the only condition, its WHERE
        // goes too.
        if (next != nullptr && next->isWord(QLatin1String("and"))) {
            r.eraseTo = after;
        } else if (prev != nullptr && prev->isWord(QLatin1String("and"))) {
            r.eraseFrom = before;
        } else if (prev != nullptr && prev->isWord(QLatin1String("where"))) {
            r.eraseFrom = before;
            r.keepWhere = false;
        }
        return r;
    }
    return std::nullopt;
}

Tokens rewriteRownum(Tokens t) {
    while (const auto r = findRownum(t)) {
        const SqlToken limit{K::Word, QStringLiteral(" LIMIT %1").arg(r->limit)};
        qsizetype insertAt = r->insertAt;
        // LIMIT goes before trailing spaces and semicolons, so "... order by a;" ends "... order
        // by a LIMIT 1;". It is inserted before the erase because insertAt lies after the erased
        // range, whose indexes therefore stay valid; the removed condition is replaced by one
        // space.
        while (insertAt > 0 && (t[static_cast<size_t>(insertAt - 1)].is(K::Space) ||
                                t[static_cast<size_t>(insertAt - 1)].isSymbol(QLatin1String(";"))))
            --insertAt;
        t.insert(t.begin() + insertAt, limit);
        t.erase(t.begin() + r->eraseFrom, t.begin() + r->eraseTo + 1);
        t.insert(t.begin() + r->eraseFrom, SqlToken{K::Space, QStringLiteral(" ")});
    }
    return t;
}

bool needsQuoting(const SqlToken& token) {
    return token.is(K::Word) &&
           (token.text.contains(QLatin1Char('$')) || token.text.contains(QLatin1Char('#')));
}

// "ANALYZE TABLE t COMPUTE STATISTICS" → "ANALYZE t".
std::optional<QString> analyzeTable(const QString& sql) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*analyze\s+table\s+(\w+)\s+compute\s+statistics\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = pattern.match(sql);
    if (!m.hasMatch())
        return std::nullopt;
    return QStringLiteral("ANALYZE ") + m.captured(1);
}

// "alter system kill session 'sid,serial#'" ends that server session, and fails as the server would
// when no such session is left; the embedded database has no other sessions to end.
std::optional<QString> killSession(const QString& sql, Dialect dialect) {
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(^\s*alter\s+system\s+kill\s+session\s*'\s*(\d+)\s*,\s*\d+\s*'\s*(?:immediate)?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = pattern.match(sql);
    if (!m.hasMatch())
        return std::nullopt;
    if (dialect == Dialect::SQLite)
        return QStringLiteral("SELECT 0");
    // The session id from the quoted pair is passed to pg_terminate_backend, and a false result
    // raises the ORA-00030 text; the serial number is matched but not used.
    return QStringLiteral("DO $$BEGIN IF NOT pg_terminate_backend(%1) THEN "
                          "RAISE EXCEPTION 'ORA-00030: User session ID does not exist'; END IF; END$$")
        .arg(m.captured(1));
}

} // namespace

QString SqlTranslator::translate(const QString& oracleSql) {
    if (const auto it = m_cache.constFind(oracleSql); it != m_cache.cend())
        return *it;
    QString translated = translateUncached(oracleSql);
    // A full cache is emptied all at once rather than trimmed, so it never holds more than 512
    // texts.
    if (m_cache.size() >= TranslationCacheSize)
        m_cache.clear();
    m_cache.insert(oracleSql, translated);
    return translated;
}

QString SqlTranslator::translateUncached(const QString& oracleSql) const {
    // Either whole-statement pattern returns its output without the token rewrites.
    if (const auto analyze = analyzeTable(oracleSql))
        return *analyze;
    if (const auto kill = killSession(oracleSql, m_dialect))
        return *kill;
    Tokens tokens = tokenizeSql(oracleSql);
    // Single tokens are replaced before the rewrites; a name holding $ or # becomes a quoted name
    // in lower case, so V$SESSION becomes "v$session".
    for (SqlToken& token : tokens) {
        // Only the literal with nothing between its quotes becomes NULL, as Oracle treats an empty
        // string as null; "' '" stays text.
        if (token.is(K::String) && token.text == QLatin1String("''"))
            token = {K::Word, QStringLiteral("NULL")};
        else if (token.isWord(QLatin1String("sysdate")))
            token.text = m_dialect == Dialect::SQLite ? QStringLiteral("datetime('now','localtime')")
                                                      : QStringLiteral("LOCALTIMESTAMP(0)");
        else if (token.isWord(QLatin1String("minus")))
            token.text = QStringLiteral("EXCEPT");
        else if (needsQuoting(token))
            token = {K::QuotedName, QLatin1Char('"') + token.text.toLower() + QLatin1Char('"')};
    }
    // ROWNUM is rewritten first: after the concatenation rewrite each concat call is a single
    // token, and a ROWNUM inside one would no longer be found.
    tokens = rewriteRownum(std::move(tokens));
    tokens = rewriteConcatenation(std::move(tokens));
    return joinSql(tokens);
}

} // namespace vellum::db
