#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A group of tables of the table-statistics file.
struct TableGroup {
    QString name;
    QStringList tables;
};

// Reads the table-statistics file's text: a line beginning with "[" opens a group named by the text
// between the brackets; the following non-empty lines, up to the next "[" line, are its table names.
// Lines before the first group belong to none; blanks around names are dropped.
std::vector<TableGroup> parseTableGroups(const QString& text);

// The tables of the chosen groups in file order, each once, at most limit of them.
QStringList tablesOfGroups(const std::vector<TableGroup>& groups, const std::vector<int>& chosen, int limit);

// Whether a name from the file may go into a statement: a plain identifier, nothing more.
bool isPlainTableName(const QString& name);
