#include "KeyNormaliser.h"

namespace {

constexpr char16_t FullWidthFirst = 0xFF01;
constexpr char16_t FullWidthLast = 0xFF5E;
constexpr char16_t FullWidthOffset = 0xFF01 - 0x21;
constexpr char16_t IdeographicSpace = 0x3000;
constexpr char16_t RightSingleQuote = 0x2019;

QChar halfWidth(QChar c) {
    const char16_t u = c.unicode();
    if (u >= FullWidthFirst && u <= FullWidthLast)
        return QChar(static_cast<char16_t>(u - FullWidthOffset));
    if (u == IdeographicSpace)
        return QLatin1Char(' ');
    return c;
}

bool isDigitAt(QStringView text, qsizetype at) {
    return at >= 0 && at < text.size() && halfWidth(text[at]).isDigit();
}

enum class Keep { Char, Drop, Blank };

Keep classify(QStringView text, qsizetype at, QChar c) {
    if (c.isLetterOrNumber() || c.isMark() || c.isSurrogate())
        return Keep::Char;
    if (c == QLatin1Char('\'') || c == QChar(RightSingleQuote))
        return Keep::Drop;
    if ((c == QLatin1Char('-') || c == QLatin1Char('.')) && isDigitAt(text, at - 1) &&
        isDigitAt(text, at + 1))
        return c == QLatin1Char('-') ? Keep::Drop : Keep::Char;
    return Keep::Blank;
}

} // namespace

QString NormaliseIndexKey(QStringView content) {
    QString key;
    key.reserve(content.size());
    bool pendingBlank = false;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = halfWidth(content[i]);
        switch (classify(content, i, c)) {
        case Keep::Drop:
            break;
        case Keep::Blank:
            pendingBlank = !key.isEmpty();
            break;
        case Keep::Char:
            if (pendingBlank)
                key += QLatin1Char(' ');
            pendingBlank = false;
            key += c.unicode() < 0x80 ? QChar(QChar::toLower(c.unicode())) : c.toCaseFolded();
            break;
        }
    }
    return CutText(key, MaxIndexKeyLength).trimmed();
}

QString RemoveStopwords(const QString& key, const QSet<QString>& stopwords) {
    if (stopwords.isEmpty())
        return key;
    QString kept;
    for (const QStringView word : QStringView(key).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (stopwords.contains(word.toString()))
            continue;
        if (!kept.isEmpty())
            kept += QLatin1Char(' ');
        kept += word;
    }
    return kept.isEmpty() ? key : kept;
}

QString CutText(QStringView text, qsizetype maxLength) {
    if (text.size() <= maxLength)
        return text.toString();
    qsizetype end = maxLength;
    if (text[end - 1].isHighSurrogate())
        --end;
    return text.first(end).toString();
}
