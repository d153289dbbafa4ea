#pragma once

#include "PrintLayout.h"

#include <QString>
#include <QStringList>
#include <optional>

// The print styles saved in the database for each window, shared by every workstation, and the
// style each operator last printed a window's list with (an operator takes their choice from one
// workstation to the next, as they do the styles).
namespace printstyles {

// The names of the window's saved styles, sorted; nothing when the read failed (reported).
std::optional<QStringList> names(const QString& window);
// The saved style; nothing when there is none of that name or the read failed (reported).
std::optional<PrintStyle> load(const QString& window, const QString& name);
// Saves the style under its name (replacing one of the same name) and makes it the operator's last
// used, in one transaction with one operation-log row; false (reported) when that failed.
bool save(const QString& window, const QString& windowTitle, const QString& name, const PrintStyle& style);
// Deletes the style, and with it its being anyone's last used, in one transaction with one
// operation-log row; false (reported) when that failed.
bool remove(const QString& window, const QString& windowTitle, const QString& name);
// The style the operator last chose for the window; empty: the plain style (or none chosen yet).
QString lastUsed(const QString& window);
// Remembers the operator's choice; empty: the plain style. False (reported) when that failed.
bool setLastUsed(const QString& window, const QString& name);

} // namespace printstyles
