#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace vellum::db {

struct ProcArgument {
    QVariant value;     // text, or null; number literals arrive as their text
    QString outputBind; // ":NAME" binds are output parameters; the name without the colon, upper case
};

struct ProcCall {
    QString name; // lower case, possibly dotted (package.procedure)
    std::vector<ProcArgument> arguments;
};

// "Begin name(args); other(args); end;" with literal arguments only: 'text' (quotes doubled),
// NULL, numbers, unistr('\XXXX...') and :BIND. Anything else is not a block we run.
bool isAnonymousBlock(const QString& sql);
std::optional<std::vector<ProcCall>> parseAnonymousBlock(const QString& sql, QString* why = nullptr);

QString decodeUnistr(const QString& text);

} // namespace vellum::db
