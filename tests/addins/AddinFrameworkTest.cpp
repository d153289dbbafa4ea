/*
 * Tests the add-in framework: parsing of shortcut texts, expansion of placeholder arguments from
 * session state, extension path matching, and a cAddinsCollection fixture that loads add-ins from
 * folders under a temporary program folder. The fixture replaces starting a program with a
 * recorder and replaces message display with a scripted service. Tests can then inspect the
 * started programs, the shown messages and the 'calls' property of each loaded recording
 * component. Tests reset shared state before and after running, because the code under test reads
 * globals such as gEnv, gstrOperNo and gCodeCache.
 */
#include "AddinDispatch.h"
#include "AddinShortcut.h"
#include "CodeCache.h"
#include "RuntimeEnv.h"
#include "TestPaths.h"
#include "Version.h"
#include "basLibCommon.h"
#include "cAddinsCollection.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using testsupport::textRows;

// The class name under which the recording component is imported. GetAssemblyByKey and interface
// shortcuts look the component up by this name.
const QString Recording = QStringLiteral("RecordingAddin");

TEST(AddinShortcut, ParsesKindNameAndArgumentsOrNothing) {
    const struct {
        const char* text;
        bool parses;
        const char* kind;
        const char* name;
        QStringList arguments;
    } cases[] = {
        {"[Interface(Ping)]", true, "Interface", "Ping", {}},
        {"go [Program(bin/run.sh,a, b,)] now", true, "Program", "bin/run.sh", {"a", " b", ""}},
        {"[interface()]", true, "interface", "", {}},
        {"[Interface(Ping)", false, "", "", {}},
        {"[Interface(Ping]", false, "", "", {}},
        {"]Interface(Ping)[", false, "", "", {}},
        {"Interface(Ping)", false, "", "", {}},
        {"[Interface)Ping(]", false, "", "", {}},
        {"[Interface(Ping])", false, "", "", {}},
    };
    // Arguments are split on commas without trimming and keep a trailing empty entry, so 'a, b,'
    // yields 'a', ' b' and ''. Text around the brackets is ignored and the kind keeps its case. A
    // missing or misplaced bracket or parenthesis yields no value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = LIB_ParseShortcut(QString::fromUtf8(c.text));
        // ASSERT ends the test at the first mismatch, so the field checks below never read an
        // empty optional.
        ASSERT_EQ(parsed.has_value(), c.parses);
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->kind, QLatin1String(c.kind));
        EXPECT_EQ(parsed->name, QLatin1String(c.name));
        EXPECT_EQ(parsed->arguments, c.arguments);
    }
}

