/*
 * Recognises an anonymous block of procedure calls and turns it into ProcCall records. BlockParser
 * tokenizes the statement once and then walks the tokens with a cursor. parse reads BEGIN, then
 * calls up to END, then an optional ";". Each call is a dotted name, optional arguments in
 * parentheses and a ";". Each argument is a text literal, NULL, a bind, unistr(...) or a signed
 * number. The first failure reason is kept in why. decodeUnistr and the hex helpers turn \XXXX
 * escapes into UTF-16 units.
 */
#include "AnonymousBlock.h"

#include "SqlTokens.h"

namespace vellum::db {

namespace {

using K = SqlToken::Kind;

class BlockParser {
public:
    // Spaces and comments are dropped here, so every later peek sees only meaningful tokens.
    explicit BlockParser(const QString& sql) {
        for (SqlToken& t : tokenizeSql(sql)) {
            if (!t.is(K::Space) && !t.is(K::Comment))
                m_tokens.push_back(std::move(t));
        }
    }

    std::optional<std::vector<ProcCall>> parse() {
        if (!takeWord(QLatin1String("begin")))
            return fail(QStringLiteral("a block starts with BEGIN"));
        std::vector<ProcCall> calls;
        // Without an END the loop still stops: once the tokens run out, parseName fails with "a
        // procedure name is expected".
        while (!peekWord(QLatin1String("end"))) {
            auto call = parseCall();
            if (!call)
                return std::nullopt;
            calls.push_back(std::move(*call));
        }
        // END is known to be present at this point, and the closing ";" is optional; any token
        // left after them fails the position test.
        takeWord(QLatin1String("end"));
        takeSymbol(QLatin1String(";"));
        if (m_pos != m_tokens.size())
            return fail(QStringLiteral("text after END"));
        if (calls.empty())
            return fail(QStringLiteral("an empty block"));
        return calls;
    }

    QString why;

private:
    const SqlToken* peek() const { return m_pos < m_tokens.size() ? &m_tokens[m_pos] : nullptr; }
    bool peekWord(QLatin1String w) const { return peek() != nullptr && peek()->isWord(w); }
    bool peekSymbol(QLatin1String s) const { return peek() != nullptr && peek()->isSymbol(s); }
    bool takeWord(QLatin1String w) {
        if (!peekWord(w))
            return false;
        ++m_pos;
        return true;
    }
    bool takeSymbol(QLatin1String s) {
        if (!peekSymbol(s))
            return false;
        ++m_pos;
        return true;
    }
    // Only the first reason is kept. Returning nullopt_t lets any step that returns an optional
    // write return fail(...).
    std::nullopt_t fail(const QString& reason) {
        if (why.isEmpty())
            why = reason;
        return std::nullopt;
    }

    std::optional<QString> parseName() {
        if (peek() == nullptr || !peek()->is(K::Word))
            return fail(QStringLiteral("a procedure name is expected"));
        QString name = m_tokens[m_pos++].text;
        while (takeSymbol(QLatin1String("."))) {
            if (peek() == nullptr || !peek()->is(K::Word))
                return fail(QStringLiteral("a name is expected after '.'"));
            name += QLatin1Char('.') + m_tokens[m_pos++].text;
        }
        // Names are lower-cased, so "Pkg.Proc" and "PKG.PROC" both give "pkg.proc".
        return name.toLower();
    }

    std::optional<ProcCall> parseCall() {
        auto name = parseName();
        if (!name)
            return std::nullopt;
        ProcCall call{*name, {}};
        // Parentheses are optional, and "()" gives the same empty argument list as a bare name.
        if (takeSymbol(QLatin1String("("))) {
            if (!takeSymbol(QLatin1String(")"))) {
                do {
                    auto argument = parseArgument();
                    if (!argument)
                        return std::nullopt;
                    call.arguments.push_back(std::move(*argument));
                } while (takeSymbol(QLatin1String(",")));
                if (!takeSymbol(QLatin1String(")")))
                    return fail(QStringLiteral("')' expected after the arguments of %1").arg(call.name));
            }
        }
        if (!takeSymbol(QLatin1String(";")))
            return fail(QStringLiteral("';' expected after the call of %1").arg(call.name));
        return call;
    }

