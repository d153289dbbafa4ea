/*
 * Tests the theme manager dialogue on .htz packages: installing, uninstalling, applying and
 * upgrading them into the fixture's theme folder. A host widget stands for the main window and
 * parents the collection. restart() rebuilds the collection and a fresh frmThemeManager as a new
 * program start would. Tests read back the tree nodes, the folders on disk and the last scripted
 * message, and answer each question in advance with answerNext.
 */
#include "MessageService.h"
#include "TestPaths.h"
#include "ThemeFolderFixture.h"
#include "cThemesCollection.h"
#include "extensions/themes/frmThemeManager.h"
#include "support/PackageWriter.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Shipped packages come from the folder the build names in VELLUM_THEME_PACKAGE_DIR.
const QString PackageDir = QStringLiteral(VELLUM_THEME_PACKAGE_DIR);
const QString ContrastPackage = PackageDir + QStringLiteral("/ksui.vellum.sys.theme.contrast.htz");
const QString DefaultPackage = PackageDir + QStringLiteral("/ksui.vellum.sys.theme.default.htz");
const QString ContrastFolder = QStringLiteral("ksui.vellum.sys.theme.contrast");

// A stand-in for the main window owns the collection the manager works on; the messages are scripted.
class ThemeManagerTest : public ThemeFolderFixture {
protected:
    // The fixture runs first so that the folder table points at the temporary root; the host is
    // named frmMain so that Form entries with that id reach it.
    void SetUp() override {
        ThemeFolderFixture::SetUp();
        setMessageService(&messages);
        host.setObjectName(QStringLiteral("frmMain"));
        restart();
    }
    void TearDown() override {
        setMessageService(nullptr);
        ThemeFolderFixture::TearDown();
    }

    // The collection as a new start of the program loads it, with its manager.
    void restart(const QString& style = QLatin1String(cThemesCollection::DefaultStyle)) {
        // The manager is dropped before the collection it works on is deleted. The collection is
        // then rebuilt from disk and given the style before a new manager reads it.
        manager.reset();
        delete themes;
        themes = new cThemesCollection(&host);
        themes->LoadThemes(themesPath());
        themes->chooseTheme(style);
        manager = std::make_unique<frmThemeManager>(&host);
    }

    // Each top-level node as key|text; keys are K plus the theme id, as KHighContrast for
    // HighContrast.
    QStringList nodes() const {
        QStringList out;
        for (int i = 0; i < manager->tree()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* node = manager->tree()->topLevelItem(i);
            out << node->data(0, frmThemeManager::KeyRole).toString() + QLatin1Char('|') + node->text(0);
        }
        return out;
    }

    // Selects the node whose key matches, then asserts that it is the current one.
    void choose(const QString& key) {
        for (int i = 0; i < manager->tree()->topLevelItemCount(); ++i) {
            if (manager->tree()->topLevelItem(i)->data(0, frmThemeManager::KeyRole) == key)
                manager->tree()->setCurrentItem(manager->tree()->topLevelItem(i));
        }
        ASSERT_EQ(manager->tree()->currentItem()->data(0, frmThemeManager::KeyRole), key);
    }