TEST(AddinShortcut, PlaceholdersStandForTheSessionValues) {
    testsupport::resetSharedState();
    gEnv.folders[folder::Program] = QStringLiteral("/opt/vellum/");
    gEnv.dbName = QStringLiteral("LIBDB");
    gEnv.dbUser = QStringLiteral("vellum");
    gEnv.dbPassword = QStringLiteral("db-secret");
    // Surrounding spaces and case in the operator number do not matter: ' root ' still finds the
    // ROOT row for %C001% and %C002%.
    gstrOperNo = QStringLiteral(" root ");
    gCodeCache[cache::Worker] = textRows({QStringLiteral("wkr_no"), QStringLiteral("wkr_name")},
                                         {{QStringLiteral("0001"), QStringLiteral("张三")},
                                          {QStringLiteral("ROOT"), QStringLiteral("系统管理员")}});
    // Parameter rows pair a code C with a value V. The expectations below read code 1 through
    // %D003% and code 99 through %D004%.
    gEnv.parameterRows = textRows({QStringLiteral("C"), QStringLiteral("V")},
                                  {{QStringLiteral("1"), QStringLiteral("青简图书馆")},
                                   {QStringLiteral("99"), QStringLiteral("1.0.1")}});
    QWidget mainForm;
    auto* label = new QLabel(&mainForm);
    label->setObjectName(QStringLiteral("lblStatusText"));
    const QString version = QStringLiteral("%1.%2.%3")
                                .arg(vellum::VersionMajor)
                                .arg(vellum::VersionMinor)
                                .arg(vellum::VersionRevision);
    const struct {
        const char* argument;
        QString value;
    } texts[] = {
        {"%A001%", QStringLiteral("/opt/vellum/")}, {"%a001%", QStringLiteral("/opt/vellum/")},
        {" %A001%", QStringLiteral(" %A001%")},     {"%A001% ", QStringLiteral("%A001% ")},
        {"%B002%", QStringLiteral("LIBDB")},        {"%B003%", QStringLiteral("vellum")},
        {"%B004%", QStringLiteral("db-secret")},    {"%C001%", QStringLiteral("ROOT")},
        {"%C002%", QStringLiteral("系统管理员")},   {"%D001%", version},
        {"%D003%", QStringLiteral("青简图书馆")},   {"%D004%", QStringLiteral("1.0.1")},
        {"%e001%", QStringLiteral("VELLUM 3.5")},   {"%E002%", QStringLiteral("vellum-tests")},
        {"%X001%", QStringLiteral("%X001%")},       {"plain", QStringLiteral("plain")},
    };
    // Placeholder letters are matched without case, but only an argument that is exactly a
    // placeholder is replaced. A leading or trailing space leaves the text unchanged, and so does
    // an unknown code such as %X001%.
    for (const auto& [argument, value] : texts)
        EXPECT_EQ(LIB_AddinArgument(QLatin1String(argument), &mainForm), QVariant(value)) << argument;

    // The %object% prefix, in any case, looks up a child of the main form by object name. It
    // yields the QObject pointer, or null when no child has that name.
    EXPECT_EQ(LIB_AddinArgument(QStringLiteral("%object%lblStatusText"), &mainForm).value<QObject*>(), label);
    EXPECT_EQ(LIB_AddinArgument(QStringLiteral("%OBJECT%missing"), &mainForm).value<QObject*>(), nullptr);
    // This placeholder yields a void* variant and not text.
    EXPECT_EQ(LIB_AddinArgument(QStringLiteral("%B001%"), &mainForm).metaType(),
              QMetaType::fromType<void*>());
    testsupport::resetSharedState();
}

TEST(AddinExtension, PathsAndChildKeys) {
    const cExtension menu(QStringLiteral("%frmMain%\\%MainMenu%"));
    const cExtension subMenu(QStringLiteral("%frmMain%\\%MainMenu%\\mnuTool"));
    const cExtension toolbar(QStringLiteral("%frmMain%\\%Toolbar%\\Standard"));
    const struct {
        const cExtension& extension;
        const char* path;
        bool valid;
    } paths[] = {
        {menu, "%frmMain%\\%MainMenu%", true},
        {menu, "%FRMMAIN%\\%mainmenu%", true},
        {subMenu, "%frmMain%\\%MainMenu%", true},
        {menu, "%frmMain%\\%MainMenu%\\mnuTool", false},
        {toolbar, "%frmMain%\\%MainMenu%", false},
        {toolbar, "%frmMain%", true},
        {menu, "%MainMenu%", false},
    };
    // ValidPath holds when the given path, compared without case, is the extension's own path or
    // one of its leading segments. A longer path, a different branch, or a later segment without
    // its prefix fails.
    for (const auto& [extension, path, valid] : paths)
        EXPECT_EQ(extension.ValidPath(QLatin1String(path)), valid)
            << extension.Path().toStdString() << " " << path;

    // GetChildPathKey returns the segment that follows the named one, compared without case. It
    // returns empty when the named segment is last or absent.
    EXPECT_EQ(menu.GetChildPathKey(QStringLiteral("%MainMenu%")), QString());
    EXPECT_EQ(subMenu.GetChildPathKey(QStringLiteral("%mainmenu%")), QStringLiteral("mnuTool"));
    EXPECT_EQ(toolbar.GetChildPathKey(QStringLiteral("%MainMenu%")), QString());
    EXPECT_EQ(toolbar.GetChildPathKey(QStringLiteral("%Toolbar%")), QStringLiteral("Standard"));

    cExtenItem item;
    // Attribute names are matched without case, and the first of two clashing names wins. A
    // missing attribute gives the supplied default.
    item.SetAttributeValue({{QStringLiteral("Shortcut"), QStringLiteral("first")},
                            {QStringLiteral("SHORTCUT"), QStringLiteral("second")}});
    EXPECT_EQ(item.GetAttributeValue(QStringLiteral("shortcut")), QStringLiteral("first"));
    EXPECT_EQ(item.GetAttributeValue(QStringLiteral("label"), QStringLiteral("none")),
              QStringLiteral("none"));
}

