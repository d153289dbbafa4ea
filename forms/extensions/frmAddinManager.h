#pragma once

#include "PackageUnpacker.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class cAddin;
class cAddinsCollection;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The add-in manager: the main window's add-ins as a tree with their pictures; installs packages
// (active at the next start), marks add-ins for removal when the main window closes, upgrades one
// from a package and runs an add-in's option action.
class frmAddinManager : public QDialog {
    Q_OBJECT
public:
    // Works on the add-ins of parent (the main window); without them it lists nothing.
    explicit frmAddinManager(QWidget* parent = nullptr);

    // Each asks first, as the buttons do after their file dialogue; false when nothing changed.
    bool install(const QString& package);
    bool uninstall(const QString& id);
    bool upgrade(const QString& id, const QString& package);
    void runOption(const QString& id);

    QTreeWidget* tree() const { return m_tvAddins; }
    // The node of an add-in: key "K" + id.
    QTreeWidgetItem* node(const QString& id) const;

protected:
    // Closing (关闭, Escape, the window's button) during an unpack asks whether to stop it first.
    void done(int result) override;

private:
    // Why an unpacked add-in is not taken (a notice), or nothing when it is.
    using Refusal = std::function<std::optional<QString>(const cAddin&)>;
    std::unique_ptr<cAddin> unpack(const QString& package, const Refusal& refusal);
    void showAddin(const cAddin& addin, const QString& note);
    void selectionChanged();
    cAddin* selectedAddin() const;
    QString choosePackage();

    cAddinsCollection* m_addins;
    QTreeWidget* m_tvAddins;
    QLabel* m_lblPicture;
    QLabel* m_lblDescription;
    QPushButton* m_cmdUnInstall;
    QPushButton* m_cmdUpgrade;
    QPushButton* m_cmdOption;
    PackageUnpacker m_unpacker;
};
