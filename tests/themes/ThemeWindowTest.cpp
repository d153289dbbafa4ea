/*
 * Runs the main window against theme files placed in the program folder's themes directory and
 * checks what a theme changes: captions, colours, fonts and single controls, on the main window
 * and on child windows opened later. Each test writes or copies its themes before it opens the
 * window. The chosen theme id lives in the redirected settings store under StyleSetting. Leaving
 * through the confirmed close writes it, and the next opening reads it back. When the stored id
 * names no installed theme, another one is used. Every test runs once per database engine.
 */
#include "ChildWindow.h"
#include "ClientLauncher.h"
#include "MessageService.h"
#include "RuntimeEnv.h"
#include "StartAndExit.h"
#include "TestPaths.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "cThemesCollection.h"
#include "frmMain.h"
#include "support/WindowTest.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Shipped theme folders, one per theme, taken from the source tree and copied in by
// installShipped.
const QString ShippedThemes = QStringLiteral(VELLUM_SOURCE_DIR "/themes/shipped");
// Settings key holding the id of the chosen theme, as written on leaving and read on opening.
const QString StyleSetting = QStringLiteral("Settings/StyleID");

// The main window over the demo database, with the themes of the test in the program folder's "themes"
// and the test's own settings store.
class ThemeWindowTest : public testsupport::WindowTest {
protected:
    // Native user-scope settings are pointed at the temporary folder, so each test starts with an
    // empty store and leaves nothing in the real one.
    void SetUp() override {
        WindowTest::SetUp();
        // Nothing is prepared when the base fixture skipped or failed, and the test body does not
        // run in that case.
        if (IsSkipped() || HasFatalFailure())
            return;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        // A no-op exit handler keeps the library's exit path from ending the test process.
        // TearDown puts std::exit back.
        LIB_SetExitHandler([](int) {});
        themes = gEnv.folders[folder::Program] + QStringLiteral("themes/");
    }
    void TearDown() override {
        // The window is destroyed while the no-op exit handler is still installed and before the
        // base fixture tears down.
        window.reset();
        LIB_SetExitHandler([](int status) { std::exit(status); });
        WindowTest::TearDown();
    }

