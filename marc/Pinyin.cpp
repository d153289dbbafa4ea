/*
 * Turns Chinese text into pinyin syllables and builds abbreviated keys from them. A table built
 * once from the generated readings gives single ideographs their syllable, directly for the common
 * range and by binary search elsewhere. A dictionary loaded from word_lst maps listed words to
 * their syllables and is tried first at each position, the longest match winning. Runs of non-Han
 * letters or digits pass through as one syllable, and characters without a reading are dropped;
 * AbbreviatedKey then keeps whole syllables or their first letters.
 */
#include "Pinyin.h"

#include "DbCalls.h"
#include "PinyinTable.h"

#include <algorithm>

namespace {

// In a numeric mode the first four syllables keep the given number of letters, each later one a
// single letter.
constexpr qsizetype FullSyllables = 4;
// The mode, compared without case, that keeps whole syllables.
const QString FullPinyinMode = QStringLiteral("A");

// units tells the caller how many UTF-16 units to step past; a lone surrogate is returned as
// itself with units 1.
char32_t codepointAt(QStringView text, qsizetype at, qsizetype& units) {
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(text[at], text[at + 1]);
    }
    units = 1;
    return text[at].unicode();
}

// Letters and digits of any script but Han, so Latin words and numbers stay whole while each
// ideograph is read alone.
bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() && c.script() != QChar::Script_Han;
}

} // namespace

namespace {

// The common ideographs (U+3400 to U+9FFF) are looked up directly; the rest by binary search.
constexpr char32_t DirectFirst = 0x3400;
constexpr char32_t DirectLast = 0x9FFF;
// Marks an ideograph without a reading in the direct table, so no syllable index may be 0xFFFF.
constexpr std::uint16_t NoSyllable = 0xFFFF;

struct SyllableTable {
    std::vector<QString> syllables;
    std::vector<std::uint16_t> direct;

    // One pass over the readings grows syllables to the highest index seen, converts each syllable
    // text once and records the index for codepoints in the direct range; a codepoint listed twice
    // keeps its last reading there.
    SyllableTable() : direct(DirectLast - DirectFirst + 1, NoSyllable) {
        for (size_t i = 0; i < pinyintable::ReadingCount; ++i) {
            const pinyintable::Reading& r = pinyintable::Readings[i];
            if (r.syllable >= syllables.size())
                syllables.resize(r.syllable + 1U);
            if (syllables[r.syllable].isEmpty())
                syllables[r.syllable] = QString::fromLatin1(pinyintable::Syllables[r.syllable]);
            if (r.codepoint >= DirectFirst && r.codepoint <= DirectLast)
                direct[r.codepoint - DirectFirst] = r.syllable;
        }
    }
};

const SyllableTable& syllableTable() {
    // Built on first use; a function-local static is initialised once, even with several threads.
    static const SyllableTable table;
    return table;
}

} // namespace

QStringView UnihanSyllable(char32_t character) {
    const SyllableTable& table = syllableTable();
    if (character >= DirectFirst && character <= DirectLast) {
        const std::uint16_t s = table.direct[character - DirectFirst];
        return s == NoSyllable ? QStringView() : QStringView(table.syllables[s]);
    }
    const auto* begin = pinyintable::Readings;
    const auto* end = begin + pinyintable::ReadingCount;
    // The binary search needs pinyintable::Readings sorted by codepoint; an empty view means no
    // reading.
    const auto* it = std::lower_bound(
        begin, end, character, [](const pinyintable::Reading& r, char32_t c) { return r.codepoint < c; });
    if (it == end || it->codepoint != character)
        return {};
    return table.syllables[it->syllable];
}

void PinyinDictionary::setWords(const std::vector<std::pair<QString, QString>>& words) {
    m_words.clear();
    m_longestByFirst.clear();
    for (const auto& [word, pinyin] : words) {
        const QString w = word.trimmed();
        if (w.isEmpty())
            continue;
        // Example: "中国" with "Zhong  Guo" is stored as ["zhong","guo"], and '中' records a longest
        // length of at least 2; a repeated word keeps its last syllables.
        m_words[w.toStdU16String()] = pinyin.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        qsizetype& longest = m_longestByFirst[w[0].unicode()];
        longest = std::max(longest, w.size());
    }
}

std::pair<qsizetype, const QStringList*> PinyinDictionary::longestWord(QStringView text, qsizetype at) const {
    const auto longest = m_longestByFirst.constFind(text[at].unicode());
    if (longest == m_longestByFirst.cend())
        return {0, nullptr};
    // Tries every length from the longest word sharing this first unit down to one, capped at the
    // text left, so the longest listed word wins.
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
        // Example: with "中国" listed, "中国ABC人" yields zhong, guo, ABC, ren; punctuation with no
        // reading yields nothing.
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
    // On a failed query the dictionary keeps its old words.
    if (!dbSelect(QStringLiteral("SELECT zw,py FROM word_lst"), rows))
        return false;
    const int wordColumn = rows.fieldIndex(u"zw");
    const int pinyinColumn = rows.fieldIndex(u"py");
    std::vector<std::pair<QString, QString>> words;
    words.reserve(static_cast<size_t>(rows.recordCount()));
    for (const SelectRecord& row : rows.records())
        words.emplace_back(row.text(wordColumn), row.text(pinyinColumn));
    dictionary.setWords(words);
    return true;
}

QString AbbreviatedKey(QStringView content, const QString& mode, const PinyinDictionary& pinyin) {
    const QString trimmedMode = mode.trimmed();
    bool numeric = false;
    const int letters = trimmedMode.toInt(&numeric);
    // Only "A" or a positive integer is a mode; anything else gives an empty key.
    if (trimmedMode.compare(FullPinyinMode, Qt::CaseInsensitive) != 0 && (!numeric || letters <= 0))
        return {};
    // Blanks do not count: a listed word matches across them.
    const QString withoutBlanks =
        content.contains(QLatin1Char(' ')) ? content.toString().remove(QLatin1Char(' ')) : QString();
    QString key;
    qsizetype count = 0;
    // A null withoutBlanks means content had no blank and is read as it is, without a copy.
    pinyin.forEachSyllable(
        withoutBlanks.isNull() ? content : QStringView(withoutBlanks), [&](QStringView syllable) {
            // Example: mode "2" over zhong guo ren min gong he gives zh, gu, re, mi, then g and h,
            // so "zhguremigh".
            key += syllable.left(!numeric ? syllable.size() : count < FullSyllables ? letters : 1);
            ++count;
        });
    // Lowercased because runs of word characters come through in their own case.
    return std::move(key).toLower();
}
