#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace testsupport {

// One entry of a package made for a test: a file with its content, a folder, or a link to a target.
struct PackageEntry {
    enum class Kind { File, Folder, Link };
    QString name{};
    QByteArray content{};
    Kind kind = Kind::File;
    QString linkTarget{};
};

// Writes the entries as they stand, hostile names included, into a zip archive at path.
bool writePackage(const QString& path, const std::vector<PackageEntry>& entries);

} // namespace testsupport
