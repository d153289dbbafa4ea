#pragma once

#include "PackageLimits.h"

#include <QString>
#include <functional>

// Add-in ("*.hpz") and theme ("*.htz") packages are zip archives from outside. Their entries are the
// files of one add-in or theme folder, relative to that folder, or that folder itself as the only top
// entry with the files inside it.

// Asked while an unpack writes, with the bytes written so far and the bytes of the whole package;
// false stops the unpack.
using UnpackProgress = std::function<bool(qint64 written, qint64 total)>;

// Unpacks the zip archive `package` (a relative path is taken from the working directory) into the
// folder `folder`, which is created here and must not exist yet; its parent must. Every entry is
// checked before anything is written, and the whole package is refused, with nothing written, when
// an entry has an absolute path, a ".." segment, a link whose target is absolute or holds "..", or
// is neither a file, a folder nor such a link, or when the package holds more entries or declares
// more bytes than the limits of gEnv.packageLimits allow. A failure after writing has begun (a
// damaged entry, more bytes than declared, a full disk), or a stop by keepGoing, removes the new
// folder again. Returns false with a message for the operator in `problem`.
// Changes the working directory while it writes (the archive library writes relative paths only):
// call it from the one thread.
bool LIB_UnpackPackage(const QString& package, const QString& folder, QString* problem = nullptr,
                       const UnpackProgress& keepGoing = {});

// Deletes `folder` with everything in it, when it is a real folder (not a link) directly inside
// `root`; links inside are removed, never followed. Returns false and deletes nothing otherwise.
bool LIB_RemovePackageFolder(const QString& root, const QString& folder);