// Add-in folders under a temporary program folder, each with its own copy of the recording component.
class AddinCollection : public testing::Test {
protected:
    void SetUp() override {
        testsupport::resetSharedState();
        setMessageService(&messages);
        ASSERT_TRUE(dir.isValid());
        // gEnv.folders is filled from the temporary path. The log folder it names must exist
        // before logText can read the lines the code under test writes.
        LIB_BuildFolderTable(dir.path());
        ASSERT_TRUE(QDir().mkpath(gEnv.folders[folder::Log]));
        addins.ConfigFile = QStringLiteral("addin.xml");
        addins.MainForm = &mainForm;
        // No program is really started: each request is recorded, and startSucceeds decides the
        // outcome that is reported.
        addins.ProgramStarter = [this](const QString& program, const QStringList& arguments,
                                       const QProcessEnvironment& environment) {
            started.push_back({program, arguments, environment});
            return startSucceeds;
        };
        // A status label on the main form gives %OBJECT%lblStatusText something to find.
        auto* label = new QLabel(&mainForm);
        label->setObjectName(QStringLiteral("lblStatusText"));
    }
    void TearDown() override { testsupport::resetSharedState(); }

    QString root() const { return dir.filePath(QStringLiteral("addins")); }

    // An add-in whose description's root holds id and the rest; it imports the recording component.
    void addAddin(const QString& folderName, const QString& id, const QString& body = {}) {
        // Each folder gets the same description shape. body adds Initialize, Extension or Option
        // elements inside the root.
        writeAddin(folderName,
                   QStringLiteral("<AddIn id=\"%1\" name=\"%1\"><Runtime><Import assembly=\"recording.so\" "
                                  "class=\"RecordingAddin\"/></Runtime>%2</AddIn>")
                       .arg(id, body));
    }

