/*
 * Parses the table-statistics text into named groups, turns a choice of groups into a bounded list
 * of table names that are distinct regardless of case, and checks that a name is a bare
 * identifier.
 */
#include "TableGroups.h"

#include <QRegularExpression>
#include <algorithm>

std::vector<TableGroup> parseTableGroups(const QString& text) {
    std::vector<TableGroup> groups;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            QString name = line.mid(1);
            // For example, "[ Circulation ] old" gives "Circulation", and "[Loans" with no closing
            // bracket gives "Loans".
            name.truncate(name.indexOf(QLatin1Char(']')) < 0 ? name.size() : name.indexOf(QLatin1Char(']')));
            groups.push_back({name.trimmed(), {}});
        } else if (!line.isEmpty() && !groups.empty()) {
            groups.back().tables << line;
        }
    }
    return groups;
}

QStringList tablesOfGroups(const std::vector<TableGroup>& groups, const std::vector<int>& chosen, int limit) {
    QStringList tables;
    for (int index = 0; index < static_cast<int>(groups.size()); ++index) {
        // Groups are visited in file order whatever the order of chosen; indexes past the last
        // group are never visited.
        if (std::find(chosen.begin(), chosen.end(), index) == chosen.end())
            continue;
        for (const QString& table : groups[static_cast<std::size_t>(index)].tables) {
            // The limit is checked before each addition. For example, limit 2 over a, A, b, c
            // yields a, b, and limit 0 yields nothing.
            if (tables.size() == limit)
                return tables;
            if (!tables.contains(table, Qt::CaseInsensitive))
                tables << table;
        }
    }
    return tables;
}

bool isPlainTableName(const QString& name) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}
