/*
 * Tests, once for each database engine, how the main window takes up add-ins from the program
 * folder's addins directory. It covers the menu and toolbar entries they declare, the calls that
 * reach their plugin objects, and the add-in manager's install, upgrade and uninstall, whose
 * effects show only after the window is closed and opened again. The fixture swaps process start
 * and exit for hooks: started programs are recorded in `started` and exit does nothing. It also
 * points settings and XDG_RUNTIME_DIR at temporary folders. Each test places add-ins, calls
 * openMain, then checks entries by object name and the plugin's recorded "calls" property, with
 * message boxes answered in advance through messages.answerNext.
 */
#include "ClientLauncher.h"
#include "RuntimeEnv.h"
#include "StartAndExit.h"
#include "TestPaths.h"
#include "basLibCommon.h"
#include "cAddinsCollection.h"
#include "extensions/frmAddinManager.h"
#include "frmMain.h"
#include "support/PackageWriter.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The sample add-in's id and the class key of its assembly, which sampleCalls uses to look it up;
// its folder and package paths come from preprocessor macros.
const QString SampleId = QStringLiteral("vellum.sample");
const QString SampleClass = QStringLiteral("VellumSampleAddin");
const QString SampleFolder = QStringLiteral(VELLUM_SAMPLE_ADDIN_DIR);
const QString SamplePackage = QStringLiteral(VELLUM_SAMPLE_ADDIN_PACKAGE);

// The main window on a session with ROOT logged in, add-ins in its program folder; the processes it
// starts and its exit are the test's.
class AddinMainWindow : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Nothing below runs once the base setup has skipped or failed fatally.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The operator the sample add-in sees: its Startup call and its greeting both carry ROOT.
        gstrOperNo = QStringLiteral("ROOT");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        // Kept so TearDown can put the variable back as it found it.
        m_savedRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtimeDir.path().toUtf8());
        // A no-op exit handler, so closing the window cannot end the test process; TearDown
        // restores one that calls std::exit.
        LIB_SetExitHandler([](int) {});
        // Records each launch as the program and its arguments joined by '|' and reports success
        // without starting anything; xdg-open on the program folder becomes "xdg-open|<program
        // folder>".
        LIB_SetProcessStarter(
            [this](const QString& program, const QStringList& arguments, const QProcessEnvironment&) {
                started << program + QLatin1Char('|') + arguments.join(QLatin1Char('|'));
                return true;
            });
    }

    void TearDown() override {
        // The window is destroyed first, while the test's exit and process hooks are still in
        // place.
        window.reset();
        // The sample's options dialog is a top-level widget rather than a child of the window, so
        // resetting the window does not remove it; it is deleted here by its object name.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("dlgSampleAddinOptions"))
                delete widget;
        }
        LIB_SetExitHandler([](int status) { std::exit(status); });
        LIB_SetProcessStarter(nullptr);
        qputenv("XDG_RUNTIME_DIR", m_savedRuntimeDir);
        SessionTest::TearDown();
    }

    // The program folder plus "addins/" plus name; the default empty name gives the addins folder
    // itself.
    QString addinFolder(const QString& name = {}) const {
        return gEnv.folders[folder::Program] + QStringLiteral("addins/") + name;
    }

    // Creates the add-in's folder and copies each listed file into it; QFile::copy does not
    // overwrite, so a file that is already there fails the assertion.
    void copyAddin(const QString& from, const QString& name, const QStringList& files) {
        ASSERT_TRUE(QDir().mkpath(addinFolder(name)));
        for (const QString& file : files)
            ASSERT_TRUE(
                QFile::copy(from + QLatin1Char('/') + file, addinFolder(name) + QLatin1Char('/') + file));
    }

    // Installs the sample by hand as the folder "sample", bypassing the manager, so it is loaded
    // at the next openMain.
    void installSample() {
        copyAddin(SampleFolder, QStringLiteral("sample"),
                  {QStringLiteral("addin.xml"), QStringLiteral("icon.png"), QStringLiteral("pic.png"),
                   QStringLiteral("libvellum-sample-addin.so")});
    }

    frmMain& openMain() {
        // Connects only when no connection exists yet, so a second openMain in the same test
        // reuses the first connection.
        if (gOraDatabase == nullptr) {
            EXPECT_EQ(LIB_DB_Connect(), 0);
        }
        // Add-ins are loaded while the window is built: right after this, the sample's first call
        // is already Startup.
        window = std::make_unique<frmMain>();
        window->show();
        return *window;
    }

    // Leaving as the operator does, confirming the question; the session closes with it.
    void leaveMain() {
        // Queues OK for the question the window asks on close; without it the close would not go
        // through.
        messages.answerNext(MsgOk);
        EXPECT_TRUE(window->close());
        window.reset();
    }

    QAction* action(const QString& name) const { return window->findChild<QAction*>(name); }
    QMenu* menu(const QString& name) const { return window->findChild<QMenu*>(name); }
    QString statusText() const { return window->findChild<QLabel*>(QStringLiteral("lblStatusText"))->text(); }
    // Follows add-in, then assembly, then plugin object; if any of them is missing the result is
    // an empty list, so value(0) gives an empty string.
    QStringList sampleCalls() const {
        const cAddin* addin = window->addins().find(SampleId);
        const cAssembly* assembly = addin != nullptr ? addin->GetAssemblyByKey(SampleClass) : nullptr;
        return assembly != nullptr && assembly->object() != nullptr
                   ? assembly->object()->property("calls").toStringList()
                   : QStringList();
    }
    // The object names of a menu's entries (a sub-menu by its menu's name), separators left out.
    static QStringList entries(const QWidget* container) {
        QStringList names;
        for (const QAction* entry : container->actions()) {
            if (!entry->isSeparator())
                names << (entry->menu() != nullptr ? entry->menu()->objectName() : entry->objectName());
        }
        return names;
    }

    std::unique_ptr<frmMain> window;
    QStringList started;