    void writeAddin(const QString& folderName, const QString& description) {
        const QString folderPath = root() + QLatin1Char('/') + folderName;
        ASSERT_TRUE(QDir().mkpath(folderPath));
        // Each folder gets its own copy of the recording library, and test 973 relies on each
        // add-in having its own component object.
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(VELLUM_TEST_ADDIN), folderPath + QStringLiteral("/recording.so")));
        QFile file(folderPath + QStringLiteral("/addin.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(description.toUtf8());
    }

    QStringList ids() const {
        QStringList out;
        for (const auto& addin : addins)
            out << addin->id;
        return out;
    }

    QObject* component(const QString& id) const {
        const cAddin* addin = addins.find(id);
        // Null when the add-in is absent, lacks the Recording assembly, or its component did not
        // load.
        const cAssembly* assembly = addin != nullptr ? addin->GetAssemblyByKey(Recording) : nullptr;
        return assembly != nullptr ? assembly->object() : nullptr;
    }

    QStringList calls(const QString& id) const {
        const QObject* object = component(id);
        // 'none' tells a missing component apart from one that recorded no calls.
        return object != nullptr ? object->property("calls").toStringList()
                                 : QStringList{QStringLiteral("none")};
    }

    QString logText() const {
        // Reads the log file named by today's date, or returns empty text when none was written.
        QFile log(gEnv.folders[folder::Log] + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                  QStringLiteral("_Log.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    struct Started {
        QString program;
        QStringList arguments;
        QProcessEnvironment environment;
    };

    QTemporaryDir dir;
    QWidget mainForm;
    cAddinsCollection addins;
    ScriptedMessageService messages;
    std::vector<Started> started;
    bool startSucceeds = true;
};

TEST_F(AddinCollection, LoadsTheFoldersInNameOrderAndLeavesTheFaultyOnesOutWithALogLine) {
    addAddin(QStringLiteral("b"), QStringLiteral("second"));
    writeAddin(QStringLiteral("a"),
               QStringLiteral("<addin ID=\"first\"><RUNTIME><import ASSEMBLY=\"recording.so\" "
                              "Class=\"RecordingAddin\"/></RUNTIME></addin>"));
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/c-empty")));
    // The unclosed Runtime element and a second folder reusing the id 'second' are both left out,
    // and each gets a log line naming its addin.xml.
    writeAddin(QStringLiteral("d-broken"), QStringLiteral("<AddIn id=\"broken\"><Runtime></AddIn>"));
    addAddin(QStringLiteral("g-twin"), QStringLiteral("second"));

    // A trailing slash on the root is accepted; Path is stored without it.
    addins.LoadAddins(root() + QLatin1Char('/'));

    EXPECT_EQ(addins.Path, root());
    // Folder-name order loads 'a' (id first) before 'b', and the duplicate id in g-twin loses to
    // the earlier folder b.
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_NE(component(QStringLiteral("first")), nullptr)
        << "element and attribute names without regard to case";
    for (const auto& addin : addins)
        EXPECT_EQ(addin->Status, addinstatus::Loaded);
    const QString log = logText();
    for (const char* folderName : {"d-broken", "g-twin"})
        EXPECT_TRUE(log.contains(QLatin1String(folderName) + QStringLiteral("/addin.xml"))) << folderName;
    EXPECT_FALSE(log.contains(QStringLiteral("c-empty")))
        << "a folder without a description is skipped silently";
    // Load faults are only logged; no message box is shown.
    EXPECT_TRUE(messages.shown().empty());
}

// Its menus and programs work; calls to the component that did not load do nothing.
TEST_F(AddinCollection, AnAddinWhoseComponentDoesNotLoadStaysWithoutIt) {
    // %1 is filled per add-in with the class its component should have, so each MenuItem names the
    // class that failed to load.
    const QString items =
        QStringLiteral("<Extension path=\"%frmMain%\\%MainMenu%\">"
                       "<MenuItem id=\"mnuRun\" Shortcut=\"[Program(tools/run.sh,%C001%)]\"/>"
                       "<MenuItem id=\"mnuPing\" class=\"%1\" Shortcut=\"[Interface(Ping)]\"/></Extension>");
    writeAddin(QStringLiteral("a-missing"),
               QStringLiteral("<AddIn id=\"missing\"><Runtime><Import assembly=\"gone.so\" "
                              "class=\"RecordingAddin\"/></Runtime>%1</AddIn>")
                   .arg(items.arg(Recording)));
    writeAddin(QStringLiteral("b-class"),
               QStringLiteral("<AddIn id=\"class\"><Runtime><Import assembly=\"recording.so\" "
                              "class=\"OtherClass\"/></Runtime>%1</AddIn>")
                   .arg(items.arg(QStringLiteral("OtherClass"))));
    addAddin(QStringLiteral("c-loaded"), QStringLiteral("loaded"));
    gstrOperNo = QStringLiteral("ROOT");

    addins.LoadAddins(root());

    EXPECT_EQ(ids(),
              (QStringList{QStringLiteral("missing"), QStringLiteral("class"), QStringLiteral("loaded")}));
    // Each component that fails to load shows one error box naming its class, in folder order.
    ASSERT_EQ(messages.shown().size(), 2u);
    const QString shownTexts[] = {QStringLiteral("装载RecordingAddin对象失败！"),
                                  QStringLiteral("装载OtherClass对象失败！")};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(messages.shown()[i].title, QStringLiteral("错误提示"));
        EXPECT_EQ(messages.shown()[i].text, shownTexts[i]);
    }
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("a-missing/gone.so"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("OtherClass"))) << log.toStdString();
    const cAssembly* missing = addins.find(QStringLiteral("missing"))->GetAssemblyByKey(Recording);
    ASSERT_NE(missing, nullptr);
    // The assembly entry stays in place with a null object, so lookups find it but calls through
    // it reach nothing.
    EXPECT_EQ(missing->object(), nullptr);

    addins.DispatchToExtension(AddinMenuPath, AddinMenuItem, QStringLiteral("mnuRun"));
    // Both failed add-ins carry mnuRun and the loaded one has no items, so exactly two programs
    // start. %C001% expands to the operator number.
    ASSERT_EQ(started.size(), 2u) << "the program items of both add-ins whose component did not load";
    EXPECT_EQ(started[0].arguments, QStringList{QStringLiteral("ROOT")});
    addins.DispatchToExtension(AddinMenuPath, AddinMenuItem, QStringLiteral("mnuPing"));
    EXPECT_EQ(calls(QStringLiteral("loaded")), QStringList{QStringLiteral("Ping")})
        << "the one loaded component of the class answers; the others' calls do nothing";

    // Removal still works for an add-in without a component: its folder is deleted.
    addins.find(QStringLiteral("missing"))->Status = addinstatus::Uninstalling;
    addins.RemoveMarked();
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/a-missing")));
}

