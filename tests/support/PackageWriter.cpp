/*
 * Builds zip archives for tests with libarchive. writePackage opens the output file, writes each
 * entry in order through writeEntry and closes the archive, stopping at the first failure. Entry
 * names and link targets go in as UTF-8 without any checks. The unique_ptr deleters free the
 * writer and each entry on every return path.
 */
#include "PackageWriter.h"

#include <QFile>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace testsupport {

namespace {

// Fixed permissions for each kind of entry, so the packages do not depend on the umask or the
// files of the test host.
constexpr int FileMode = 0644;
constexpr int FolderMode = 0755;
constexpr int LinkMode = 0777;

struct WriterDeleter {
    void operator()(archive* writer) const { archive_write_free(writer); }
};
struct EntryDeleter {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

// Sets the type, permission and, for files, the declared size of one entry, then writes its header
// and any content; false on the first libarchive failure.
bool writeEntry(archive* writer, const PackageEntry& source) {
    const std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), source.name.toUtf8().constData());
    switch (source.kind) {
    case PackageEntry::Kind::File:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), FileMode);
        archive_entry_set_size(entry.get(), source.content.size());
        break;
    case PackageEntry::Kind::Folder:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        archive_entry_set_perm(entry.get(), FolderMode);
        break;
    case PackageEntry::Kind::Link:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_perm(entry.get(), LinkMode);
        archive_entry_set_symlink(entry.get(), source.linkTarget.toUtf8().constData());
        break;
    }
    if (archive_write_header(writer, entry.get()) != ARCHIVE_OK)
        return false;
    // Empty content writes no data. Otherwise a single write call must accept every byte, and a
    // short write counts as failure.
    return source.content.isEmpty() ||
           archive_write_data(writer, source.content.constData(),
                              static_cast<size_t>(source.content.size())) == source.content.size();
}

} // namespace

bool writePackage(const QString& path, const std::vector<PackageEntry>& entries) {
    const std::unique_ptr<archive, WriterDeleter> writer(archive_write_new());
    archive_write_set_format_zip(writer.get());
    // QFile::encodeName gives the path in the file system's local encoding; on failure the writer
    // is still freed by its deleter.
    if (archive_write_open_filename(writer.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    for (const PackageEntry& entry : entries) {
        if (!writeEntry(writer.get(), entry))
            return false;
    }
    // Closing writes the zip's central directory, so the package is complete only when this
    // succeeds.
    return archive_write_close(writer.get()) == ARCHIVE_OK;
}

} // namespace testsupport
