#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The next free numbered code of a code table, from the codes in grid order and a pattern of
// zeros ("00", "000", "0000"): past the rows (allowing for a leading 0 and a trailing 99), or the
// first free number in a gap between neighbouring rows; nothing when the code space is used up.
std::optional<QString> nextFreeCode(const QStringList& codesInOrder, const QString& pattern);

// The lowest number from 1 that no code holds and that is not skipped, formatted by the pattern;
// nothing when the pattern's width is used up. Organisation codes are proposed this way.
std::optional<QString> firstFreeCode(const QStringList& codes, const QString& pattern,
                                     const QStringList& skipped = {});