private:
    QTemporaryDir m_settingsDir;
    QTemporaryDir m_runtimeDir;
    QByteArray m_savedRuntimeDir;
};

TEST_P(AddinMainWindow, TheSampleAddinsEntriesRunItsPluginCode) {
    installSample();
    openMain();
    // The startup call carries the program folder and the operator, e.g. "Startup|/opt/app/|ROOT"
    // for a program folder of "/opt/app/".
    EXPECT_EQ(sampleCalls().value(0), QStringLiteral("Startup|%1|ROOT").arg(gEnv.folders[folder::Program]));

    const QStringList bar = entries(window->menuBar());
    ASSERT_TRUE(bar.contains(QStringLiteral("mnuSampleAddin")));
    // The add-in's menu goes directly before Help in the menu bar.
    EXPECT_EQ(bar.indexOf(QStringLiteral("mnuSampleAddin")) + 1, bar.indexOf(QStringLiteral("mnuHelp")));
    EXPECT_EQ(entries(menu(QStringLiteral("mnuSampleAddin"))),
              (QStringList{QStringLiteral("mnuSampleGreet"), QStringLiteral("mnuSampleFolder")}));

    action(QStringLiteral("mnuSampleGreet"))->trigger();
    EXPECT_EQ(statusText(), QStringLiteral("样例插件：ROOT，您好！"));

    auto* toolbar = window->findChild<QToolBar*>(QStringLiteral("tbrStandard"));
    // A command the add-in adds to the standard toolbar, enabled even with no child window open.
    QAction* command = action(QStringLiteral("SampleCount"));
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(toolbar->actions().contains(command));
    EXPECT_TRUE(command->isEnabled()) << "with no window open";
    EXPECT_FALSE(command->icon().isNull()) << "the add-in's icon";
    command->trigger();
    // The plugin counts its clicks; one trigger gives 1.
    EXPECT_EQ(statusText(), QStringLiteral("样例插件：工具栏按钮已按 1 次"));

    action(QStringLiteral("mnuSampleFolder"))->trigger();
    // The folder entry asks for xdg-open on the program folder, which the hook records in place of
    // launching it.
    EXPECT_EQ(started, QStringList{QStringLiteral("xdg-open|") + gEnv.folders[folder::Program]});

    frmAddinManager manager(window.get());
    manager.runOption(SampleId);
    // The first entry is compared with itself, so only the calls after Startup are checked, in the
    // order they were made, ending with the manager's option call.
    EXPECT_EQ(sampleCalls(), (QStringList{sampleCalls().value(0), QStringLiteral("Greet|ROOT"),
                                          QStringLiteral("CountClicks|1"), QStringLiteral("ShowOptions")}));
}

