/*
 * Escapes control characters and backslashes in text before it is shown.
 */
#include "ControlEscape.h"

namespace {
constexpr char16_t Backslash = u'\\';
constexpr int HexDigits = 2;
constexpr int Hex = 16;
} // namespace

QString EscapedControls(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Width 2, base 16, zero-padded: U+001B gives "\x1b"; controls run no higher than U+009F,
        // so two digits suffice.
        if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(c.unicode(), HexDigits, Hex, QLatin1Char('0'));
        else if (c == Backslash)
            out += QStringLiteral("\\\\");
        else
            out += c;
    }
    return out;
}