TEST_F(AddinCollection, InterfaceCallsGoToTheFirstAddinWithTheClass) {
    addAddin(QStringLiteral("a"), QStringLiteral("first"));
    addAddin(QStringLiteral("b"), QStringLiteral("second"));
    addins.LoadAddins(root());
    ASSERT_NE(component(QStringLiteral("first")), nullptr);
    ASSERT_NE(component(QStringLiteral("second")), nullptr);
    EXPECT_NE(component(QStringLiteral("first")), component(QStringLiteral("second")))
        << "each add-in keeps its own component";

    gstrOperNo = QStringLiteral("root");
    // Each shortcut goes to the first loaded add-in whose component has the class, so every call
    // lands on 'first'.
    addins.ExcuteExtenShortcut(Recording, QStringLiteral("[Interface(Ping)]"));
    // ' %C001%' keeps its leading space and so is passed unexpanded. The two empty trailing
    // entries arrive as empty strings, which gives five arguments after Texts.
    addins.ExcuteExtenShortcut(Recording, QStringLiteral("[interface(Texts,%c001%, %C001%,x,,)]"));
    addins.ExcuteExtenShortcut(Recording, QStringLiteral("[Interface(Number,42)]"));
    addins.ExcuteExtenShortcut(Recording, QStringLiteral("[Interface(Widget,%OBJECT%lblStatusText)]"));
    // A missing object name reaches the method as a null pointer, which the component records as
    // 'null'.
    addins.ExcuteExtenShortcut(Recording, QStringLiteral("[Interface(Widget,%OBJECT%missing)]"));
    // The failure inside Fail stays inside the component: the call is recorded, and
    // ExcuteExtenShortcut returns normally.
    addins.ExcuteExtenShortcut(Recording, QStringLiteral("[Interface(Fail)]"));

    EXPECT_EQ(calls(QStringLiteral("first")),
              (QStringList{QStringLiteral("Ping"), QStringLiteral("Texts|ROOT| %C001%|x||"),
                           QStringLiteral("Number|42"), QStringLiteral("Widget|lblStatusText"),
                           QStringLiteral("Widget|null"), QStringLiteral("Fail")}))
        << "a failure inside the add-in's method stays there";
    EXPECT_TRUE(calls(QStringLiteral("second")).isEmpty());
}

