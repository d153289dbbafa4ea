/*
 * Checks how add-in packages are unpacked and removed, using a fixture that gives each test a
 * fresh temporary work folder holding an addins folder for targets and an outside folder with one
 * sentinel file. Each test builds a zip with the support package writer and calls
 * LIB_UnpackPackage with a target under addins and a string to receive the reason. It then
 * compares the sorted recursive listing from tree() with the expected entries. After any refusal
 * the disk must match untouched(), so a failed or stopped unpack may leave no partial output. The
 * package limits in the shared runtime environment are reset before and after every test.
 */
#include "PackageArchive.h"

#include "RuntimeEnv.h"
#include "support/PackageWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testsupport::PackageEntry;
using Kind = PackageEntry::Kind;

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty expected content instead of aborting the test.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The open is asserted, so a file that cannot be created shows up as a test failure rather than as
// silently missing content.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Everything below a folder, links not followed, as relative paths.
QStringList tree(const QString& root) {
    // Paths are stored relative to root, so the result can be compared with short literal lists no
    // matter where the temporary folder lives.
    QStringList paths;
    const QDir base(root);
    // std::function lets the lambda call itself. A folder that is a symlink is listed as one entry
    // but not entered, so a link pointing at outside adds one path rather than the whole of
    // outside.
    std::function<void(const QString&)> walk = [&](const QString& folder) {
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                                QDir::System | QDir::NoDotAndDotDot)) {
            paths << base.relativeFilePath(info.absoluteFilePath());
            if (info.isDir() && !info.isSymLink())
                walk(info.absoluteFilePath());
        }
    };
    walk(root);
    // Sorting makes the result independent of the order in which the file system lists entries.
    paths.sort();
    return paths;
}

// A package lands in <work>/addins/<name>; <work>/outside stands for the rest of the disk.
class PackageArchive : public testing::Test {
protected:
    // The limits are reset first because they live in the shared runtime environment and one test
    // changes them. keep.txt is the sentinel: if it is still there, nothing outside the target was
    // deleted.
    void SetUp() override {
        gEnv.packageLimits = {};
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("addins")));
        ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("outside")));
        writeFile(outside(QStringLiteral("keep.txt")), "keep");
    }
    // Resetting again on teardown keeps changed limits from reaching later tests, even when this
    // test stops partway.
    void TearDown() override { gEnv.packageLimits = {}; }

    QString path(const QString& relative) const { return work.filePath(relative); }
    QString addins() const { return path(QStringLiteral("addins")); }
    QString outside(const QString& name = {}) const { return path(QStringLiteral("outside/") + name); }
    // Every call writes to the same package.hpz, so a later call overwrites the earlier package;
    // the tests that loop over cases rely on this.
    QString package(const std::vector<PackageEntry>& entries) const {
        const QString file = path(QStringLiteral("package.hpz"));
        EXPECT_TRUE(testsupport::writePackage(file, entries));
        return file;
    }

    // Nothing but the package itself and what the fixture made.
    QStringList untouched() const {
        // This list is compared with tree(work.path()), so any leftover target folder, temporary
        // file or entry written outside the target makes the lists differ.
        return {QStringLiteral("addins"), QStringLiteral("outside"), QStringLiteral("outside/keep.txt"),
                QStringLiteral("package.hpz")};
    }

    QTemporaryDir work;
};

constexpr int OneMB = 1024 * 1024;

// Builds a file entry of size zero bytes, for cases where only the byte count matters to the
// limits.
PackageEntry zeros(const char* name, qsizetype size) {
    return {.name = QLatin1String(name), .content = QByteArray(size, '\0')};
}

