/*
 * Indexes rule combinations as bit sets, with one bit per row in list order. For each dimension,
 * one set holds the rows listing "*" and a hash maps each listed code to the rows that list it.
 * match joins the "*" rows with the rows of the query's code in each dimension, intersects the
 * four sets and returns the highest set bit, which is the lowest row in the list. deadRows uses
 * each row's own code lists in m_lists to find the rows covering it in every dimension. It marks
 * the row dead when any of these lies below it.
 */
#include "RuleMatcher.h"

#include <bit>

namespace {

constexpr int WordBits = 64;

void setBit(std::vector<std::uint64_t>& bits, int row) {
    // Row 70 sets bit 6 of word 1.
    bits[static_cast<size_t>(row / WordBits)] |= std::uint64_t{1} << (row % WordBits);
}

bool isAll(const QString& list) {
    return list.trimmed() == QLatin1String("*");
}

QStringList codesOf(const QString& list) {
    QStringList codes;
    // Empty parts are dropped, but a part of spaces only survives the split and is kept as an
    // empty code.
    for (const QString& code : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        codes << code.trimmed();
    return codes;
}

} // namespace

RuleMatcher::RuleMatcher(const std::vector<RuleCombination>& rowsInListOrder)
    : m_rowCount(static_cast<int>(rowsInListOrder.size())),
      m_words((rowsInListOrder.size() + WordBits - 1) / WordBits) {
    for (Index& index : m_index)
        index.everyCode.assign(m_words, 0);
    for (int row = 0; row < m_rowCount; ++row) {
        const RuleCombination& c = rowsInListOrder[static_cast<size_t>(row)];
        add(Location, row, c.locations);
        add(CircType, row, c.circTypes);
        add(ReaderType, row, c.readerTypes);
        // A blank department list is stored as "*", so it matches any department.
        add(Department, row, c.departments.trimmed().isEmpty() ? QStringLiteral("*") : c.departments);
    }
}

void RuleMatcher::add(Dimension dimension, int row, const QString& list) {
    Index& index = m_index[dimension];
    std::vector<QStringList>& lists = m_lists[dimension];
    if (isAll(list)) {
        setBit(index.everyCode, row);
        // The empty entry marks "*" for rowsCovering.
        lists.emplace_back();
        return;
    }
    lists.push_back(codesOf(list));
    for (const QString& code : lists.back()) {
        Bits& bits = index.bySet[code];
        if (bits.empty())
            bits.assign(m_words, 0);
        setBit(bits, row);
    }
}

RuleMatcher::Bits RuleMatcher::rowsHolding(Dimension dimension, const QString& code) const {
    const Index& index = m_index[dimension];
    Bits bits = index.everyCode;
    const auto found = index.bySet.constFind(code);
    if (found != index.bySet.cend()) {
        for (size_t w = 0; w < m_words; ++w)
            bits[w] |= found.value()[w];
    }
    return bits;
}

std::optional<int> RuleMatcher::match(const RuleQuery& query) const {
    const Bits locations = rowsHolding(Location, query.location);
    const Bits circTypes = rowsHolding(CircType, query.circType);
    const Bits readerTypes = rowsHolding(ReaderType, query.readerType);
    const Bits departments = rowsHolding(Department, query.department);
    // Scanning from the top word down and taking the highest bit finds the last matching row
    // first; bits 0 and 2 set in word 1 give 64 + 63 - 61 = 66.
    for (size_t w = m_words; w-- > 0;) {
        const std::uint64_t word = locations[w] & circTypes[w] & readerTypes[w] & departments[w];
        if (word != 0)
            return static_cast<int>(w) * WordBits + (WordBits - 1 - std::countl_zero(word));
    }
    return std::nullopt;
}

RuleMatcher::Bits RuleMatcher::rowsCovering(Dimension dimension, int row) const {
    // A "*" row is covered only by other "*" rows. Otherwise a row is kept when it holds every
    // code, through "*" or the code itself, and the row itself always is.
    const QStringList& codes = m_lists[dimension][static_cast<size_t>(row)];
    if (codes.isEmpty())
        return m_index[dimension].everyCode;
    Bits bits(m_words, ~std::uint64_t{0});
    for (const QString& code : codes) {
        const Bits holding = rowsHolding(dimension, code);
        for (size_t w = 0; w < m_words; ++w)
            bits[w] &= holding[w];
    }
    return bits;
}

std::vector<bool> RuleMatcher::deadRows() const {
    std::vector<bool> dead(static_cast<size_t>(m_rowCount), false);
    for (int row = 0; row < m_rowCount; ++row) {
        Bits covering = rowsCovering(Location, row);
        for (int d = CircType; d < DimensionCount; ++d) {
            const Bits more = rowsCovering(static_cast<Dimension>(d), row);
            for (size_t w = 0; w < m_words; ++w)
                covering[w] &= more[w];
        }
        // Only rows further down win over this one.
        const int next = row + 1;
        for (size_t w = 0; w < m_words && !dead[static_cast<size_t>(row)]; ++w) {
            std::uint64_t word = covering[w];
            const int first = static_cast<int>(w) * WordBits;
            // Bits up to and including the row are masked off, and the shift stays below 64. For
            // row 70, word 0 is cleared and word 1 keeps bits 7 and up.
            if (next > first + WordBits - 1)
                word = 0;
            else if (next > first)
                word &= ~std::uint64_t{0} << (next - first);
            dead[static_cast<size_t>(row)] = word != 0;
        }
    }
    return dead;
}
