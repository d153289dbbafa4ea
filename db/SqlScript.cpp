/*
 * Splits a SQL script into statements line by line. Each line is added to the current chunk, and
 * QuoteState carries quote and $$ state from one line to the next. A chunk is flushed when a line
 * outside any literal ends in ";" or is exactly "--;". flush removes trailing semicolons and drops
 * chunks holding only comment lines.
 */
#include "SqlScript.h"

#include <QRegularExpression>

namespace vellum::db {

namespace {
bool holdsStatement(const QString& chunk) {
    // Only whole-line "--" comments are removed for this test; a chunk with any other text counts
    // as a statement.
    static const QRegularExpression commentLine(QStringLiteral("^\\s*--.*$"),
                                                QRegularExpression::MultilineOption);
    QString stripped = chunk;
    stripped.remove(commentLine);
    return !stripped.trimmed().isEmpty();
}

void flush(QString& current, QStringList& out) {
    QString statement = current.trimmed();
    while (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    if (holdsStatement(statement))
        out << statement;
    current.clear();
}

// Tracks whether a line leaves us inside a quoted literal or a $$ body.
struct QuoteState {
    bool inQuote = false;
    bool inDollar = false;

    void scan(const QString& line) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (inDollar) {
                if (c == QLatin1Char('$') && i + 1 < line.size() && line[i + 1] == QLatin1Char('$')) {
                    inDollar = false;
                    ++i;
                }
            } else if (inQuote) {
                if (c == QLatin1Char('\''))
                    inQuote = false;
            } else if (c == QLatin1Char('\'')) {
                inQuote = true;
            } else if (c == QLatin1Char('$') && i + 1 < line.size() && line[i + 1] == QLatin1Char('$')) {
                inDollar = true;
                ++i;
            } else if (c == QLatin1Char('-') && i + 1 < line.size() && line[i + 1] == QLatin1Char('-')) {
                // A "--" outside quotes starts a comment, so the rest of the line can neither open
                // nor close a literal.
                return;
            }
        }
    }
};
} // namespace

QStringList splitSqlScript(const QString& script) {
    QStringList out;
    QString current;
    QuoteState state;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // "--;" ends a statement whose last line does not end in ";"; inside a literal or a $$
        // body it is kept as text.
        if (!state.inQuote && !state.inDollar && line.trimmed() == QLatin1String("--;")) {
            flush(current, out);
            continue;
        }
        current += line;
        current += QLatin1Char('\n');
        state.scan(line);
        // A ";" at the end of a line inside a $$ body or a quoted literal does not split, so a
        // function body's inner statements stay together.
        if (!state.inQuote && !state.inDollar && line.trimmed().endsWith(QLatin1Char(';')))
            flush(current, out);
    }
    flush(current, out);
    return out;
}

} // namespace vellum::db
