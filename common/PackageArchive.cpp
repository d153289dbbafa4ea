#include "PackageArchive.h"

#include "RuntimeEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

constexpr size_t ReadBlockSize = 64 * 1024;
// The archive library refuses what slips past the entry check as well.
constexpr int SecureExtraction = ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                 ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;

struct ReaderDeleter {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
struct WriterDeleter {
    void operator()(archive* writer) const { archive_write_free(writer); }
};
using ArchiveReader = std::unique_ptr<archive, ReaderDeleter>;
using ArchiveWriter = std::unique_ptr<archive, WriterDeleter>;

// A name in another code page still shows its "/" and ".." to the checks.
QString entryText(const char* text) {
    return text != nullptr ? QString::fromLocal8Bit(text) : QString();
}

QString archiveError(archive* handle) {
    const char* text = archive_error_string(handle);
    return text != nullptr ? QString::fromLocal8Bit(text) : QStringLiteral("未知错误");
}

bool isAbsolute(const QString& path) {
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    return path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) ||
           drive.match(path).hasMatch();
}

// Either separator counts: a package made on another system may use backslashes.
bool climbsUp(const QString& path) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    return path.split(separators).contains(QStringLiteral(".."));
}

bool staysInside(const QString& path) {
    return !path.isEmpty() && !isAbsolute(path) && !climbsUp(path);
}

// Why an entry may not be unpacked, or nothing when it may. A link may point only downwards from
// where it sits, so that no chain of links leads out of the folder.
std::optional<QString> entryRefusal(archive_entry* entry) {
    const QString name = entryText(archive_entry_pathname(entry));
    if (!staysInside(name))
        return QStringLiteral("条目“%1”的路径指向目标文件夹之外").arg(name);
    if (archive_entry_hardlink(entry) != nullptr)
        return QStringLiteral("条目“%1”是硬链接").arg(name);
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        return std::nullopt;
    case AE_IFLNK: {
        const QString target = entryText(archive_entry_symlink(entry));
        if (staysInside(target))
            return std::nullopt;
        return QStringLiteral("链接“%1”指向目标文件夹之外（%2）").arg(name, target);
    }
    default:
        return QStringLiteral("条目“%1”既不是文件也不是文件夹").arg(name);
    }
}

// What the entries seen so far take of the limits.
class UnpackBudget {
public:
    explicit UnpackBudget(const PackageLimits& limits)
        : m_limits(limits), m_bytesLeft(qint64(limits.maxUnpackedMB) * BytesPerMB),
          m_entriesLeft(limits.maxEntries) {}

    bool takeEntry(QString& problem) {
        if (--m_entriesLeft >= 0)
            return true;
        problem = QStringLiteral("安装包的条目多于%1个（上限见vellum.ini中[Packages]节的MaxEntries）")
                      .arg(m_limits.maxEntries);
        return false;
    }

    bool takeBytes(qint64 bytes, QString& problem) {
        m_bytesLeft -= bytes;
        if (m_bytesLeft >= 0)
            return true;
        problem = QStringLiteral("安装包解开后大于%1 MB（上限见vellum.ini中[Packages]节的MaxUnpackedMB）")
                      .arg(m_limits.maxUnpackedMB);
        return false;
    }

private:
    static constexpr qint64 BytesPerMB = 1024 * 1024;

    PackageLimits m_limits;
    qint64 m_bytesLeft;
    qint64 m_entriesLeft;
};

// What the entry's header declares; the disk writer writes no more than that.
bool fitsDeclared(UnpackBudget& budget, archive_entry* entry, QString& problem) {
    return budget.takeEntry(problem) &&
           (archive_entry_size_is_set(entry) == 0 || budget.takeBytes(archive_entry_size(entry), problem));
}

ArchiveReader openPackage(const QString& package, QString& problem) {
    ArchiveReader reader(archive_read_new());
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(package).constData(), ReadBlockSize) !=
        ARCHIVE_OK) {
        problem = QStringLiteral("无法打开安装包%1：%2").arg(package, archiveError(reader.get()));
        return nullptr;
    }
    return reader;
}

