#pragma once

#include <QString>

// The keys of the main window's shared toolbar, as a window's subOperate receives them.
namespace toolbar {
inline const QString New = QStringLiteral("New");
inline const QString Copy = QStringLiteral("Copy");
inline const QString Modify = QStringLiteral("Modify");
inline const QString Delete = QStringLiteral("Delete");
inline const QString Save = QStringLiteral("Save");
inline const QString Cancel = QStringLiteral("Cancel");
inline const QString Print = QStringLiteral("Print");
inline const QString Search = QStringLiteral("Search");
inline const QString Up = QStringLiteral("Up");
inline const QString Down = QStringLiteral("Down");
} // namespace toolbar