TEST_F(AddinCollection, ShortcutsThatCallNothing) {
    addAddin(QStringLiteral("a"), QStringLiteral("first"));
    addins.LoadAddins(root());
    const char* shortcuts[] = {
        "[Interface(Ping)",             // no "]"
        "[Interface(Ping]",             // no ")"
        "[Interface(Six,1,2,3,4,5,6)]", // more than five arguments
        "[Interface(Texts,1,2)]",       // no method of that name takes two
        "[Interface(Number,many)]",     // the argument does not fit the parameter
        "[Interface(Number,%OBJECT%lblStatusText)]",
        "[Interface(Widget,text)]",
        "[Interface(Missing)]",
        "[Other(Ping)]",
    };
    for (const char* shortcut : shortcuts)
        addins.ExcuteExtenShortcut(Recording, QLatin1String(shortcut));
    // An unknown class calls nothing and shows nothing.
    addins.ExcuteExtenShortcut(QStringLiteral("NoSuchClass"), QStringLiteral("[Interface(Ping)]"));
    EXPECT_TRUE(calls(QStringLiteral("first")).isEmpty())
        << calls(QStringLiteral("first")).join(' ').toStdString();
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(AddinCollection, ProgramsGetTheirArgumentsAsAListAndThePasswordInTheEnvironment) {
    addAddin(QStringLiteral("a"), QStringLiteral("first"));
    addins.LoadAddins(root());
    gstrOperNo = QStringLiteral("ROOT");
    gEnv.dbPassword = QStringLiteral("db secret");

    // A Program shortcut passes its arguments as a list, so '4 5' stays one argument. No component
    // of the class is called.
    addins.ExcuteExtenShortcut(Recording, QStringLiteral("[Program(Six,1,2,3,4 5,%C001%,6)]"));
    // A relative path is resolved against the Program folder. %b004% becomes an empty argument,
    // and the password goes into the AddinPasswordVariable environment entry instead.
    addins.ExcuteExtenShortcut({}, QStringLiteral("[PROGRAM(tools/report.sh,%b004%,%A001%)]"));

    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].program, QStringLiteral("Six")) << "a bare name is looked up on PATH";
    EXPECT_EQ(started[0].arguments, (QStringList{"1", "2", "3", "4 5", "ROOT", "6"}));
    EXPECT_FALSE(started[0].environment.contains(QLatin1String(AddinPasswordVariable)));
    EXPECT_TRUE(calls(QStringLiteral("first")).isEmpty()) << "a program shortcut calls no component";

    EXPECT_EQ(started[1].program, gEnv.folders[folder::Program] + QStringLiteral("tools/report.sh"));
    EXPECT_EQ(started[1].arguments, (QStringList{QString(), gEnv.folders[folder::Program]}));
    EXPECT_EQ(started[1].environment.value(QLatin1String(AddinPasswordVariable)),
              QStringLiteral("db secret"));

    // A start that fails shows one error box.
    startSucceeds = false;
    addins.ExcuteExtenShortcut({}, QStringLiteral("[Program(/no/such/program)]"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("错误提示"));
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("外部调用执行失败！"));
}

