#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// One rule combination as stored: the rule and its code lists, each joined by "," or "*" for all.
// An empty department list restricts nothing.
struct RuleCombination {
    QString ruleNo;
    QString locations;
    QString circTypes;
    QString readerTypes;
    QString departments;
};

// A loan to find the rule for; an empty department matches only combinations without a
// department restriction.
struct RuleQuery {
    QString readerType;
    QString circType;
    QString location;
    QString department;
};

// Which combination the circulation clients use for a loan: of all rows whose lists hold the
// loan's reader type, circulation type, location and department ("*" holds every code), the
// lowest in the list wins. Each code is indexed once, so a look-up costs a few word operations per
// 64 rows whatever the lists hold.
class RuleMatcher {
public:
    explicit RuleMatcher(const std::vector<RuleCombination>& rowsInListOrder);

    // The row (0-based, list order) that applies; nothing when no row matches.
    std::optional<int> match(const RuleQuery& query) const;
    // For each row, whether it can never be chosen because one row further down covers every
    // case it covers.
    std::vector<bool> deadRows() const;

private:
    enum Dimension { Location, CircType, ReaderType, Department, DimensionCount };
    using Bits = std::vector<std::uint64_t>;
    struct Index {
        Bits everyCode;             // rows whose list is "*"
        QHash<QString, Bits> bySet; // rows that list the code
    };

    void add(Dimension dimension, int row, const QString& list);
    // The rows that hold the code in that dimension.
    Bits rowsHolding(Dimension dimension, const QString& code) const;
    // The rows whose list in that dimension holds every code the row's list holds.
    Bits rowsCovering(Dimension dimension, int row) const;

    int m_rowCount;
    size_t m_words;
    std::array<Index, DimensionCount> m_index;
    std::array<std::vector<QStringList>, DimensionCount> m_lists; // empty list: "*"
};