    // The subfolders of the theme folder, hidden ones too, to see what an install leaves on disk.
    QStringList folders() const {
        return QDir(themesPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // An empty request when nothing was shown, so comparisons fail instead of reading past the
    // end.
    MessageRequest lastMessage() const {
        return messages.shown().empty() ? MessageRequest{} : messages.shown().back();
    }

    // Writes a package with the given entries into the work folder and returns its path; a failed
    // write is a non-fatal failure.
    QString package(const QString& name, const std::vector<testsupport::PackageEntry>& entries) const {
        const QString path = work.filePath(name + QStringLiteral(".htz"));
        EXPECT_TRUE(testsupport::writePackage(path, entries));
        return path;
    }

    QTemporaryDir work;
    ScriptedMessageService messages;
    QWidget host;
    cThemesCollection* themes = nullptr;
    std::unique_ptr<frmThemeManager> manager;
};

// Starts with no theme folder at all. A cancelled question leaves nothing, and two confirmed
// installs create one folder each. After a restart the default style is marked current;
// uninstalling the other theme removes its folder and node, and a second restart no longer loads
// it.
TEST_F(ThemeManagerTest, InstallRestartUninstallRestart) {
    ASSERT_TRUE(QDir(themesPath()).removeRecursively()) << "a program folder without themes yet";
    messages.answerNext(MsgCancel);
    EXPECT_FALSE(manager->install(ContrastPackage));
    EXPECT_TRUE(folders().isEmpty()) << "refused at the question";
    EXPECT_EQ(
        lastMessage().text,
        QStringLiteral("是否确定从 %1 中安装界面主题？").arg(QDir::toNativeSeparators(ContrastPackage)));

    messages.answerNext(MsgOk);
    ASSERT_TRUE(manager->install(ContrastPackage));
    messages.answerNext(MsgOk);
    ASSERT_TRUE(manager->install(DefaultPackage));
    EXPECT_EQ(folders(), (QStringList{ContrastFolder, QStringLiteral("ksui.vellum.sys.theme.default")}));
    EXPECT_EQ(nodes(), (QStringList{QStringLiteral("KHighContrast|高对比度"),
                                    QStringLiteral("KDefaultTheme|默认界面")}));

    restart();
    EXPECT_EQ(nodes(), (QStringList{QStringLiteral("KHighContrast|高对比度"),
                                    QStringLiteral("KDefaultTheme|默认界面(当前应用主题)")}));
    choose(QStringLiteral("KHighContrast"));
    messages.answerNext(MsgOk);
    ASSERT_TRUE(manager->uninstall());
    EXPECT_EQ(lastMessage().text, QStringLiteral("您确定要卸载界面主题 高对比度 吗？"));
    EXPECT_EQ(folders(), QStringList{QStringLiteral("ksui.vellum.sys.theme.default")});
    EXPECT_EQ(nodes(), QStringList{QStringLiteral("KDefaultTheme|默认界面(当前应用主题)")});

    restart();
    EXPECT_EQ(themes->Item(QStringLiteral("HighContrast")), nullptr);
    EXPECT_EQ(themes->Themes().size(), 1U);
}

// The lambda lists which of the five buttons are enabled; with no theme listed, only install and
// close remain.
TEST_F(ThemeManagerTest, CommandsOnAThemeAreGreyedWhileNoneIsListed) {
    const auto enabled = [this] {
        QStringList on;
        for (const char* name : {"cmdInstall", "cmdUnInstall", "cmdUpgrade", "cmdApply", "cmdClose"}) {
            if (manager->findChild<QPushButton*>(QLatin1String(name))->isEnabled())
                on << QLatin1String(name);
        }
        return on;
    };
    ASSERT_TRUE(QDir(themesPath()).removeRecursively());
    restart();
    EXPECT_EQ(enabled(), (QStringList{QStringLiteral("cmdInstall"), QStringLiteral("cmdClose")}));
    messages.answerNext(MsgOk);
    ASSERT_TRUE(manager->install(ContrastPackage));
    EXPECT_EQ(enabled(), (QStringList{QStringLiteral("cmdInstall"), QStringLiteral("cmdUnInstall"),
                                      QStringLiteral("cmdUpgrade"), QStringLiteral("cmdApply"),
                                      QStringLiteral("cmdClose")}));
    messages.answerNext(MsgOk);
    ASSERT_TRUE(manager->uninstall());
    EXPECT_EQ(enabled(), (QStringList{QStringLiteral("cmdInstall"), QStringLiteral("cmdClose")}));
}

// With both themes installed and the program restarted, the shown host starts at window colour
// 240,240,240. Applying HighContrast turns it black and moves the current mark.
TEST_F(ThemeManagerTest, TheThemeInUseIsMarkedAppliedAndKeptFromUninstalling) {
    messages.answerNext(MsgOk);
    messages.answerNext(MsgOk);
    ASSERT_TRUE(manager->install(DefaultPackage) && manager->install(ContrastPackage));
    restart();
    host.show();
    EXPECT_EQ(host.palette().color(QPalette::Window), QColor(240, 240, 240));

    choose(QStringLiteral("KHighContrast"));
    ASSERT_TRUE(manager->apply());
    EXPECT_EQ(host.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(themes->currentStyle(), QStringLiteral("HighContrast"));
    EXPECT_EQ(nodes(), (QStringList{QStringLiteral("KHighContrast|高对比度(当前应用主题)"),
                                    QStringLiteral("KDefaultTheme|默认界面")}));

    // Cleared so that the single refusal can be counted: no confirmation is asked before it.
    messages.clear();
    EXPECT_FALSE(manager->uninstall());
    EXPECT_EQ(lastMessage().text, QStringLiteral("不能卸载当前应用主题！"));
    EXPECT_EQ(lastMessage().title, QStringLiteral("提示"));
    EXPECT_EQ(messages.shown().size(), 1U) << "no question before the refusal";
    EXPECT_EQ(folders().size(), 2);
}

// Five bad packages, each confirmed: no theme.xml, unparsable XML, theme.xml in a subfolder, an
// entry climbing out with "..", and a link pointing outside. The first three show only the invalid
// text, while the last two append a reason; none leaves a folder, a node or escaped.txt.
TEST_F(ThemeManagerTest, AnInvalidOrHostilePackageLeavesNothingBehind) {
    using Kind = testsupport::PackageEntry::Kind;
    const QByteArray valid = R"(<Theme id="Other" name="其他"/>)";
    const QString invalid = QStringLiteral("界面主题文件无效！");
    const struct {
        const char* name;
        std::vector<testsupport::PackageEntry> entries;
        bool saysInvalidOnly;
    } cases[] = {
        {"ksui.vellum.sys.theme.nofile", {{.name = QStringLiteral("readme.txt"), .content = "x"}}, true},
        {"ksui.vellum.sys.theme.broken",
         {{.name = QStringLiteral("theme.xml"), .content = "<Theme id='x'"}},
         true},
        {"ksui.vellum.sys.theme.nested",
         {{.name = QStringLiteral("inner/theme.xml"), .content = valid}},
         true},
        {"ksui.vellum.sys.theme.climbs",
         {{.name = QStringLiteral("theme.xml"), .content = valid},
          {.name = QStringLiteral("../escaped.txt"), .content = "x"}},
         false},
        {"ksui.vellum.sys.theme.linked",
         {{.name = QStringLiteral("theme.xml"), .content = valid},
          {.name = QStringLiteral("icon.png"),
           .kind = Kind::Link,
           .linkTarget = QStringLiteral("../../escaped.txt")}},
         false},
    };
    for (const auto& c : cases) {
        messages.clear();
        messages.answerNext(MsgOk);
        EXPECT_FALSE(manager->install(package(QLatin1String(c.name), c.entries))) << c.name;
        EXPECT_TRUE(lastMessage().text.startsWith(invalid)) << c.name;
        EXPECT_EQ(lastMessage().text.size() == invalid.size(), c.saysInvalidOnly)
            << "the reason follows" << c.name;
        EXPECT_EQ(lastMessage().title, QStringLiteral("错误提示")) << c.name;
        EXPECT_TRUE(folders().isEmpty()) << c.name;
    }
    EXPECT_TRUE(nodes().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(themesPath() + QStringLiteral("/escaped.txt")));
}

// A second install of the same package is refused because its folder exists, and a renamed copy is
// refused because its theme id is already installed.
TEST_F(ThemeManagerTest, APackageNeverReplacesAnInstalledTheme) {
    messages.answerNext(MsgOk);
    ASSERT_TRUE(manager->install(ContrastPackage));
    const QString renamed = work.filePath(QStringLiteral("contrast-copy.htz"));
    ASSERT_TRUE(QFile::copy(ContrastPackage, renamed));

    messages.answerNext(MsgOk);
    EXPECT_FALSE(manager->install(ContrastPackage)) << "its folder is there";
    messages.answerNext(MsgOk);
    EXPECT_FALSE(manager->install(renamed)) << "its theme is there";
    EXPECT_EQ(folders(), QStringList{ContrastFolder});
    EXPECT_EQ(nodes().size(), 1);
}

TEST_F(ThemeManagerTest, UpgradeReplacesTheFolderOfTheSameThemeOnly) {
    messages.answerNext(MsgOk);
    ASSERT_TRUE(manager->install(ContrastPackage));
    restart(QStringLiteral("HighContrast"));
    host.show();
    choose(QStringLiteral("KHighContrast"));

    EXPECT_FALSE(manager->upgrade(package(QStringLiteral("other"), {{.name = QStringLiteral("theme.xml"),
                                                                     .content = R"(<Theme id="Other"/>)"}})));
    EXPECT_EQ(themes->Item(QStringLiteral("HighContrast"))->version(), QStringLiteral("1.0"));

    const QString newer = package(QStringLiteral("newer"),
                                  {{.name = QStringLiteral("theme.xml"),
                                    .content = R"(<Theme id="HighContrast" name="高对比度" version="2.0">
  <Form id="frmMain"><FormTheme><ApplyParam>
    <Property><Name>BackColor</Name><Type>RGBColor</Type><Value>0,0,128</Value></Property>
  </ApplyParam></FormTheme></Form></Theme>)"}});
    ASSERT_TRUE(manager->upgrade(newer));
    EXPECT_EQ(themes->Item(QStringLiteral("HighContrast"))->version(), QStringLiteral("2.0"));
    EXPECT_EQ(folders(), QStringList{ContrastFolder}) << "no staging folder left";
    EXPECT_FALSE(
        QFileInfo::exists(themesPath() + QLatin1Char('/') + ContrastFolder + QStringLiteral("/icon.png")));
    EXPECT_EQ(host.palette().color(QPalette::Window), QColor(0, 0, 128)) << "the theme in use again";
}

} // namespace
