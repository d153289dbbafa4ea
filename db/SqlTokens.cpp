/*
 * Tokenizes SQL by scanning one character at a time and choosing the token kind from the first one
 * or two characters. Each token's text is the exact slice it covers, so joinSql gives the input
 * back. An unclosed quote or block comment runs to the end of the text instead of failing.
 */
#include "SqlTokens.h"

namespace vellum::db {

namespace {

bool isWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isWordChar(QChar c) {
    // $ and # may occur inside a word but not start one, so "v$session" is a single word.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

qsizetype endOfQuoted(const QString& sql, qsizetype start, QChar quote) {
    qsizetype i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            // A doubled quote is an escaped quote inside the literal, so 'it''s' is one token of 7
            // characters.
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

qsizetype endOfNumber(const QString& sql, qsizetype i) {
    // Digits and dots are taken without a check, so "1.2.3" is a single number token.
    while (i < sql.size() && (sql[i].isDigit() || sql[i] == QLatin1Char('.')))
        ++i;
    return i;
}

const QLatin1String TwoCharSymbols[] = {QLatin1String("||"), QLatin1String("<>"), QLatin1String("!="),
                                        QLatin1String("<="), QLatin1String(">="), QLatin1String(":=")};

} // namespace

std::vector<SqlToken> tokenizeSql(const QString& sql) {
    using K = SqlToken::Kind;
    std::vector<SqlToken> out;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        qsizetype end = i + 1;
        K kind = K::Symbol;
        if (c.isSpace()) {
            while (end < sql.size() && sql[end].isSpace())
                ++end;
            kind = K::Space;
        } else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
            // A line comment stops before its newline, which starts the next space token.
            end = sql.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? sql.size() : end;
            kind = K::Comment;
        } else if (c == QLatin1Char('/') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('*')) {
            end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? sql.size() : end + 2;
            kind = K::Comment;
        } else if (c == QLatin1Char('\'')) {
            end = endOfQuoted(sql, i, c);
            kind = K::String;
        } else if (c == QLatin1Char('"')) {
            end = endOfQuoted(sql, i, c);
            kind = K::QuotedName;
        } else if (isWordStart(c)) {
            while (end < sql.size() && isWordChar(sql[end]))
                ++end;
            kind = K::Word;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < sql.size() && sql[i + 1].isDigit())) {
            end = endOfNumber(sql, i);
            kind = K::Number;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && isWordStart(sql[i + 1])) {
            while (end < sql.size() && isWordChar(sql[end]))
                ++end;
            kind = K::Bind;
        } else {
            // A symbol is one character unless a two-character symbol matches here, so "||" is one
            // token while a lone "|" stays a symbol.
            for (const QLatin1String symbol : TwoCharSymbols) {
                if (QStringView(sql).mid(i, 2) == symbol)
                    end = i + 2;
            }
        }
        out.push_back({kind, sql.mid(i, end - i)});
        i = end;
    }
    return out;
}

QString joinSql(const std::vector<SqlToken>& tokens) {
    QString out;
    for (const SqlToken& t : tokens)
        out += t.text;
    return out;
}

QString literalValue(const QString& quotedLiteral) {
    QString inner = quotedLiteral.mid(1, quotedLiteral.size() - 2);
    return inner.replace(QLatin1String("''"), QLatin1String("'"));
}

} // namespace vellum::db