TEST_F(PackageArchive, UnpacksFilesFoldersAndInwardLinksIntoTheNewFolder) {
    const QString file = package({
        {.name = QStringLiteral("addin.xml"), .content = "<AddIn id='a'/>"},
        {.name = QStringLiteral("img/"), .kind = Kind::Folder},
        {.name = QStringLiteral("img/icon.png"), .content = "png"},
        {.name = QStringLiteral("current"), .kind = Kind::Link, .linkTarget = QStringLiteral("img/icon.png")},
    });
    const QString target = addins() + QStringLiteral("/sample");
    // The working directory is recorded to show that unpacking does not change it as a side
    // effect.
    const QString workingDirectory = QDir::currentPath();
    QString problem;
    ASSERT_TRUE(LIB_UnpackPackage(file, target, &problem)) << problem.toStdString();
    EXPECT_EQ(QDir::currentPath(), workingDirectory);
    // tree lists the link current as a single entry, while readFile below follows it, so reading
    // png proves the inward link resolves to img/icon.png.
    EXPECT_EQ(tree(target), (QStringList{QStringLiteral("addin.xml"), QStringLiteral("current"),
                                         QStringLiteral("img"), QStringLiteral("img/icon.png")}));
    EXPECT_EQ(readFile(target + QStringLiteral("/addin.xml")), "<AddIn id='a'/>");
    EXPECT_EQ(readFile(target + QStringLiteral("/current")), "png");
}

TEST_F(PackageArchive, RefusesAHostilePackageWholeAndWritesNothing) {
    const struct {
        const char* what;
        PackageEntry entry;
    } cases[] = {
        {"parent folder", {.name = QStringLiteral("../outside/evil.txt"), .content = "evil"}},
        {"parent folder further down",
         {.name = QStringLiteral("img/../../outside/evil.txt"), .content = "evil"}},
        {"backslash parent folder", {.name = QStringLiteral("..\\outside\\evil.txt"), .content = "evil"}},
        {"absolute path", {.name = outside(QStringLiteral("evil.txt")), .content = "evil"}},
        {"drive letter", {.name = QStringLiteral("C:/evil.txt"), .content = "evil"}},
        {"link to an absolute path",
         {.name = QStringLiteral("out"), .kind = Kind::Link, .linkTarget = outside()}},
        {"link upwards",
         {.name = QStringLiteral("out"), .kind = Kind::Link, .linkTarget = QStringLiteral("../outside")}},
        {"link upwards from a sub-folder",
         {.name = QStringLiteral("img/out"),
          .kind = Kind::Link,
          .linkTarget = QStringLiteral("../../outside")}},
    };
    // Each case rebuilds package.hpz with the hostile entry placed between two harmless ones. The
    // last entry writes under out, which several cases turn into a link, so only a refusal made
    // before any writing keeps evil.txt from landing outside.
    for (const auto& [what, hostile] : cases) {
        SCOPED_TRACE(what);
        // Harmless entries before and after: the check runs before anything is written.
        const QString file = package({
            {.name = QStringLiteral("addin.xml"), .content = "<AddIn id='a'/>"},
            hostile,
            {.name = QStringLiteral("out/evil.txt"), .content = "evil"},
        });
        QString problem;
        // The target folder must not be created at all; untouched() has no addins/sample entry.
        EXPECT_FALSE(LIB_UnpackPackage(file, addins() + QStringLiteral("/sample"), &problem));
        // The archive library reads a backslash in a zip name as the separator it is on the other system.
        EXPECT_TRUE(problem.contains(QString(hostile.name).replace(QLatin1Char('\\'), QLatin1Char('/'))))
            << problem.toStdString();
        EXPECT_EQ(tree(work.path()), untouched());
    }
}

