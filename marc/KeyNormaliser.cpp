/*
 * Turns subfield text into index keys in one pass. An ASCII letter or digit or a common ideograph
 * is kept on a fast path. Any other character is mapped to half width and classified as kept,
 * dropped or a blank, and a blank is held back until a later kept character needs it. Stop-word
 * removal and length cutting then work on the finished key.
 */
#include "KeyNormaliser.h"

#include <optional>

namespace {

constexpr char16_t FullWidthFirst = 0xFF01;
constexpr char16_t FullWidthLast = 0xFF5E;
// This equals 0xFEE0: full-width U+FF29 minus it gives U+0049, the letter I.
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

// ASCII letters and digits and the common ideographs make up most keys: they are kept (ASCII letters
// lowered) without a look-up in Unicode's tables.
constexpr char16_t CommonIdeographFirst = 0x4E00;
constexpr char16_t CommonIdeographLast = 0x9FEF;

std::optional<QChar> plainKeyChar(char16_t u) {
    if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
        (u >= CommonIdeographFirst && u <= CommonIdeographLast))
        return QChar(u);
    if (u >= u'A' && u <= u'Z')
        return QChar(static_cast<char16_t>(u - u'A' + u'a'));
    return std::nullopt;
}

enum class Keep { Char, Drop, Blank };

Keep classify(QStringView text, qsizetype at, QChar c) {
    if (c.isLetterOrNumber() || c.isMark() || c.isSurrogate())
        return Keep::Char;
    if (c == QLatin1Char('\'') || c == QChar(RightSingleQuote))
        return Keep::Drop;
    // Full-width digits on either side count too, because isDigitAt maps them first: "１-２" drops
    // the hyphen.
    if ((c == QLatin1Char('-') || c == QLatin1Char('.')) && isDigitAt(text, at - 1) &&
        isDigitAt(text, at + 1))
        return c == QLatin1Char('-') ? Keep::Drop : Keep::Char;
    return Keep::Blank;
}

} // namespace

QString NormaliseIndexKey(QStringView content) {
    QString key;
    key.reserve(content.size());
    // A blank is written only before the next kept character, and only once key has text, so
    // leading blanks, trailing blanks and runs of blanks never reach the key: " a , b " gives "a
    // b".
    bool pendingBlank = false;
    const auto keep = [&](QChar c) {
        if (pendingBlank)
            key += QLatin1Char(' ');
        pendingBlank = false;
        key += c;
    };
    for (qsizetype i = 0; i < content.size(); ++i) {
        if (const auto plain = plainKeyChar(content[i].unicode())) {
            keep(*plain);
            continue;
        }
        const QChar c = halfWidth(content[i]);
        switch (classify(content, i, c)) {
        case Keep::Drop:
            break;
        case Keep::Blank:
            pendingBlank = !key.isEmpty();
            break;
        case Keep::Char:
            // Non-ASCII letters are case-folded, so capitals in other scripts match their small
            // forms.
            keep(c.unicode() < 0x80 ? QChar(QChar::toLower(c.unicode())) : c.toCaseFolded());
            break;
        }
    }
    if (key.size() > MaxIndexKeyLength)
        key = CutText(key, MaxIndexKeyLength).trimmed();
    return key;
}

StopwordSet::StopwordSet(std::initializer_list<QString> words) {
    for (const QString& w : words)
        insert(w);
}

bool StopwordSet::contains(QStringView word) const {
    // Looks up the UTF-16 units directly, so no QString is built for each word.
    return m_words.find(std::u16string_view(word.utf16(), static_cast<size_t>(word.size()))) != m_words.end();
}

QString RemoveStopwords(const QString& key, const StopwordSet& stopwords) {
    const auto words = QStringView(key).tokenize(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool anyStopword = false;
    // This first pass avoids rebuilding a key that holds no stop word.
    for (const QStringView word : words)
        anyStopword = anyStopword || stopwords.contains(word);
    if (!anyStopword)
        return key;
    QString kept;
    for (const QStringView word : words) {
        if (stopwords.contains(word))
            continue;
        if (!kept.isEmpty())
            kept += QLatin1Char(' ');
        kept += word;
    }
    // When every word is a stop word, kept stays empty and the key is returned whole.
    return kept.isEmpty() ? key : kept;
}

QString CutText(QStringView text, qsizetype maxLength) {
    if (text.size() <= maxLength)
        return text.toString();
    qsizetype end = maxLength;
    // If the last unit kept would be the high half of a pair, the cut moves back one: with
    // maxLength 500 and a high surrogate at index 499, 499 units remain.
    if (text[end - 1].isHighSurrogate())
        --end;
    return text.first(end).toString();
}
