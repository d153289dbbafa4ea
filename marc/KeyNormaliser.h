#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

// How a subfield's content becomes a search key, decided once for every index:
// - full-width forms (U+FF01 to U+FF5E) read as their ASCII letters, digits and signs, and the
//   ideographic space U+3000 as a blank, so that "ＩＳＢＮ" and "ISBN" give one key;
// - letters are case-folded ("Java" and "JAVA" give "java");
// - apostrophes vanish ("O'Brien" gives "obrien"), a hyphen between two digits vanishes
//   ("978-7-302" gives "9787302", ISSN "1234-5678" gives "12345678") and a full stop between two
//   digits stays ("TP311.13", "025.04");
// - every other punctuation mark, symbol or control character is a blank;
// - blanks are collapsed to one and trimmed at both ends;
// - a key longer than MaxIndexKeyLength characters is cut there, never inside a character.
// Chinese text keeps its characters as they are.
inline constexpr qsizetype MaxIndexKeyLength = 500;
inline constexpr qsizetype MaxIndexValueLength = 1000;

QString NormaliseIndexKey(QStringView content);

// Drops the words of a normalised key that are stop words (also normalised): a word is a run
// between blanks. A key made only of stop words is kept whole, so that the title "The" is found.
QString RemoveStopwords(const QString& key, const QSet<QString>& stopwords);

// Text cut to at most maxLength UTF-16 units, never between the halves of a surrogate pair.
QString CutText(QStringView text, qsizetype maxLength);