    // Copies every file of one shipped theme folder into a folder of the same name under themes. A
    // failed ASSERT here only returns from this helper.
    void installShipped(const QString& folderName) const {
        const QDir source(ShippedThemes + QLatin1Char('/') + folderName);
        ASSERT_TRUE(QDir().mkpath(themes + folderName));
        for (const QString& file : source.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(file), themes + folderName + QLatin1Char('/') + file));
    }

    // Writes the given XML as that folder's theme.xml. The QFile is closed when it goes out of
    // scope, so the file is complete before openMain reads it.
    void writeTheme(const QString& folderName, const QByteArray& xml) const {
        ASSERT_TRUE(QDir().mkpath(themes + folderName));
        QFile file(themes + folderName + QStringLiteral("/theme.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
    }

    // Replaces any earlier window with a new main window. Themes must be in place before this
    // call.
    frmMain& openMain() {
        window = std::make_unique<frmMain>();
        window->show();
        return *window;
    }

    // Leaves the program the operator's way ("QCM000" answered with OK), which ends the session; the
    // next start connects again.
    void leave() {
        // The OK answer is queued before close so that the confirmation question is accepted.
        // close returns true only if the window really closed.
        messages.answerNext(MsgOk);
        ASSERT_TRUE(window->close());
        window.reset();
        // A return of 0 means the new connection succeeded, which later settings reads and the
        // next openMain rely on.
        ASSERT_EQ(LIB_DB_Connect(), 0);
    }

    QColor colour(const QWidget* widget, QPalette::ColorRole role) const {
        return widget->palette().color(role);
    }
    // Looks the control up by object name anywhere under the main window. The result is null if no
    // such control exists.
    QWidget* control(const char* name) const { return window->findChild<QWidget*>(QLatin1String(name)); }

    QTemporaryDir settingsDir;
    QString themes;
    std::unique_ptr<frmMain> window;
};

using ThemeWindowOnEngines = ThemeWindowTest;

TEST_P(ThemeWindowOnEngines, ChangesTheFrameAtStartAndTheWindowsOpenedLater) {
    writeTheme(QStringLiteral("ksui.vellum.sys.theme.test"), R"(<Theme id="DefaultTheme" name="Test">
  <Form id="frmBaseCode">
    <FormTheme><ApplyParam>
      <Property><Name>Caption</Name><Type>String</Type><Value>代码表（主题）</Value></Property>
      <Property><Name>BackColor</Name><Type>RGBColor</Type><Value>0,0,255</Value></Property>
      <Property><Name>FontSize</Name><Type>Integer</Type><Value>15</Value></Property>
    </ApplyParam></FormTheme>
    <Controls><Control id="spdCode" index="2"><ApplyParam>
      <Property><Name>BackColor</Name><Type>RGBColor</Type><Value>255,0,0</Value></Property>
    </ApplyParam></Control></Controls>
  </Form>
  <Form id="frmUnLock"><FormTheme><ApplyParam>
    <Property><Name>Caption</Name><Type>String</Type><Value>解锁（主题）</Value></Property>
  </ApplyParam></FormTheme></Form>
  <Form id="frmMain">
    <Controls><Control id="tvSystem" index=""><ApplyParam>
      <Property><Name>ForeColor</Name><Type>StrColor</Type><Value>&amp;HFF8000</Value></Property>
    </ApplyParam></Control></Controls>
  </Form>
</Theme>)");
    openMain();
    // The StrColor value &HFF8000 reads as blue, green, red: FF blue, 80 green, 00 red. That gives
    // QColor(0x00, 0x80, 0xFF).
    EXPECT_EQ(colour(control("tvSystem"), QPalette::Text), QColor(0x00, 0x80, 0xFF));
    // The first child of the first top-level node. It must carry no foreground of its own, so it
    // shows the tree's themed text colour.
    const QTreeWidgetItem* usable =
        window->findChild<QTreeWidget*>(QStringLiteral("tvSystem"))->topLevelItem(0)->child(0);
    EXPECT_FALSE(usable->data(0, Qt::ForegroundRole).isValid())
        << "a usable node takes the tree's theme colour";

    window->runMenuCommand(QStringLiteral("mnuSystemBaseCode"));
    ChildWindow* codes = window->activeChild();
    ASSERT_NE(codes, nullptr);
    // A theme written after the window opened still reaches the code table form opened from the
    // menu: caption, window colour and font size.
    EXPECT_EQ(codes->windowTitle(), QStringLiteral("代码表（主题）"));
    EXPECT_EQ(colour(codes, QPalette::Window), QColor(Qt::blue));
    EXPECT_EQ(codes->font().pointSize(), 15);
    // Control index "2" selects spdCode2 alone, so spdCode1 keeps its own base colour. An empty
    // index, as for tvSystem, names the control as it stands.
    EXPECT_EQ(colour(codes->findChild<QWidget*>(QStringLiteral("spdCode2")), QPalette::Base),
              QColor(Qt::red));
    EXPECT_NE(colour(codes->findChild<QWidget*>(QStringLiteral("spdCode1")), QPalette::Base),
              QColor(Qt::red));
}

TEST_P(ThemeWindowOnEngines, TheChosenThemeSurvivesARestart) {
    installShipped(QStringLiteral("ksui.vellum.sys.theme.default"));
    installShipped(QStringLiteral("ksui.vellum.sys.theme.contrast"));
    openMain();
    // The id DefaultTheme is the one selected on first start here. Its frame colour is 240,240,240
    // until applyTheme switches to HighContrast.
    auto* collection = cThemesCollection::of(window.get());
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->SelectedItem()->id(), QStringLiteral("DefaultTheme"));
    EXPECT_EQ(colour(window.get(), QPalette::Window), QColor(240, 240, 240));

    ASSERT_TRUE(collection->applyTheme(QStringLiteral("HighContrast")));
    EXPECT_EQ(colour(window.get(), QPalette::Window), QColor(Qt::black));
    leave();
    // Leaving stored the theme that was applied at runtime, not the one selected at startup.
    EXPECT_EQ(LIB_UserSettings()->value(StyleSetting).toString(), QStringLiteral("HighContrast"));

    openMain();
    EXPECT_EQ(window->styleId(), QStringLiteral("HighContrast"));
    EXPECT_EQ(colour(window.get(), QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(colour(control("tvTools"), QPalette::Text), QColor(Qt::yellow));
    EXPECT_EQ(colour(window->menuBar(), QPalette::ButtonText), QColor(Qt::white))
        << "readable on the black bar";
    EXPECT_TRUE(window->font().bold());
    window->runMenuCommand(QStringLiteral("mnuCirculateCircBase"));
    ASSERT_NE(window->activeChild(), nullptr);
    EXPECT_EQ(colour(window->activeChild()->findChild<QWidget*>(QStringLiteral("spdCode0")), QPalette::Base),
              QColor(Qt::black));
}

// Only HighContrast is installed and the stored id "Removed" matches no theme, so HighContrast is
// used instead and is stored on leaving.
TEST_P(ThemeWindowOnEngines, AStoredThemeThatIsGoneGivesWayToTheFirst) {
    installShipped(QStringLiteral("ksui.vellum.sys.theme.contrast"));
    LIB_UserSettings()->setValue(StyleSetting, QStringLiteral("Removed"));
    openMain();
    EXPECT_EQ(window->styleId(), QStringLiteral("HighContrast"));
    leave();
    EXPECT_EQ(LIB_UserSettings()->value(StyleSetting).toString(), QStringLiteral("HighContrast"));
}

// One instance per engine from testEngines, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ThemeWindowOnEngines, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