TEST_F(AddinCollection, StartupActionsRunInOrderAndClickedKeysReachTheirItems) {
    addAddin(QStringLiteral("a"), QStringLiteral("first"),
             QStringLiteral(
                 "<Initialize><Process shortcut=\"[Interface(Number,1)]\" class=\"RecordingAddin\"/>"
                 "<Process shortcut=\"[Interface(Number,2)]\" class=\"RecordingAddin\"/></Initialize>"
                 "<Extension path=\"%frmMain%\\%MainMenu%\\mnuTool\">"
                 "<MenuItem id=\"mnuPing\" class=\"RecordingAddin\" Shortcut=\"[Interface(Ping)]\"/>"
                 "<CommandItem id=\"mnuPing\" class=\"RecordingAddin\" Shortcut=\"[Interface(Number,9)]\"/>"
                 "</Extension>"
                 "<Option ShortCut=\"[Interface(Number,7)]\" Class=\"RecordingAddin\"/>"));
    addAddin(
        QStringLiteral("b"), QStringLiteral("second"),
        QStringLiteral("<Initialize><Process shortcut=\"[Interface(Number,3)]\" class=\"RecordingAddin\"/>"
                       "</Initialize>"));
    addins.LoadAddins(root());
    // Initialize actions run in load order, add-in by add-in. Each goes to the first add-in with
    // the class, so all three land on 'first'.
    addins.RunStartupActions();
    EXPECT_EQ(calls(QStringLiteral("first")), (QStringList{"Number|1", "Number|2", "Number|3"}))
        << "every action goes to the first add-in with the class";

    // Dispatch compares the item kind without case and needs the item's extension to fall under
    // the given path. mnuOther matches no item and the toolbar path matches no extension, so only
    // one Ping follows.
    addins.DispatchToExtension(QStringLiteral("%frmMain%\\%MainMenu%"), QStringLiteral("menuitem"),
                               QStringLiteral("mnuPing"));
    addins.DispatchToExtension(QStringLiteral("%frmMain%\\%MainMenu%"), QStringLiteral("MenuItem"),
                               QStringLiteral("mnuOther"));
    addins.DispatchToExtension(QStringLiteral("%frmMain%\\%Toolbar%\\Standard"),
                               QStringLiteral("CommandItem"), QStringLiteral("mnuPing"));
    // mid(3) skips the three startup calls.
    EXPECT_EQ(calls(QStringLiteral("first")).mid(3), QStringList{"Ping"});

    const cAddin* first = addins.find(QStringLiteral("first"));
    // The Option element is kept as the add-in's option action; its Number 7 was not run at load
    // or startup.
    ASSERT_TRUE(first->OptionAction.has_value());
    EXPECT_EQ(first->OptionAction->ShortCut, QStringLiteral("[Interface(Number,7)]"));
    std::vector<const cExtension*> extensions;
    addins.GetExtensByPath(QStringLiteral("%frmMain%\\%MainMenu%"), extensions);
    ASSERT_EQ(extensions.size(), 1u);
    // The MenuItem and the CommandItem share the id mnuPing, and both stay in the single extension
    // under the menu path.
    EXPECT_EQ(extensions[0]->Items.size(), 2u);
}

TEST_F(AddinCollection, MarkedAddinsAreRemovedAndTheOthersReleased) {
    addAddin(QStringLiteral("a"), QStringLiteral("first"));
    addAddin(QStringLiteral("b"), QStringLiteral("second"));
    addins.LoadAddins(root());
    addins.find(QStringLiteral("first"))->Status = addinstatus::Uninstalling;

    addins.RemoveMarked();

    EXPECT_EQ(ids(), QStringList{QStringLiteral("second")});
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/a")));
    EXPECT_TRUE(QFileInfo::exists(root() + QStringLiteral("/b/addin.xml")));
    // RemoveMarked also releases the components of the add-ins it keeps.
    EXPECT_EQ(component(QStringLiteral("second")), nullptr) << "released";
}

TEST_F(AddinCollection, AMarkedAddinReachedThroughALinkKeepsItsFilesAndIsLogged) {
    addAddin(QStringLiteral("c"), QStringLiteral("linked"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().rename(root() + QStringLiteral("/c"), outside));
    // The add-in folder becomes a symbolic link to a directory outside the add-in root.
    ASSERT_TRUE(QFile::link(outside, root() + QStringLiteral("/c")));
    addins.LoadAddins(root());
    ASSERT_NE(addins.find(QStringLiteral("linked")), nullptr);
    addins.find(QStringLiteral("linked"))->Status = addinstatus::Uninstalling;

    addins.RemoveMarked();

    // Removal through a link leaves the target's files in place and writes the log line this test
    // searches for.
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/addin.xml")));
    EXPECT_TRUE(logText().contains(QStringLiteral("未删除"))) << qPrintable(logText());
}

} // namespace
