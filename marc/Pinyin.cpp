#include "Pinyin.h"

#include "PinyinTable.h"
#include "basLibCommon.h"

#include <algorithm>

namespace {

constexpr qsizetype FullSyllables = 4;
const QString FullPinyinMode = QStringLiteral("A");

char32_t codepointAt(QStringView text, qsizetype at, qsizetype& units) {
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(text[at], text[at + 1]);
    }
    units = 1;
    return text[at].unicode();
}

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() && c.script() != QChar::Script_Han;
}

} // namespace

QString UnihanSyllable(char32_t character) {
    const auto* begin = pinyintable::Readings;
    const auto* end = begin + pinyintable::ReadingCount;
    const auto* it = std::lower_bound(
        begin, end, character, [](const pinyintable::Reading& r, char32_t c) { return r.codepoint < c; });
    if (it == end || it->codepoint != character)
        return {};
    return QString::fromLatin1(pinyintable::Syllables[it->syllable]);
}

void PinyinDictionary::setWords(const std::vector<std::pair<QString, QString>>& words) {
    m_words.clear();
    m_longestByFirst.clear();
    for (const auto& [word, pinyin] : words) {
        const QString w = word.trimmed();
        if (w.isEmpty())
            continue;
        m_words.insert(w, pinyin.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts));
        qsizetype& longest = m_longestByFirst[w[0].unicode()];
        longest = std::max(longest, w.size());
    }
}

std::pair<qsizetype, const QStringList*> PinyinDictionary::longestWord(QStringView text, qsizetype at) const {
    const auto longest = m_longestByFirst.constFind(text[at].unicode());
    if (longest == m_longestByFirst.cend())
        return {0, nullptr};
    for (qsizetype length = std::min(*longest, text.size() - at); length > 0; --length) {
        const auto word = m_words.constFind(text.sliced(at, length).toString());
        if (word != m_words.cend())
            return {length, &*word};
    }
    return {0, nullptr};
}

QStringList PinyinDictionary::syllables(QStringView text) const {
    QStringList out;
    qsizetype at = 0;
    while (at < text.size()) {
        if (const auto [length, word] = longestWord(text, at); word != nullptr) {
            out += *word;
            at += length;
            continue;
        }
        if (isWordCharacter(text[at])) {
            qsizetype end = at;
            while (end < text.size() && isWordCharacter(text[end]))
                ++end;
            out << text.sliced(at, end - at).toString().toLower();
            at = end;
            continue;
        }
        qsizetype units = 1;
        const QString syllable = UnihanSyllable(codepointAt(text, at, units));
        if (!syllable.isEmpty())
            out << syllable;
        at += units;
    }
    return out;
}

bool LoadPinyinWords(PinyinDictionary& dictionary) {
    SelectResult rows;
    if (LIB_DB_Select(QStringLiteral("SELECT zw,py FROM word_lst"), rows) != 0)
        return false;
    std::vector<std::pair<QString, QString>> words;
    words.reserve(static_cast<size_t>(rows.recordCount()));
    for (qsizetype row = 2; row < rows.recordCount() + 2; ++row)
        words.emplace_back(rows.text(row, 0), rows.text(row, 1));
    dictionary.setWords(words);
    return true;
}

QString AbbreviatedKey(QStringView content, const QString& mode, const PinyinDictionary& pinyin) {
    const QString trimmedMode = mode.trimmed();
    bool numeric = false;
    const int letters = trimmedMode.toInt(&numeric);
    if (trimmedMode.compare(FullPinyinMode, Qt::CaseInsensitive) != 0 && (!numeric || letters <= 0))
        return {};
    QString text = content.toString();
    text.remove(QLatin1Char(' '));
    const QStringList syllables = pinyin.syllables(text);
    if (!numeric)
        return syllables.join(QString());
    QString key;
    for (qsizetype i = 0; i < syllables.size(); ++i)
        key += syllables[i].left(i < FullSyllables ? letters : 1);
    return key;
}