TEST_P(AddinMainWindow, MenuItemsTakeTheirPlaceAndUnknownKeysReachTheAddins) {
    // section(..., 0, -2) drops the last path part, e.g. "/b/t/libx.so" gives "/b/t"; only the
    // library is copied, and the description is written next.
    copyAddin(QStringLiteral(VELLUM_TEST_ADDIN).section(QLatin1Char('/'), 0, -2), QStringLiteral("places"),
              {QFileInfo(QStringLiteral(VELLUM_TEST_ADDIN)).fileName()});
    QFile description(addinFolder(QStringLiteral("places/addin.xml")));
    ASSERT_TRUE(description.open(QIODevice::WriteOnly));
    // arg fills only %1 with the library's file name; markers such as %frmMain% have no digit
    // after the percent sign and stay as written.
    description.write(
        QStringLiteral(
            "<AddIn id=\"places\"><Runtime><Import assembly=\"%1\" class=\"RecordingAddin\"/></Runtime>"
            "<Extension path=\"%frmMain%\\%MainMenu%\">"
            "<MenuItem id=\"mnuPlaces\" label=\"位置\" menu=\"true\" insertafter=\"mnuTool\"/>"
            "<MenuItem id=\"mnuLast\" label=\"最后\"/></Extension>"
            "<Extension path=\"%frmMain%\\%MainMenu%\\mnuPlaces\">"
            "<MenuItem id=\"mnuPing\" label=\"Ping\" class=\"RecordingAddin\" "
            "Shortcut=\"[Interface(Ping)]\"/></Extension>"
            "<Extension path=\"%frmMain%\\%MainMenu%\\mnuFile\">"
            "<MenuItem id=\"mnuBeforeExit\" label=\"前\" insertbefore=\"mnuExit\"/>"
            "<MenuItem id=\"mnuAfterLogin\" label=\"后\" insertafter=\"mnuLogin\"/></Extension>"
            "<Extension path=\"%frmMain%\\%MainMenu%\\mnuNowhere\"><MenuItem id=\"mnuLost\"/></Extension>"
            "<Extension path=\"%frmMain%\\%Toolbar%\\Standard\">"
            "<CommandItem id=\"Print\" class=\"RecordingAddin\" Shortcut=\"[Interface(Number,7)]\"/>"
            "</Extension></AddIn>")
            .arg(QFileInfo(QStringLiteral(VELLUM_TEST_ADDIN)).fileName())
            .toUtf8());
    description.close();
    openMain();

    const QStringList bar = entries(window->menuBar());
    // insertafter places the new menu right after Tools; mnuLast has no position and ends up last
    // in the bar.
    EXPECT_EQ(bar.indexOf(QStringLiteral("mnuPlaces")), bar.indexOf(QStringLiteral("mnuTool")) + 1);
    EXPECT_EQ(bar.last(), QStringLiteral("mnuLast"));
    const QStringList file = entries(menu(QStringLiteral("mnuFile")));
    // insertafter and insertbefore work inside an existing menu too: one entry just after Login,
    // one just before Exit.
    EXPECT_EQ(file, (QStringList{QStringLiteral("mnuLogin"), QStringLiteral("mnuAfterLogin"),
                                 QStringLiteral("mnuCloseWindow"), QStringLiteral("mnuExportCsv"),
                                 QStringLiteral("mnuExportXlsx"), QStringLiteral("mnuBeforeExit"),
                                 QStringLiteral("mnuExit")}));
    // An extension under a menu key the window lacks adds nothing.
    EXPECT_EQ(action(QStringLiteral("mnuLost")), nullptr) << "no menu of that key";
    EXPECT_EQ(window->findChild<QToolBar*>(QStringLiteral("tbrStandard"))
                  ->findChildren<QAction*>(QStringLiteral("Print"))
                  .size(),
              1)
        << "a toolbar key of the main window's own gets no second button";

    // A toolbar key the add-in declares is enabled even with no window open, while one that no
    // add-in takes stays disabled.
    EXPECT_TRUE(action(QStringLiteral("Print"))->isEnabled()) << "with no window open, the add-in takes it";
    EXPECT_FALSE(action(QStringLiteral("New"))->isEnabled()) << "no add-in takes it";
    action(QStringLiteral("mnuPing"))->trigger();
    action(QStringLiteral("Print"))->trigger();
    const cAssembly* component =
        window->addins().find(QStringLiteral("places"))->GetAssemblyByKey(QStringLiteral("RecordingAddin"));
    // Each Shortcut's interface call reaches the plugin with its arguments joined by '|': Ping,
    // then Number with 7.
    EXPECT_EQ(component->object()->property("calls").toStringList(),
              (QStringList{QStringLiteral("Ping"), QStringLiteral("Number|7")}));
}

