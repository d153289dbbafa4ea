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

QStringView UnihanSyllable(char32_t character) {
    static const std::vector<QString> syllables = [] {
        size_t count = 0;
        for (size_t i = 0; i < pinyintable::ReadingCount; ++i)
            count = std::max<size_t>(count, pinyintable::Readings[i].syllable + 1U);
        std::vector<QString> texts;
        texts.reserve(count);
        for (size_t i = 0; i < count; ++i)
            texts.push_back(QString::fromLatin1(pinyintable::Syllables[i]));
        return texts;
    }();
    const auto* begin = pinyintable::Readings;
    const auto* end = begin + pinyintable::ReadingCount;
    const auto* it = std::lower_bound(
        begin, end, character, [](const pinyintable::Reading& r, char32_t c) { return r.codepoint < c; });
    if (it == end || it->codepoint != character)
        return {};
    return syllables[it->syllable];
}

void PinyinDictionary::setWords(const std::vector<std::pair<QString, QString>>& words) {
    m_words.clear();
    m_longestByFirst.clear();
    for (const auto& [word, pinyin] : words) {
        const QString w = word.trimmed();
        if (w.isEmpty())
            continue;
        m_words[w.toStdU16String()] = pinyin.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        qsizetype& longest = m_longestByFirst[w[0].unicode()];
        longest = std::max(longest, w.size());
    }
}

std::pair<qsizetype, const QStringList*> PinyinDictionary::longestWord(QStringView text, qsizetype at) const {
    const auto longest = m_longestByFirst.constFind(text[at].unicode());
    if (longest == m_longestByFirst.cend())
        return {0, nullptr};
    for (qsizetype length = std::min(*longest, text.size() - at); length > 0; --length) {
        const std::u16string_view candidate(text.utf16() + at, static_cast<size_t>(length));
        if (const auto word = m_words.find(candidate); word != m_words.end())
            return {length, &word->second};
    }
    return {0, nullptr};
}

void PinyinDictionary::forEachSyllable(QStringView text,
                                       const std::function<void(QStringView)>& visit) const {
    qsizetype at = 0;
    while (at < text.size()) {
        if (const auto [length, word] = longestWord(text, at); word != nullptr) {
            for (const QString& syllable : *word)
                visit(syllable);
            at += length;
            continue;
        }
        if (isWordCharacter(text[at])) {
            qsizetype end = at;
            while (end < text.size() && isWordCharacter(text[end]))
                ++end;
            visit(text.sliced(at, end - at));
            at = end;
            continue;
        }
        qsizetype units = 1;
        const QStringView syllable = UnihanSyllable(codepointAt(text, at, units));
        if (!syllable.isEmpty())
            visit(syllable);
        at += units;
    }
}

QStringList PinyinDictionary::syllables(QStringView text) const {
    QStringList out;
    forEachSyllable(text, [&](QStringView syllable) { out << syllable.toString().toLower(); });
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
    QString key;
    qsizetype count = 0;
    pinyin.forEachSyllable(text, [&](QStringView syllable) {
        const qsizetype take = !numeric ? syllable.size() : count < FullSyllables ? letters : 1;
        key += syllable.left(take);
        ++count;
    });
    return key.toLower();
}
