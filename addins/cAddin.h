#pragma once

#include "cAssembly.h"
#include "cExtension.h"

#include <QPixmap>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct DescriptionElement;

// What becomes of an add-in.
namespace addinstatus {
inline constexpr int Loaded = 1;
inline constexpr int Uninstalling = 2; // removed when the main window closes
} // namespace addinstatus

// One add-in: the folder that holds its description file, what the description says, and the
// components it imports.
class cAddin {
public:
    QString FileName;
    QString Folder;
    QString id;
    QString name;
    QString version;
    QString provider;
    QString url;
    QString description;
    QPixmap icon;
    QPixmap pic;
    // Keyed by component class name, in document order.
    std::vector<std::pair<QString, std::shared_ptr<cAssembly>>> Assemblys;
    std::vector<cExtension> Extensions;
    std::vector<cAddinShortCut> StartupActions;
    std::optional<cAddinShortCut> OptionAction;
    int Status = 0;

    // Reads the description file; with bLoad also its components, start-up actions, option action
    // and extensions. Returns 0, or -1 with the reason in problem when the file does not load or
    // parse. A component that does not load is shown to the operator, noted in the day's log and
    // kept without its object.
    short Initialize(const QString& strFileName, bool bLoad, QString* problem = nullptr);
    cAssembly* GetAssemblyByKey(const QString& sKey) const;

private:
    void readDescription(const DescriptionElement& root);
    void readComponents(const DescriptionElement& runtime);
    void readStartupActions(const DescriptionElement& initialize);
    void readExtension(const DescriptionElement& extension);
};