TEST_P(AddinMainWindow, InstallRestartUninstallRestart) {
    openMain();
    {
        frmAddinManager manager(window.get());
        // Answers the manager's confirmation before it installs.
        messages.answerNext(MsgOk);
        ASSERT_TRUE(manager.install(SamplePackage));
        EXPECT_EQ(messages.shown().back().text,
                  QStringLiteral("是否确定从%1中安装插件？").arg(SamplePackage));
        QTreeWidgetItem* node = manager.node(SampleId);
        ASSERT_NE(node, nullptr);
        // The tree node stores the id prefixed with "K" as its user data.
        EXPECT_EQ(node->data(0, Qt::UserRole).toString(), QStringLiteral("K") + SampleId);
        EXPECT_FALSE(node->icon(0).isNull());
        // The node's last child notes that the add-in starts with the next run.
        EXPECT_EQ(node->child(node->childCount() - 1)->text(0),
                  QStringLiteral("此插件将在您下次运行 [系统管理] 时启用"));
    }
    EXPECT_TRUE(QFileInfo::exists(addinFolder(QStringLiteral("sample/addin.xml"))));
    // Installing copies the files at once but builds no menu in the running window.
    EXPECT_EQ(menu(QStringLiteral("mnuSampleAddin")), nullptr) << "active from the next start";

    // Closing and reopening brings the newly installed add-in to life.
    leaveMain();
    openMain();
    ASSERT_NE(action(QStringLiteral("mnuSampleGreet")), nullptr);
    action(QStringLiteral("mnuSampleGreet"))->trigger();
    EXPECT_EQ(statusText(), QStringLiteral("样例插件：ROOT，您好！"));
    {
        frmAddinManager manager(window.get());
        messages.answerNext(MsgOk);
        ASSERT_TRUE(manager.uninstall(SampleId));
        EXPECT_EQ(
            messages.shown().back().text,
            QStringLiteral("如果您卸载 样例插件，那就不能再使用它提供的功能，您确定要卸载 样例插件 吗？"));
        QTreeWidgetItem* node = manager.node(SampleId);
        EXPECT_EQ(node->child(node->childCount() - 1)->text(0),
                  QStringLiteral("此插件将在您关闭 [系统管理] 时卸载"));
    }
    // Uninstalling only marks the add-in; its files stay while the window is open.
    EXPECT_TRUE(QFileInfo::exists(addinFolder(QStringLiteral("sample/addin.xml"))))
        << "until the window closes";

    leaveMain();
    // The folder is removed as the window closes, and the next start finds no add-ins.
    EXPECT_FALSE(QFileInfo::exists(addinFolder(QStringLiteral("sample"))));
    openMain();
    EXPECT_TRUE(window->addins().Addins().empty());
    EXPECT_EQ(menu(QStringLiteral("mnuSampleAddin")), nullptr);
}

