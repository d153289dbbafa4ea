#include "PackageArchive.h"

#include "RuntimeEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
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

// The archive library words its errors in English; the librarian reads what they mean.
QString archiveError(archive* handle) {
    switch (archive_errno(handle)) {
    case ENOENT:
        return QStringLiteral("文件不存在");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有读写权限");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EISDIR:
        return QStringLiteral("这是文件夹，不是文件");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    case EILSEQ: // what the library reports for a file that is not of the format, or is damaged
        return QStringLiteral("不是zip压缩文件，或者文件已经损坏");
    default:
        return QStringLiteral("文件已经损坏，无法解压");
    }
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

qint64 declaredSize(archive_entry* entry) {
    return archive_entry_size_is_set(entry) != 0 ? archive_entry_size(entry) : 0;
}

// A package zipped with its folder ("zip -r x.htz folder") holds that folder as its only top entry;
// its contents are what the package unpacks. Other packages hold the contents at their top.
class TopFolder {
public:
    void see(archive_entry* entry) {
        const QByteArray name(archive_entry_pathname(entry));
        const qsizetype slash = name.indexOf('/');
        const bool inFolder = slash >= 0 || archive_entry_filetype(entry) == AE_IFDIR;
        const QByteArray top = slash >= 0 ? name.left(slash) : name;
        if (!inFolder || top.isEmpty() || (m_seen && top != m_top))
            m_single = false;
        m_top = top;
        m_seen = true;
    }
    // What to take off the front of every name: the folder and its "/", or nothing.
    QByteArray prefix() const { return m_seen && m_single ? m_top + '/' : QByteArray(); }

private:
    QByteArray m_top;
    bool m_seen = false;
    bool m_single = true;
};

// The entry's name below the top folder; false for the top folder itself, which is not written.
bool moveBelowTop(archive_entry* entry, const QByteArray& prefix) {
    if (prefix.isEmpty())
        return true;
    const QByteArray name(archive_entry_pathname(entry));
    const QByteArray inside = name.startsWith(prefix) ? name.mid(prefix.size()) : QByteArray();
    if (inside.isEmpty())
        return false;
    archive_entry_copy_pathname(entry, inside.constData());
    return true;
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

// What the first pass found: the bytes to write and the top folder to take off.
struct PackageLayout {
    qint64 bytes = 0;
    QByteArray prefix;
};

// Writes the entries and asks keepGoing after every block; stopped tells a stop from a failure.
class EntryWriter {
public:
    EntryWriter(const PackageLimits& limits, const PackageLayout& layout, const UnpackProgress& keepGoing)
        : m_writer(archive_write_disk_new()), m_budget(limits), m_layout(layout), m_keepGoing(keepGoing) {
        archive_write_disk_set_options(m_writer.get(), SecureExtraction);
    }

    bool write(archive* reader, archive_entry* entry, QString& problem) {
        if (!fitsDeclared(m_budget, entry, problem))
            return false;
        if (!moveBelowTop(entry, m_layout.prefix))
            return true;
        if (archive_write_header(m_writer.get(), entry) == ARCHIVE_OK && copyData(reader) &&
            archive_write_finish_entry(m_writer.get()) == ARCHIVE_OK)
            return true;
        if (stopped)
            return false;
        const QString reason =
            archive_errno(reader) != 0 ? archiveError(reader) : archiveError(m_writer.get());
        problem =
            QStringLiteral("条目“%1”无法解开：%2").arg(entryText(archive_entry_pathname(entry)), reason);
        return false;
    }

    bool close() { return archive_write_close(m_writer.get()) == ARCHIVE_OK; }

    bool stopped = false;

private:
    bool copyData(archive* reader) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int status = ARCHIVE_OK;
        while ((status = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
            if (archive_write_data_block(m_writer.get(), block, size, offset) != ARCHIVE_OK)
                return false;
            m_written += static_cast<qint64>(size);
            if (m_keepGoing && !m_keepGoing(m_written, m_layout.bytes)) {
                stopped = true;
                return false;
            }
        }
        return status == ARCHIVE_EOF;
    }

    ArchiveWriter m_writer;
    UnpackBudget m_budget;
    const PackageLayout& m_layout;
    const UnpackProgress& m_keepGoing;
    qint64 m_written = 0;
};

// The second pass checks again (the file may have changed since) and writes below the working
// directory; the disk writer stops an entry at the size its header declares.
bool writeEntries(const QString& package, const PackageLimits& limits, const PackageLayout& layout,
                  const UnpackProgress& keepGoing, QString& problem) {
    EntryWriter writer(limits, layout, keepGoing);
    const bool written = visitEntries(package, problem, [&](archive* reader, archive_entry* entry) {
        return writer.write(reader, entry, problem);
    });
    if (writer.stopped)
        problem = QStringLiteral("解压已按您的要求中断，没有安装任何文件");
    return written && writer.close();
}

bool unpackInto(const QString& package, const QString& folder, const PackageLimits& limits,
                const PackageLayout& layout, const UnpackProgress& keepGoing, QString& problem) {
    const WorkingDirectory workingDirectory;
    if (!workingDirectory.enter(folder)) {
        problem = QStringLiteral("无法进入文件夹%1").arg(folder);
        return false;
    }
    return writeEntries(package, limits, layout, keepGoing, problem);
}

} // namespace

bool LIB_UnpackPackage(const QString& package, const QString& folder, QString* problem,
                       const UnpackProgress& keepGoing) {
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
    TopFolder top;
    PackageLayout layout;
    if (!visitEntries(packagePath, reason, [&](archive*, archive_entry* entry) {
            top.see(entry);
            layout.bytes += declaredSize(entry);
            return fitsDeclared(budget, entry, reason);
        }))
        return refuse(reason);
    layout.prefix = top.prefix();
    const QFileInfo target(folder);
    if (target.exists() || target.isSymLink())
        return refuse(QStringLiteral("文件夹%1已经存在").arg(QDir::toNativeSeparators(folder)));
    if (!QDir().mkdir(target.absoluteFilePath()))
        return refuse(QStringLiteral("无法创建文件夹%1").arg(QDir::toNativeSeparators(folder)));
    if (unpackInto(packagePath, target.absoluteFilePath(), limits, layout, keepGoing, reason))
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