TEST_F(PackageArchive, RefusesMoreEntriesOrBytesThanTheLimitsAllow) {
    // Limits are 1 MB unpacked and 3 entries. In the first case (1048576 - 2) + 1 + 1 = 1048576
    // bytes in exactly 3 entries meet both limits with equality. The second case has four entries,
    // one a folder, so folders count toward MaxEntries. The third has 1048576 + 1 bytes in two
    // entries and breaks only the byte limit.
    gEnv.packageLimits = {.maxUnpackedMB = 1, .maxEntries = 3};
    const struct {
        const char* what;
        std::vector<PackageEntry> entries;
        const char* refusal; // none: it fits
    } cases[] = {
        {"at both limits", {zeros("a", OneMB - 2), zeros("b", 1), zeros("c", 1)}, nullptr},
        {"one entry too many",
         {zeros("a", 1),
          {.name = QStringLiteral("img/"), .kind = Kind::Folder},
          zeros("img/b", 1),
          zeros("c", 1)},
         "安装包的条目多于3个（上限见vellum.ini中[Packages]节的MaxEntries）"},
        {"one byte too many",
         {zeros("a", OneMB), zeros("b", 1)},
         "安装包解开后大于1 MB（上限见vellum.ini中[Packages]节的MaxUnpackedMB）"},
    };
    for (const auto& [what, entries, refusal] : cases) {
        SCOPED_TRACE(what);
        const QString target = addins() + QStringLiteral("/sample");
        QString problem;
        // Success is expected exactly when the case gives no refusal text.
        EXPECT_EQ(LIB_UnpackPackage(package(entries), target, &problem), refusal == nullptr)
            << problem.toStdString();
        if (refusal == nullptr) {
            // The fitting case must produce three entries. Its folder is then removed, because
            // later cases unpack to the same target and an existing folder is refused.
            EXPECT_EQ(tree(target).size(), 3);
            ASSERT_TRUE(LIB_RemovePackageFolder(addins(), target));
            continue;
        }
        // The refusal names the configured limit and the ini key that sets it, and no partial
        // output may remain.
        EXPECT_TRUE(problem.contains(QString::fromUtf8(refusal))) << problem.toStdString();
        EXPECT_EQ(tree(work.path()), untouched());
    }
}

TEST_F(PackageArchive, TakesARelativePackagePathFromTheWorkingDirectory) {
    package({{.name = QStringLiteral("addin.xml"), .content = "<AddIn id='a'/>"}});
    // The directory seen after the unpack is captured before the previous one is restored, so the
    // check measures only what the unpack itself did.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    QString problem;
    // Both the package path and the target are relative, so both must resolve against work.
    const bool unpacked =
        LIB_UnpackPackage(QStringLiteral("package.hpz"), QStringLiteral("addins/sample"), &problem);
    const QString after = QDir::currentPath();
    QDir::setCurrent(previous);
    EXPECT_TRUE(unpacked) << problem.toStdString();
    EXPECT_EQ(after, work.path());
    EXPECT_EQ(readFile(addins() + QStringLiteral("/sample/addin.xml")), "<AddIn id='a'/>");
}

TEST_F(PackageArchive, NeverReplacesAnExistingFolderOrLink) {
    const QString file = package({{.name = QStringLiteral("addin.xml"), .content = "new"}});
    // Three kinds of occupied target follow: a real folder with its own addin.xml, a link to an
    // existing folder, and a dangling link whose target does not exist. All three count as already
    // existing.
    ASSERT_TRUE(QDir(addins()).mkdir(QStringLiteral("taken")));
    writeFile(addins() + QStringLiteral("/taken/addin.xml"), "old");
    ASSERT_TRUE(QFile::link(outside(), addins() + QStringLiteral("/linked")));
    ASSERT_TRUE(QFile::link(outside(QStringLiteral("gone")), addins() + QStringLiteral("/dangling")));

    for (const char* name : {"taken", "linked", "dangling"}) {
        SCOPED_TRACE(name);
        QString problem;
        EXPECT_FALSE(LIB_UnpackPackage(file, addins() + QLatin1Char('/') + QLatin1String(name), &problem));
        EXPECT_TRUE(problem.contains(QStringLiteral("已经存在"))) << problem.toStdString();
    }
    // The old file keeps its content, and nothing was written through the links into outside.
    EXPECT_EQ(readFile(addins() + QStringLiteral("/taken/addin.xml")), "old");
    EXPECT_EQ(tree(outside()), QStringList{QStringLiteral("keep.txt")});
}

