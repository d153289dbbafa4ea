/*
 * Loads add-ins from the sub-folders of one folder into an owned list and runs the shortcuts their
 * descriptions name. Loading goes folder by folder in name order, so when two add-ins share an id
 * the one in the earlier folder stays. Shortcuts come from start-up actions or from keys
 * dispatched to extensions; each is parsed and sent either to the first live component of the
 * named class or to the program starter. When the main window closes, RemoveMarked unloads and
 * deletes marked add-ins and releases the rest.
 */
#include "cAddinsCollection.h"

#include "LogFile.h"
#include "PackageArchive.h"
#include "RuntimeEnv.h"

#include <QDir>
#include <QFileInfo>

namespace {

void logLeftOut(const QString& file, const QString& reason) {
    LIB_WriteLogFile(QStringLiteral("插件%1未装载：%2").arg(QDir::toNativeSeparators(file), reason),
                     logmode::Append);
}

// The element name matches without regard to case, the id only exactly.
bool takesKey(const cExtenItem& item, const QString& itemName, const QString& key) {
    return item.Name.compare(itemName, Qt::CaseInsensitive) == 0 &&
           item.GetAttributeValue(QStringLiteral("id")) == key;
}

// A program named with a relative path is in the program folder; a bare name is looked up on PATH.
QString programPath(const QString& name) {
    // Example: "run.exe" and "/opt/x/run" stay as they are, while "tools/run.exe" becomes the
    // program folder's path with "tools/run.exe" appended directly.
    if (!name.contains(QLatin1Char('/')) || QFileInfo(name).isAbsolute())
        return name;
    return gEnv.folders[folder::Program] + name;
}

} // namespace

cAddinsCollection::cAddinsCollection(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("cAddinsCollection"));
}

cAddinsCollection::~cAddinsCollection() = default;

cAddin* cAddinsCollection::find(const QString& id) const {
    for (const auto& addin : m_addins) {
        if (addin->id == id)
            return addin.get();
    }
    return nullptr;
}

cAddin& cAddinsCollection::adopt(std::unique_ptr<cAddin> addin) {
    m_addins.push_back(std::move(addin));
    return *m_addins.back();
}

void cAddinsCollection::Clear() {
    m_addins.clear();
}

void cAddinsCollection::LoadAddins(const QString& strPath) {
    // Clearing first makes a second call reload instead of adding duplicates; an empty strPath
    // keeps the Path from before.
    Clear();
    if (!strPath.isEmpty())
        Path = QDir::cleanPath(strPath);
    const QDir root(Path);
    for (const QString& sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString file = root.filePath(sub + QLatin1Char('/') + ConfigFile);
        if (QFileInfo::exists(file))
            loadAddin(file);
    }
}

void cAddinsCollection::loadAddin(const QString& file) {
    auto addin = std::make_unique<cAddin>();
    QString problem;
    if (addin->Initialize(file, true, &problem) != 0) {
        logLeftOut(file, problem);
        return;
    }
    // The id is checked against add-ins already loaded, after the description parsed, so of two
    // folders the later one in name order is left out.
    if (find(addin->id) != nullptr) {
        logLeftOut(file, QStringLiteral("标识%1已被另一插件使用").arg(addin->id));
        return;
    }
    addin->Status = addinstatus::Loaded;
    m_addins.push_back(std::move(addin));
}

// Appends to cols without clearing it.
void cAddinsCollection::GetExtensByPath(const QString& path, std::vector<const cExtension*>& cols) const {
    for (const auto& addin : m_addins) {
        for (const cExtension& extension : addin->Extensions) {
            if (extension.ValidPath(path))
                cols.push_back(&extension);
        }
    }
}

void cAddinsCollection::ExcuteExtenShortcut(const QString& sClass, const QString& sShortcut) {
    const auto shortcut = LIB_ParseShortcut(sShortcut);
    if (!shortcut)
        return;
    // Kinds compare without regard to case; any other kind does nothing.
    if (shortcut->kind.compare(InterfaceKind, Qt::CaseInsensitive) == 0)
        callInterface(sClass, *shortcut);
    else if (shortcut->kind.compare(ProgramKind, Qt::CaseInsensitive) == 0)
        startProgram(*shortcut);
}

