#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

namespace testsupport {

// A file system of 4 KiB for the test's life, to fill up: a tmpfs mounted on a temporary folder
// where the system lets the test mount one (CAP_SYS_ADMIN).
class TinyFileSystem {
public:
    TinyFileSystem();
    ~TinyFileSystem();
    TinyFileSystem(const TinyFileSystem&) = delete;
    TinyFileSystem& operator=(const TinyFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    // Why it could not be mounted.
    const std::string& reason() const { return m_reason; }
    QString path() const { return m_dir.path(); }
    // The files in it, hidden ones too.
    QStringList files() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    std::string m_reason;
};

} // namespace testsupport