TEST_F(PackageArchive, ADamagedPackageLeavesNoFolderAndIsToldInChinese) {
    const QString notAZip = path(QStringLiteral("broken.hpz"));
    // cut holds only the first half of a valid package, so its start reads like a zip but the rest
    // is missing.
    writeFile(notAZip, "this is no zip archive");
    const QByteArray whole = readFile(package({zeros("addin.xml", 100000)}));
    const QString cut = path(QStringLiteral("cut.hpz"));
    writeFile(cut, whole.left(whole.size() / 2));
    const struct {
        const char* what;
        QString package;
        const char* reason;
    } cases[] = {
        {"not a zip archive", notAZip, "不是zip压缩文件，或者文件已经损坏"},
        {"cut short", cut, "文件已经损坏"},
        {"missing", path(QStringLiteral("missing.hpz")), "文件不存在"},
        {"a folder", outside(), "这是文件夹，不是文件"},
    };
    for (const auto& [what, file, reason] : cases) {
        SCOPED_TRACE(what);
        QString problem;
        EXPECT_FALSE(LIB_UnpackPackage(file, addins() + QStringLiteral("/sample"), &problem));
        // Every reason follows one common prefix naming the package, with the path in the
        // platform's native separators.
        EXPECT_TRUE(
            problem.startsWith(QStringLiteral("安装包%1无法安装：").arg(QDir::toNativeSeparators(file))))
            << problem.toStdString();
        EXPECT_TRUE(problem.contains(QString::fromUtf8(reason))) << problem.toStdString();
        // addins stays empty, so no kind of damage leaves a half-made sample folder.
        EXPECT_TRUE(tree(addins()).isEmpty());
    }
}

// "zip -r x.htz folder" puts the folder as the one top entry: its contents are the package's.
TEST_F(PackageArchive, APackageWhoseOnlyTopEntryIsAFolderUnpacksThatFoldersContents) {
    const PackageEntry folder{.name = QStringLiteral("theme/"), .kind = Kind::Folder};
    const PackageEntry description{.name = QStringLiteral("theme/theme.xml"), .content = "<Theme/>"};
    const PackageEntry picture{.name = QStringLiteral("theme/img/a.png"), .content = "png"};
    // The link target is relative to img, so it stays valid after the theme prefix is stripped.
    const PackageEntry link{
        .name = QStringLiteral("theme/img/b.png"), .kind = Kind::Link, .linkTarget = QStringLiteral("a.png")};
    const QStringList contents = {QStringLiteral("img"), QStringLiteral("img/a.png"),
                                  QStringLiteral("img/b.png"), QStringLiteral("theme.xml")};
    // Only a package whose single top-level name is a folder is flattened, whether that folder has
    // its own entry or appears only as a name prefix. A file beside it or a second top-level
    // folder keeps the layout as packed.
    const struct {
        const char* what;
        std::vector<PackageEntry> entries;
        QStringList unpacked;
    } cases[] = {
        {"the folder listed first", {folder, description, picture, link}, contents},
        {"the folder not listed", {description, picture, link}, contents},
        {"a file beside the folder",
         {description, {.name = QStringLiteral("readme.txt"), .content = "x"}},
         {QStringLiteral("readme.txt"), QStringLiteral("theme"), QStringLiteral("theme/theme.xml")}},
        {"two folders at the top",
         {description, {.name = QStringLiteral("other/x.txt"), .content = "x"}},
         {QStringLiteral("other"), QStringLiteral("other/x.txt"), QStringLiteral("theme"),
          QStringLiteral("theme/theme.xml")}},
    };
    for (const auto& [what, entries, unpacked] : cases) {
        SCOPED_TRACE(what);
        const QString target = addins() + QStringLiteral("/sample");
        QString problem;
        ASSERT_TRUE(LIB_UnpackPackage(package(entries), target, &problem)) << problem.toStdString();
        EXPECT_EQ(tree(target), unpacked);
        // Removed so the next case can unpack to the same target again.
        ASSERT_TRUE(LIB_RemovePackageFolder(addins(), target));
    }
    QString problem;
    ASSERT_TRUE(LIB_UnpackPackage(package({folder, description, picture, link}),
                                  addins() + QStringLiteral("/sample"), &problem));
    EXPECT_EQ(readFile(addins() + QStringLiteral("/sample/img/b.png")), "png")
        << "the link still finds its file";
}

