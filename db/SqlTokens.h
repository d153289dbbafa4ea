#pragma once

#include <QString>
#include <vector>

namespace vellum::db {

struct SqlToken {
    enum class Kind { Space, Word, Number, String, QuotedName, Bind, Symbol, Comment };
    Kind kind;
    QString text;

    bool is(Kind k) const { return kind == k; }
    bool isWord(QLatin1String word) const {
        return kind == Kind::Word && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(QLatin1String symbol) const { return kind == Kind::Symbol && text == symbol; }
};

// Splits Oracle-dialect SQL into tokens; joining the texts gives the input back unchanged.
std::vector<SqlToken> tokenizeSql(const QString& sql);
QString joinSql(const std::vector<SqlToken>& tokens);

// The text of a string literal token without its quotes, doubled quotes undone.
QString literalValue(const QString& quotedLiteral);

} // namespace vellum::db
