#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Hanyu Pinyin of Chinese text without tones. The words of the word list come first, longest
// match first, so that a character read differently in a listed word (重庆, 银行) comes out as
// the library listed it; every other character takes its most common Unihan reading.
class PinyinDictionary {
public:
    // Words with their pinyin, syllables separated by blanks ("银行", "yin hang").
    void setWords(const std::vector<std::pair<QString, QString>>& words);

    // One syllable per Chinese character; a run of other letters or digits counts as one syllable
    // (lower case); anything else is skipped.
    QStringList syllables(QStringView text) const;
    void forEachSyllable(QStringView text, const std::function<void(QStringView)>& visit) const;

private:
    // The longest listed word at a position, with its syllables; zero length when none.
    std::pair<qsizetype, const QStringList*> longestWord(QStringView text, qsizetype at) const;

    struct WordHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view word) const { return std::hash<std::u16string_view>{}(word); }
    };
    std::unordered_map<std::u16string, QStringList, WordHash, std::equal_to<>> m_words;
    QHash<char16_t, qsizetype> m_longestByFirst;
};

// The syllable of one character from the Unihan readings; empty when it has none.
QStringView UnihanSyllable(char32_t character);

// The words of word_lst; false when they cannot be read (gLastErr tells why).
bool LoadPinyinWords(PinyinDictionary& dictionary);

// The abbreviated key of a content by an abbreviation mode: "A" gives the full pinyin; a number n
// gives the first n letters of each of the first four syllables and the first letter of every
// later one. Blanks in the content do not count. Empty for any other mode.
QString AbbreviatedKey(QStringView content, const QString& mode, const PinyinDictionary& pinyin);
