/*
 * Mounts a 4 KiB tmpfs on a temporary folder, or records why the system refused the mount.
 */
#include "support/TinyFileSystem.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace testsupport {

TinyFileSystem::TinyFileSystem() {
    if (::mount("tmpfs", qPrintable(m_dir.path()), "tmpfs", 0, "size=4k") == 0)
        m_mounted = true;
    else
        m_reason = std::string("cannot mount a 4 KiB tmpfs to fill: ") + std::strerror(errno);
}

TinyFileSystem::~TinyFileSystem() {
    // A detached unmount succeeds even while files in the folder are still open.
    if (m_mounted)
        ::umount2(qPrintable(m_dir.path()), MNT_DETACH);
}

QStringList TinyFileSystem::files() const {
    return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
}

} // namespace testsupport