    std::optional<ProcArgument> parseArgument() {
        const SqlToken* t = peek();
        if (t == nullptr)
            return fail(QStringLiteral("an argument is expected"));
        if (t->is(K::String)) {
            ++m_pos;
            // An empty literal '' yields a null QVariant, as Oracle reads '' as null.
            const QString value = literalValue(t->text);
            return ProcArgument{value.isEmpty() ? QVariant() : QVariant(value), {}};
        }
        if (t->isWord(QLatin1String("null"))) {
            ++m_pos;
            return ProcArgument{};
        }
        if (t->is(K::Bind)) {
            ++m_pos;
            // A bind ":out" gives outputBind "OUT": the colon is cut off and the rest is
            // upper-cased.
            return ProcArgument{{}, t->text.mid(1).toUpper()};
        }
        if (t->isWord(QLatin1String("unistr")))
            return parseUnistr();
        // Anything not matched above must be a number; parseNumber rejects every other token as a
        // non-literal argument.
        return parseNumber();
    }

    std::optional<ProcArgument> parseUnistr() {
        ++m_pos;
        if (!takeSymbol(QLatin1String("(")) || peek() == nullptr || !peek()->is(K::String))
            return fail(QStringLiteral("unistr takes one text literal"));
        const QString value = decodeUnistr(literalValue(m_tokens[m_pos++].text));
        if (!takeSymbol(QLatin1String(")")))
            return fail(QStringLiteral("')' expected after unistr"));
        return ProcArgument{value.isEmpty() ? QVariant() : QVariant(value), {}};
    }

    std::optional<ProcArgument> parseNumber() {
        QString sign;
        if (peekSymbol(QLatin1String("-")) || peekSymbol(QLatin1String("+")))
            sign = m_tokens[m_pos++].text;
        if (peek() == nullptr || !peek()->is(K::Number))
            return fail(QStringLiteral("only literal arguments are accepted"));
        const QString digits = m_tokens[m_pos++].text;
        // A "+" sign is dropped and a "-" sign kept, so "-12" gives the text "-12" and "+12" gives
        // "12". The value stays text.
        return ProcArgument{QVariant((sign == QLatin1String("-") ? sign : QString()) + digits), {}};
    }

    std::vector<SqlToken> m_tokens;
    size_t m_pos = 0;
};

int hexValue(QChar c) {
    if (c.isDigit())
        return c.unicode() - '0';
    const char16_t lower = c.toLower().unicode();
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Reads exactly four hex digits starting at at; for example "00E9" gives 0xE9. Fewer than four
// characters left, or any non-hex digit, gives no value.
std::optional<char16_t> hexUnit(const QString& text, qsizetype at) {
    if (at + 4 > text.size())
        return std::nullopt;
    int unit = 0;
    for (qsizetype i = at; i < at + 4; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0)
            return std::nullopt;
        unit = unit * 16 + digit;
    }
    return static_cast<char16_t>(unit);
}

} // namespace

bool isAnonymousBlock(const QString& sql) {
    const QString trimmed = sql.trimmed();
    // A non-alphanumeric character must follow "begin", so "beginning" is not taken for a block,
    // while "BEGIN" and "begin\n" are.
    return trimmed.startsWith(QLatin1String("begin"), Qt::CaseInsensitive) &&
           (trimmed.size() == 5 || !trimmed[5].isLetterOrNumber());
}

std::optional<std::vector<ProcCall>> parseAnonymousBlock(const QString& sql, QString* why) {
    BlockParser parser(sql);
    auto calls = parser.parse();
    if (!calls && why != nullptr)
        *why = parser.why;
    return calls;
}

QString decodeUnistr(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\')) {
            out += text[i];
            continue;
        }
        // A doubled backslash stands for one backslash, and "\XXXX" for one UTF-16 unit, so a
        // character outside the BMP needs two escapes. A backslash followed by anything else is
        // kept as it is.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            ++i;
        } else if (const auto unit = hexUnit(text, i + 1)) {
            out += QChar(*unit);
            i += 4;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace vellum::db
