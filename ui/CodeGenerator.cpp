/*
 * Proposes numbered codes as zero-padded strings as wide as the pattern. nextFreeCode works from
 * codes in grid order and prefers the first gap between neighbours. firstFreeCode takes the lowest
 * number from 1 that is neither held nor skipped. Both give nothing once the number needs more
 * digits than the pattern has.
 */
#include "CodeGenerator.h"

#include <QSet>

namespace {

QString formatted(int number, const QString& pattern) {
    // Pads with zeros to the pattern's width: 7 with "000" gives "007". A wider number is not cut,
    // so callers compare lengths.
    return QStringLiteral("%1").arg(number, static_cast<int>(pattern.size()), 10, QLatin1Char('0'));
}

int candidateAfterRows(const QStringList& codes) {
    const int rows = static_cast<int>(codes.size());
    // Needs at least one code. With 00..99 (100 rows) this gives 99; 00..04 gives 5; 01..05 gives
    // 6.
    const bool startsAtZero = codes.front().toInt() == 0;
    const bool endsAt99 = codes.back().toInt() == 99;
    if (startsAtZero && endsAt99)
        return rows - 1;
    if (startsAtZero != endsAt99)
        return rows;
    return rows + 1;
}

std::optional<QString> firstGap(const QStringList& codes, const QString& pattern) {
    // Neighbours are compared as integers: 01,02,05 proposes 03 unless "03" appears elsewhere in
    // the list.
    for (qsizetype i = 0; i + 1 < codes.size(); ++i) {
        const int a = codes[i].toInt();
        const int b = codes[i + 1].toInt();
        for (int n = a + 1; n < b; ++n) {
            const QString candidate = formatted(n, pattern);
            if (!codes.contains(candidate))
                return candidate;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> nextFreeCode(const QStringList& codesInOrder, const QString& pattern) {
    QString candidate =
        codesInOrder.isEmpty() ? formatted(1, pattern) : formatted(candidateAfterRows(codesInOrder), pattern);
    if (const auto gap = firstGap(codesInOrder, pattern))
        candidate = *gap;
    else if (codesInOrder.contains(candidate))
        // Codes out of step with the row count (02, 03) would otherwise propose a taken code, and the
        // save, which stores by key, would overwrite that row.
        candidate = formatted(codesInOrder.back().toInt() + 1, pattern);
    // With pattern "00" a candidate of 100 gives "100", longer than the pattern, so nothing is
    // proposed.
    if (candidate.size() > pattern.size())
        return std::nullopt;
    return candidate;
}

std::optional<QString> firstFreeCode(const QStringList& codes, const QString& pattern,
                                     const QStringList& skipped) {
    QSet<int> taken;
    // A code that is not a number reads as 0 and takes no number, since the search starts at 1.
    for (const QString& code : codes)
        taken.insert(code.toInt());
    for (const QString& code : skipped)
        taken.insert(code.toInt());
    for (int n = 1;; ++n) {
        const QString candidate = formatted(n, pattern);
        if (candidate.size() > pattern.size())
            return std::nullopt;
        if (!taken.contains(n))
            return candidate;
    }
}
