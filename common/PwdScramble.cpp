/*
 * Scrambles a password reversibly, touching only printable ASCII (33 to 126). Each such character
 * is shifted ten places within that range, up at even positions and down at odd ones. Some
 * characters are followed by a check character, and every block of three is then reversed;
 * unscrambling reverses the blocks and walks the shifts back.
 */
#include "PwdScramble.h"

#include <algorithm>

namespace {

constexpr int Lowest = 33;
constexpr int Highest = 126;
constexpr int Span = Highest - Lowest + 1;
constexpr int DataShift = 10;
constexpr int CheckShift = 5;

bool printable(QChar c) {
    return c.unicode() >= Lowest && c.unicode() <= Highest;
}

QChar shifted(QChar c, int by) {
    // The second modulo keeps negative shifts in range: '!' (33) shifted by -10 gives -10, then
    // 84, so 'u' (117).
    const int offset = ((c.unicode() - Lowest + by) % Span + Span) % Span;
    return QChar(static_cast<char16_t>(Lowest + offset));
}

// Whether a data character is followed by a check character.
bool hasCheck(QChar data) {
    return (data.unicode() % 10) / 5 == 1;
}

int dataShift(qsizetype position) {
    return position % 2 == 0 ? DataShift : -DataShift;
}

// Reversing each block of three in place is its own inverse.
QString reverseBlocks(const QString& text) {
    QString out = text;
    for (qsizetype start = 0; start < out.size(); start += 3) {
        const qsizetype end = std::min(start + 3, out.size());
        std::reverse(out.begin() + start, out.begin() + end);
    }
    return out;
}

} // namespace

QString LIB_ScramblePassword(const QString& plain) {
    QString walked;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain[i];
        if (!printable(c)) {
            walked += c;
            continue;
        }
        // A check follows when the code's last digit is 5 to 9: 'A' (65) at position 0 becomes 'K'
        // (75) plus check 'F' (70), so "A" scrambles to "FK".
        walked += shifted(c, dataShift(i));
        if (hasCheck(c))
            walked += shifted(c, CheckShift);
    }
    return reverseBlocks(walked);
}

QString LIB_UnscramblePassword(const QString& scrambled) {
    const QString walked = reverseBlocks(scrambled);
    QString plain;
    for (qsizetype j = 0; j < walked.size(); ++j) {
        const QChar c = walked[j];
        if (!printable(c)) {
            plain += c;
            continue;
        }
        // The count of plain characters so far equals the scrambling index, since every plain
        // character, printable or not, adds exactly one.
        const QChar data = shifted(c, -dataShift(plain.size()));
        plain += data;
        if (!hasCheck(data))
            continue;
        // A missing or wrong check ends the walk, returning what was decoded up to and including
        // this character.
        if (j + 1 >= walked.size() || walked[j + 1] != shifted(data, CheckShift))
            break;
        ++j;
    }
    return plain;
}