TEST_P(AddinMainWindow, TheManagerRefusesBadPackagesAndLeavesNothingBehind) {
    installSample();
    openMain();
    QTemporaryDir packages;
    // Writes a package with the given entries into the temporary folder and returns its path.
    const auto package = [&](const char* name, const std::vector<testsupport::PackageEntry>& entries) {
        const QString path = packages.filePath(QLatin1String(name));
        EXPECT_TRUE(testsupport::writePackage(path, entries));
        return path;
    };
    const QString noDescription =
        package("empty.hpz", {{.name = QStringLiteral("readme.txt"), .content = "x"}});
    const QString broken =
        package("broken.hpz", {{.name = QStringLiteral("addin.xml"), .content = "<AddIn id='a'>"}});
    // One entry's path climbs out of the package's folder; refusing it must leave nothing outside.
    const QString hostile =
        package("hostile.hpz", {{.name = QStringLiteral("addin.xml"), .content = "<AddIn id='evil'/>"},
                                {.name = QStringLiteral("../escaped.txt"), .content = "evil"}});
    const QString otherId =
        package("other.hpz", {{.name = QStringLiteral("addin.xml"), .content = "<AddIn id='other'/>"}});
    // Snapshot of the addins folder; every refused attempt must leave it unchanged.
    const QStringList before = QDir(addinFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    frmAddinManager manager(window.get());
    const QString invalid = QStringLiteral("插件文件无效！\n");
    const QString error = QStringLiteral("错误提示");
    const struct {
        const char* what;
        std::function<bool()> attempt;
        QString title;
        QString message;
    } cases[] = {
        {"no description", [&] { return manager.install(noDescription); }, error,
         invalid +
             QStringLiteral("安装包中应有addin.xml，放在压缩包的最上层，或者放在压缩包中唯一的文件夹里。")},
        {"not well-formed", [&] { return manager.install(broken); }, error,
         invalid + QStringLiteral("安装包中的addin.xml无法读取，或者不是插件的说明。")},
        {"an entry outside", [&] { return manager.install(hostile); }, error,
         QStringLiteral("../escaped.txt")},
        {"an id already installed", [&] { return manager.install(SamplePackage); }, QStringLiteral("提示"),
         QStringLiteral("插件 %1 已经安装，没有再次安装；新的版本请用“升级”。")
             .arg(window->addins().find(SampleId)->name)},
        {"an upgrade to another add-in", [&] { return manager.upgrade(SampleId, otherId); },
         QStringLiteral("提示"), QStringLiteral("升级包中的插件是 other，不是 %1，没有升级。").arg(SampleId)},
    };
    // Each case starts with no messages and answers the confirmation; the attempt must fail after
    // exactly two messages, the question first and then the refusal with its title and text.
    for (const auto& [what, attempt, title, message] : cases) {
        SCOPED_TRACE(what);
        messages.clear();
        messages.answerNext(MsgOk);
        EXPECT_FALSE(attempt());
        ASSERT_EQ(messages.shown().size(), 2u);
        EXPECT_EQ(messages.shown()[1].title, title);
        EXPECT_TRUE(messages.shown()[1].text.contains(message)) << messages.shown()[1].text.toStdString();
        EXPECT_EQ(QDir(addinFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
    // "../escaped.txt" resolved from the addins folder would land in the program folder; it must
    // not exist there.
    EXPECT_FALSE(QFileInfo::exists(gEnv.folders[folder::Program] + QStringLiteral("escaped.txt")));
    // The already installed sample stays loaded after all the refusals.
    EXPECT_EQ(window->addins().find(SampleId)->Status, addinstatus::Loaded);
}

TEST_P(AddinMainWindow, APackageZippedWithItsFolderInstalls) {
    openMain();
    QTemporaryDir packages;
    const QString zipped = packages.filePath(QStringLiteral("zipped.hpz"));
    // A package whose only top-level item is a folder holding addin.xml installs as that folder.
    ASSERT_TRUE(testsupport::writePackage(
        zipped,
        {{.name = QStringLiteral("zipped/"), .kind = testsupport::PackageEntry::Kind::Folder},
         {.name = QStringLiteral("zipped/addin.xml"), .content = "<AddIn id='zipped' name='打包'/>"}}));
    frmAddinManager manager(window.get());
    messages.answerNext(MsgOk);
    ASSERT_TRUE(manager.install(zipped));
    EXPECT_NE(manager.node(QStringLiteral("zipped")), nullptr);
    EXPECT_TRUE(QFileInfo::exists(addinFolder(QStringLiteral("zipped/addin.xml"))));
}

TEST_P(AddinMainWindow, AnUpgradeReplacesTheAddinAtTheNextStart) {
    installSample();
    openMain();
    {
        frmAddinManager manager(window.get());
        messages.answerNext(MsgOk);
        // The sample is already in "sample", so the upgrade is written into "sample-2" and the old
        // add-in is marked Uninstalling until the window closes.
        ASSERT_TRUE(manager.upgrade(SampleId, SamplePackage));
    }
    EXPECT_EQ(window->addins().find(SampleId)->Status, addinstatus::Uninstalling);
    EXPECT_TRUE(QFileInfo::exists(addinFolder(QStringLiteral("sample-2/addin.xml"))));

    leaveMain();
    // On close the old folder goes, leaving only "sample-2".
    EXPECT_EQ(QDir(addinFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("sample-2")});
    openMain();
    ASSERT_NE(window->addins().find(SampleId), nullptr);
    // Compared in cleaned form, since the joined path may carry doubled separators.
    EXPECT_EQ(window->addins().find(SampleId)->Folder,
              QDir::cleanPath(addinFolder(QStringLiteral("sample-2"))));
    EXPECT_NE(action(QStringLiteral("mnuSampleGreet")), nullptr);
}

// Runs every test once per engine from testEngines, naming each instance with engineName.
INSTANTIATE_TEST_SUITE_P(Engines, AddinMainWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