TEST_F(PackageArchive, AStoppedUnpackLeavesNothingAndSaysSo) {
    // Enough bytes for the unpack to write them in several blocks.
    const QByteArray data(2 * OneMB, 'x');
    const QString file = package({{.name = QStringLiteral("addin.xml"), .content = "<AddIn id='a'/>"},
                                  {.name = QStringLiteral("data.bin"), .content = data}});
    // Records each progress call as a (written, total) pair.
    std::vector<std::pair<qint64, qint64>> asked;
    QString problem;
    EXPECT_FALSE(LIB_UnpackPackage(file, addins() + QStringLiteral("/sample"), &problem,
                                   [&](qint64 written, qint64 total) {
                                       asked.emplace_back(written, total);
                                       // Returns true for the first two calls and false on the
                                       // third, which asks the unpack to stop; the assertion below
                                       // expects exactly three calls, so no progress is reported
                                       // after the stop.
                                       return asked.size() < 3;
                                   }));
    ASSERT_EQ(asked.size(), 3U);
    EXPECT_LT(asked[0].first, asked[2].first);
    // The total is 2 * 1048576 bytes of data.bin plus the 15 bytes of addin.xml, 2097167 in all,
    // and it is already known at the first call. The written count rises between the first and
    // third calls.
    EXPECT_EQ(asked[2].second, data.size() + 15) << "the total is every file's bytes";
    EXPECT_TRUE(problem.contains(QStringLiteral("解压已按您的要求中断"))) << problem.toStdString();
    EXPECT_EQ(tree(work.path()), untouched()) << "nothing half-unpacked stays";
}

TEST_F(PackageArchive, RemovalStaysInsideTheFolderAndFollowsNoLink) {
    // sample holds a real file, a link inside img to the outside folder and a link to
    // outside/keep.txt; a further link beside sample, named linked, points at outside.
    const QString sample = addins() + QStringLiteral("/sample");
    ASSERT_TRUE(QDir(addins()).mkpath(QStringLiteral("sample/img")));
    writeFile(sample + QStringLiteral("/img/icon.png"), "png");
    ASSERT_TRUE(QFile::link(outside(), sample + QStringLiteral("/img/outside")));
    ASSERT_TRUE(QFile::link(outside(QStringLiteral("keep.txt")), sample + QStringLiteral("/keep")));
    ASSERT_TRUE(QFile::link(outside(), addins() + QStringLiteral("/linked")));

    // Each refused call must leave sample intact, which the icon.png check below confirms.
    EXPECT_FALSE(LIB_RemovePackageFolder(addins(), addins() + QStringLiteral("/linked")))
        << "a link to a folder is not an add-in folder";
    EXPECT_FALSE(LIB_RemovePackageFolder(addins(), outside())) << "not inside the root";
    EXPECT_FALSE(LIB_RemovePackageFolder(addins(), addins())) << "the root itself";
    EXPECT_FALSE(LIB_RemovePackageFolder(addins(), sample + QStringLiteral("/img"))) << "not directly inside";
    EXPECT_TRUE(QFileInfo::exists(sample + QStringLiteral("/img/icon.png")));

    // Removal deletes the links inside sample themselves, not what they point to: outside still
    // holds keep.txt, and the sibling link linked stays in addins.
    EXPECT_TRUE(LIB_RemovePackageFolder(addins(), sample));
    EXPECT_EQ(tree(addins()), QStringList{QStringLiteral("linked")});
    EXPECT_EQ(tree(outside()), QStringList{QStringLiteral("keep.txt")});
}

} // namespace
