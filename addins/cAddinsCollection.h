#pragma once

#include "AddinShortcut.h"
#include "cAddin.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

// Every add-in of the program, in the order of their folders' names. The main window owns the one
// collection (as its child object, where the add-in manager finds it), loads it at start, offers its
// menu items and toolbar commands and hands it the keys nobody else takes.
class cAddinsCollection : public QObject {
    Q_OBJECT
public:
    using AddinList = std::vector<std::unique_ptr<cAddin>>;

    explicit cAddinsCollection(QObject* parent = nullptr);
    ~cAddinsCollection() override;

    QString Path;
    QString ConfigFile;
    QObject* MainForm = nullptr;
    // How "Program" shortcuts start their programs (the main window's way); none starts nothing.
    AddinProgramStarter ProgramStarter;

    const AddinList& Addins() const { return m_addins; }
    cAddin* find(const QString& id) const;
    AddinList::const_iterator begin() const { return m_addins.begin(); }
    AddinList::const_iterator end() const { return m_addins.end(); }

    // Takes an add-in installed while the program runs: listed, active from the next start.
    cAddin& adopt(std::unique_ptr<cAddin> addin);

    void Clear();
    // Loads every sub-folder of strPath (or of Path) that holds ConfigFile. A description that does
    // not load or an id already taken leaves that add-in out, with a line in the day's log file; an
    // add-in whose component does not load stays, and calls to that component do nothing.
    void LoadAddins(const QString& strPath = {});
    // Every extension whose path lies at or below path: add-ins in order, extensions in document order.
    void GetExtensByPath(const QString& path, std::vector<const cExtension*>& cols) const;
    // Runs one shortcut; one that does not parse, or of another kind, does nothing.
    void ExcuteExtenShortcut(const QString& sClass, const QString& sShortcut);
    // Every add-in's start-up actions, add-ins in order, actions in document order.
    void RunStartupActions();
    // Whether an item of that element name and id lies at the path.
    bool TakesKey(const QString& path, const QString& itemName, const QString& key) const;
    // A clicked key: the shortcut of every item of that element name and id at the path.
    void DispatchToExtension(const QString& path, const QString& itemName, const QString& key);
    // Removes the add-ins marked for removal (components unloaded, folders deleted), then lets go of
    // the other add-ins' components. Runs when the main window closes.
    void RemoveMarked();

private:
    void loadAddin(const QString& file);
    void callInterface(const QString& sClass, const ParsedShortcut& shortcut);
    void startProgram(const ParsedShortcut& shortcut);

    AddinList m_addins;
};