// A component that did not load does not hide another add-in's of the same class.
void cAddinsCollection::callInterface(const QString& sClass, const ParsedShortcut& shortcut) {
    for (const auto& addin : m_addins) {
        // Arguments are resolved only once a live component is found, so placeholders are not read
        // when nothing would receive them.
        if (cAssembly* assembly = addin->GetAssemblyByKey(sClass);
            assembly != nullptr && assembly->object()) {
            QVariantList arguments;
            for (const QString& argument : shortcut.arguments)
                arguments << LIB_AddinArgument(argument, MainForm);
            assembly->CallProcessByName(shortcut.name, arguments);
            return;
        }
    }
}

// The database password goes into the environment: a command line is there for every user to read.
void cAddinsCollection::startProgram(const ParsedShortcut& shortcut) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList arguments;
    for (const QString& argument : shortcut.arguments) {
        // Example: arguments "%C001%,%B004%" give the operator number and an empty string on the
        // command line, with the password placed in the environment handed to the starter.
        if (LIB_IsPasswordPlaceholder(argument)) {
            environment.insert(QLatin1String(AddinPasswordVariable), gEnv.dbPassword);
            arguments << QString();
            continue;
        }
        arguments << LIB_AddinArgument(argument, MainForm).toString();
    }
    // A temporary cAssembly serves only as the program runner; the start goes through
    // ProgramStarter, and a missing or failing starter shows an error message.
    cAssembly program;
    program.ProgramPath = programPath(shortcut.name);
    program.RunExecute(arguments, environment, ProgramStarter);
}

void cAddinsCollection::RunStartupActions() {
    for (const auto& addin : m_addins) {
        for (const cAddinShortCut& action : addin->StartupActions)
            ExcuteExtenShortcut(action.Class, action.ShortCut);
    }
}

bool cAddinsCollection::TakesKey(const QString& path, const QString& itemName, const QString& key) const {
    std::vector<const cExtension*> extensions;
    GetExtensByPath(path, extensions);
    for (const cExtension* extension : extensions) {
        for (const cExtenItem& item : extension->Items) {
            if (takesKey(item, itemName, key))
                return true;
        }
    }
    return false;
}

void cAddinsCollection::DispatchToExtension(const QString& path, const QString& itemName,
                                            const QString& key) {
    std::vector<const cExtension*> extensions;
    GetExtensByPath(path, extensions);
    for (const cExtension* extension : extensions) {
        for (const cExtenItem& item : extension->Items) {
            // Unlike TakesKey, every matching item runs, so two add-ins taking one key both get
            // the command.
            if (takesKey(item, itemName, key))
                ExcuteExtenShortcut(item.GetAttributeValue(QStringLiteral("class")),
                                    item.GetAttributeValue(QStringLiteral("Shortcut")));
        }
    }
}

void cAddinsCollection::RemoveMarked() {
    for (auto it = m_addins.begin(); it != m_addins.end();) {
        cAddin& addin = **it;
        if (addin.Status != addinstatus::Uninstalling) {
            ++it;
            continue;
        }
        // Components are unloaded before the folder holding their files is deleted.
        for (const auto& [className, assembly] : addin.Assemblys)
            assembly->UnRegisteLibrary();
        if (!LIB_RemovePackageFolder(Path, addin.Folder))
            LIB_WriteLogFile(QStringLiteral("插件文件夹%1未删除：它不是插件目录下的文件夹")
                                 .arg(QDir::toNativeSeparators(addin.Folder)),
                             logmode::Append);
        // erase returns the next element, so the loop advances without skipping.
        it = m_addins.erase(it);
    }
    // The remaining add-ins' components lose their object pointers, but their libraries are not
    // unloaded.
    for (const auto& addin : m_addins) {
        for (const auto& [className, assembly] : addin->Assemblys)
            assembly->Release();
    }
}