// Hands every entry that passes the check to visit, which may read its data; false at the first
// refusal, failure of visit or damage to the archive.
bool visitEntries(const QString& package, QString& problem,
                  const std::function<bool(archive* reader, archive_entry* entry)>& visit) {
    const ArchiveReader reader = openPackage(package, problem);
    if (!reader)
        return false;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        if (const auto refusal = entryRefusal(entry)) {
            problem = *refusal;
            return false;
        }
        if (!visit(reader.get(), entry))
            return false;
    }
    if (status != ARCHIVE_EOF) {
        problem = archiveError(reader.get());
        return false;
    }
    return true;
}

// Restores the working directory it found, by handle, so that a renamed folder does not matter.
class WorkingDirectory {
public:
    WorkingDirectory() : m_previous(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~WorkingDirectory() {
        if (m_previous < 0)
            return;
        if (::fchdir(m_previous) != 0)
            qWarning("the working directory could not be restored");
        ::close(m_previous);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    bool enter(const QString& folder) const {
        return m_previous >= 0 && ::chdir(QFile::encodeName(folder).constData()) == 0;
    }

private:
    int m_previous;
};

bool copyData(archive* reader, archive* writer) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int status = ARCHIVE_OK;
    while ((status = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK)
            return false;
    }
    return status == ARCHIVE_EOF;
}

// The second pass checks again (the file may have changed since) and writes below the working
// directory; the disk writer stops an entry at the size its header declares.
bool writeEntries(const QString& package, const PackageLimits& limits, QString& problem) {
    const ArchiveWriter writer(archive_write_disk_new());
    archive_write_disk_set_options(writer.get(), SecureExtraction);
    UnpackBudget budget(limits);
    const auto write = [&](archive* reader, archive_entry* entry) {
        if (!fitsDeclared(budget, entry, problem))
            return false;
        if (archive_write_header(writer.get(), entry) == ARCHIVE_OK && copyData(reader, writer.get()) &&
            archive_write_finish_entry(writer.get()) == ARCHIVE_OK)
            return true;
        const QString reason = archive_errno(reader) != 0 ? archiveError(reader) : archiveError(writer.get());
        problem =
            QStringLiteral("条目“%1”无法解开：%2").arg(entryText(archive_entry_pathname(entry)), reason);
        return false;
    };
    return visitEntries(package, problem, write) && archive_write_close(writer.get()) == ARCHIVE_OK;
}

bool unpackInto(const QString& package, const QString& folder, const PackageLimits& limits,
                QString& problem) {
    const WorkingDirectory workingDirectory;
    if (!workingDirectory.enter(folder)) {
        problem = QStringLiteral("无法进入文件夹%1").arg(folder);
        return false;
    }
    return writeEntries(package, limits, problem);
}

} // namespace

bool LIB_UnpackPackage(const QString& package, const QString& folder, QString* problem) {
    QString reason;
    const auto refuse = [&](const QString& text) {
        if (problem != nullptr)
            *problem = QStringLiteral("安装包%1无法安装：%2").arg(QDir::toNativeSeparators(package), text);
        return false;
    };
    // The second pass reads it again from inside the new folder.
    const QString packagePath = QFileInfo(package).absoluteFilePath();
    const PackageLimits limits = gEnv.packageLimits;
    // The first pass reads every header and writes nothing.
    UnpackBudget budget(limits);
    if (!visitEntries(packagePath, reason,
                      [&](archive*, archive_entry* entry) { return fitsDeclared(budget, entry, reason); }))
        return refuse(reason);
    const QFileInfo target(folder);
    if (target.exists() || target.isSymLink())
        return refuse(QStringLiteral("文件夹%1已经存在").arg(QDir::toNativeSeparators(folder)));
    if (!QDir().mkdir(target.absoluteFilePath()))
        return refuse(QStringLiteral("无法创建文件夹%1").arg(QDir::toNativeSeparators(folder)));
    if (unpackInto(packagePath, target.absoluteFilePath(), limits, reason))
        return true;
    QDir(target.absoluteFilePath()).removeRecursively();
    return refuse(reason);
}

bool LIB_RemovePackageFolder(const QString& root, const QString& folder) {
    const QFileInfo target(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (target.isSymLink() || !target.isDir())
        return false;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty() || QFileInfo(target.absolutePath()).canonicalFilePath() != canonicalRoot)
        return false;
    return QDir(target.absoluteFilePath()).removeRecursively();
}
