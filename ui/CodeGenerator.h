#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The next free numbered code of a code table, from the codes in grid order and a pattern of
// zeros ("00", "000", "0000"): past the rows (allowing for a leading 0 and a trailing 99), or the
// first free number in a gap between neighbouring rows; nothing when the code space is used up.
std::optional<QString> nextFreeCode(const QStringList& codesInOrder, const QString& pattern);
