/*
 * Dialog over the parent's `cThemesCollection`: a tree of themes keyed "K" + id, a picture and
 * detail pane, and five buttons built from one table. Install and upgrade unpack a package
 * synchronously through `unpack` and read a `cTheme` from its description file. Install then adds
 * the theme to the collection; upgrade swaps folders and replaces the entry; uninstall deletes the
 * folder, then the entry. After each change `fillTree` rebuilds the tree, and `select` picks the
 * changed theme again.
 */
#include "frmThemeManager.h"

#include "LibMsg.h"
#include "MessageService.h"
#include "PackageArchive.h"
#include "WindowRegistry.h"
#include "cThemesCollection.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmThemeManager)

namespace {

const QString PackageFilter = QStringLiteral("主题文件 (*.htz);;所有文件(*.*)");
const QString InstallTitle = QStringLiteral("选择要安装的界面主题");
const QString UpgradeTitle = QStringLiteral("选择升级用的界面主题");
const QString InvalidPackage = QStringLiteral("界面主题文件无效！");
const QString ErrorTitle = QStringLiteral("错误提示");
const QString NoteTitle = QStringLiteral("提示");
// Folders of installed packages that do not name a theme folder themselves get this in front.
const QString InstalledFolderPrefix = QStringLiteral("ksui.vellum.sys.theme.");
// An upgrade unpacks beside the theme under a name that never qualifies as a theme folder.
const QString UpgradeFolderPrefix = QStringLiteral(".upgrade-");
// Holds the installed folder while the upgraded one moves into its place.
const QString PreviousFolderPrefix = QStringLiteral(".previous-");
// The picture label has this fixed size; pictures are scaled into it keeping their aspect ratio.
constexpr QSize PictureSize(160, 120);

int tell(MsgKind kind, const QString& title, const QString& text) {
    return messageService().show({.kind = kind, .title = title, .text = text});
}

QString nodeKey(const cTheme& theme) {
    // The same key `currentTheme` strips with `mid(1)` and `select` builds again.
    return QLatin1Char('K') + theme.id();
}

// The installed folder moves aside for the new one, and comes back when the new one cannot move in.
bool swapFolders(const QString& folder, const QString& incoming, const QString& aside) {
    QDir dir;
    // The old folder moves aside first, since a rename onto an existing folder fails. If the new
    // folder then cannot move in, the first rename is undone and false is returned.
    if (!dir.rename(folder, aside))
        return false;
    if (dir.rename(incoming, folder))
        return true;
    dir.rename(aside, folder);
    return false;
}

} // namespace

// `of(parent)` can give null. Install is then disabled and the tree stays empty.
frmThemeManager::frmThemeManager(QWidget* parent)
    : QDialog(parent), m_themes(cThemesCollection::of(parent)), m_tree(new QTreeWidget(this)),
      m_picture(new QLabel(this)), m_details(new QLabel(this)) {
    setWindowTitle(QStringLiteral("界面主题管理"));
    m_tree->setObjectName(QStringLiteral("tvThemes"));
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(24, 24));
    m_picture->setObjectName(QStringLiteral("picTheme"));
    m_picture->setFixedSize(PictureSize);
    m_picture->setAlignment(Qt::AlignCenter);
    m_details->setObjectName(QStringLiteral("lblDetails"));
    m_details->setWordWrap(true);
    m_details->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Every button gets an object name, because `enableCommands` finds the buttons by those names.
    const struct {
        const char* name;
        const char* caption;
        std::function<void()> run;
    } commands[] = {
        {"cmdInstall", "安装(&I)", [this] { install(choosePackage(InstallTitle)); }},
        {"cmdUnInstall", "卸载(&U)", [this] { uninstall(); }},
        {"cmdUpgrade", "升级(&G)", [this] { upgrade(choosePackage(UpgradeTitle)); }},
        {"cmdApply", "应用(&A)", [this] { apply(); }},
        {"cmdClose", "关闭(&C)", [this] { close(); }},
    };
    auto* buttons = new QHBoxLayout;
    // The stretch comes first, so the buttons line up on the right.
    buttons->addStretch();
    for (const auto& command : commands) {
        auto* button = new QPushButton(QString::fromUtf8(command.caption), this);
        button->setObjectName(QLatin1String(command.name));
        // Install and upgrade get an empty name when the file dialogue is cancelled, and then
        // return false.
        connect(button, &QPushButton::clicked, this, command.run);
        buttons->addWidget(button);
    }
    auto* details = new QVBoxLayout;
    details->addWidget(m_picture);
    details->addWidget(m_details, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(m_tree, 1);
    body->addLayout(details);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &frmThemeManager::showCurrent);
    // Must run after the buttons exist: it reaches `enableCommands`, whose `findChild` lookups
    // would find no buttons earlier.
    fillTree();
    resize(620, 380);
}

void frmThemeManager::fillTree() {
    // The current key is read before `clear()` deletes the items.
    const QString current =
        m_tree->currentItem() ? m_tree->currentItem()->data(0, KeyRole).toString() : QString();
    m_tree->clear();
    if (m_themes == nullptr) {
        showCurrent();
        return;
    }
    const cTheme* inUse = m_themes->SelectedItem();
    for (const cTheme& theme : m_themes->Themes()) {
        // A theme without a name shows its id; the theme in use gets the marker.
        QString caption = theme.name().isEmpty() ? theme.id() : theme.name();
        if (&theme == inUse)
            caption += QString::fromUtf8(InUseMarker);
        auto* node = new QTreeWidgetItem(m_tree, {caption});
        node->setData(0, KeyRole, nodeKey(theme));
        node->setIcon(0, QIcon(theme.icon()));
        // Selects the node that was current before, or, on the first fill, the theme in use;
        // `topLevelItem(0)` below covers the case where neither matches.
        if (node->data(0, KeyRole).toString() == current || (current.isEmpty() && &theme == inUse))
            m_tree->setCurrentItem(node);
    }
    if (m_tree->currentItem() == nullptr && m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    showCurrent();
}

const cTheme* frmThemeManager::currentTheme() const {
    const QTreeWidgetItem* node = m_tree->currentItem();
    if (node == nullptr || m_themes == nullptr)
        return nullptr;
    // `mid(1)` drops the 'K' of the node key to get the id.
    return m_themes->Item(node->data(0, KeyRole).toString().mid(1));
}

void frmThemeManager::showCurrent() {
    const cTheme* theme = currentTheme();
    enableCommands(theme != nullptr);
    // A theme without a picture clears the label instead of scaling a null pixmap.
    if (theme == nullptr || theme->pic().isNull())
        m_picture->clear();
    else
        m_picture->setPixmap(theme->pic().scaled(PictureSize, Qt::KeepAspectRatio));
    if (theme == nullptr) {
        m_details->clear();
        return;
    }
    // Five lines; an empty url or description leaves a blank line.
    m_details->setText(
        QStringLiteral("名称：%1\n版本：%2\n标识：%3\n%4\n%5")
            .arg(theme->name(), theme->version(), theme->id(), theme->url(), theme->description()));
}

// Install needs the main window's themes; the others act on the theme chosen.
void frmThemeManager::enableCommands(bool themeChosen) {
    findChild<QPushButton*>(QStringLiteral("cmdInstall"))->setEnabled(m_themes != nullptr);
    for (const char* name : {"cmdUnInstall", "cmdUpgrade", "cmdApply"})
        findChild<QPushButton*>(QLatin1String(name))->setEnabled(themeChosen);
}

QString frmThemeManager::choosePackage(const QString& title) {
    return QFileDialog::getOpenFileName(this, title, {}, PackageFilter);
}

// The package's name names the folder when it names a theme folder of this client.
QString frmThemeManager::newFolderFor(const QString& package) const {
    // When `qualifies` rejects the package name, the prefix is added: "dark.htz" becomes
    // "ksui.vellum.sys.theme.dark" under the theme path.
    const QString name = QFileInfo(package).completeBaseName();
    return QDir(m_themes->Path())
        .filePath(cThemesCollection::qualifies(name) ? name : InstalledFolderPrefix + name);
}

bool frmThemeManager::apply() {
    const cTheme* theme = currentTheme();
    if (theme == nullptr)
        return false;
    // A failed apply leaves the tree as it was; success refills it so the in-use marker moves.
    if (!m_themes->applyTheme(theme->id())) {
        tell(MsgKind::Information, NoteTitle, QStringLiteral("选定主题应用失败！"));
        return false;
    }
    fillTree();
    return true;
}

bool frmThemeManager::install(const QString& package) {
    if (package.isEmpty() || m_themes == nullptr ||
        LIB_ShowMsg(
            QStringLiteral("Q是否确定从 %1 中安装界面主题？").arg(QDir::toNativeSeparators(package))) !=
            MsgOk)
        return false;
    const QString folder = newFolderFor(package);
    // The first theme brings the theme folder along.
    QDir().mkpath(m_themes->Path());
    // An existing folder is left untouched and the install is refused before anything is unpacked.
    if (QFileInfo::exists(folder)) {
        tell(MsgKind::Information, NoteTitle,
             QStringLiteral("主题文件夹 %1 已经存在，没有安装。").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    auto theme = unpack(package, folder);
    if (!theme)
        return false;
    // The id is read before the theme is moved into the collection.
    const QString key = theme->id();
    // When `add` refuses, the unpacked folder is removed so no stray folder remains.
    if (!m_themes->add(std::move(*theme))) {
        LIB_RemovePackageFolder(m_themes->Path(), folder);
        tell(MsgKind::Information, NoteTitle,
             QStringLiteral("界面主题 %1 已经安装；新的版本请用“升级”。").arg(key));
        return false;
    }
    select(key);
    return true;
}

bool frmThemeManager::uninstall() {
    const cTheme* theme = currentTheme();
    if (theme == nullptr)
        return false;
    // The theme in use is refused before any question is asked.
    if (theme == m_themes->SelectedItem()) {
        tell(MsgKind::Information, NoteTitle, QStringLiteral("不能卸载当前应用主题！"));
        return false;
    }
    if (LIB_ShowMsg(QStringLiteral("Q您确定要卸载界面主题 %1 吗？").arg(theme->name())) != MsgOk)
        return false;
    // The folder goes too, or the theme would be back at the next start.
    if (!LIB_RemovePackageFolder(m_themes->Path(), theme->folder())) {
        tell(MsgKind::Error, ErrorTitle,
             QStringLiteral("主题文件夹 %1 不能删除。").arg(QDir::toNativeSeparators(theme->folder())));
        return false;
    }
    // `theme` points into the collection and is not used after this; `fillTree` rebuilds from the
    // collection.
    m_themes->remove(theme->id());
    fillTree();
    return true;
}

// The package is unpacked beside the theme first; only a valid theme of the same id takes its folder's place,
// and the old folder is deleted only once the new one is in place.
bool frmThemeManager::upgrade(const QString& package) {
    const cTheme* theme = currentTheme();
    if (theme == nullptr || package.isEmpty())
        return false;
    const QString key = theme->id();
    const QString folder = theme->folder();
    const QDir root(m_themes->Path());
    // For a folder ".../dark" the staging folder is ".../.upgrade-dark" and the set-aside one
    // ".../.previous-dark", both directly under the theme path.
    const QString staging = root.filePath(UpgradeFolderPrefix + QFileInfo(folder).fileName());
    const QString previous = root.filePath(PreviousFolderPrefix + QFileInfo(folder).fileName());
    // Leftovers of an earlier upgrade are removed first, so the unpack and the renames start with
    // no folder in the way.
    LIB_RemovePackageFolder(m_themes->Path(), staging);
    LIB_RemovePackageFolder(m_themes->Path(), previous);
    auto upgraded = unpack(package, staging);
    if (!upgraded)
        return false;
    // A package of another theme is removed from staging, and the installed folder is never
    // touched.
    if (upgraded->id() != key) {
        LIB_RemovePackageFolder(m_themes->Path(), staging);
        tell(MsgKind::Information, NoteTitle,
             QStringLiteral("升级包中的界面主题是 %1，不是 %2。").arg(upgraded->id(), key));
        return false;
    }
    if (!swapFolders(folder, staging, previous)) {
        LIB_RemovePackageFolder(m_themes->Path(), staging);
        tell(MsgKind::Error, ErrorTitle,
             QStringLiteral("主题文件夹 %1 不能替换。").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    LIB_RemovePackageFolder(m_themes->Path(), previous);
    // Read again from the folder's final place rather than from staging, so the replacement is
    // read at the theme's real path.
    cTheme replacement;
    replacement.Initialize(QDir(folder).filePath(m_themes->ConfigFile()));
    m_themes->replace(std::move(replacement));
    // Re-applied only when the upgraded theme is the one in use.
    if (m_themes->SelectedItem() != nullptr && m_themes->SelectedItem()->id() == key)
        m_themes->applyTheme(key);
    select(key);
    return true;
}

// The package's theme in a new folder, or nothing (and no folder) with the reason shown. A package is
// small and unpacks before the window takes input again, so a close never meets a half-unpacked one.
std::optional<cTheme> frmThemeManager::unpack(const QString& package, const QString& folder) {
    QString problem;
    // Runs to completion before returning; any problem text from the unpacker follows the generic
    // message.
    if (!LIB_UnpackPackage(package, folder, &problem)) {
        tell(MsgKind::Error, ErrorTitle, InvalidPackage + QLatin1Char('\n') + problem);
        return std::nullopt;
    }
    cTheme theme;
    // A description that cannot be read removes the folder just unpacked.
    if (!theme.Initialize(QDir(folder).filePath(m_themes->ConfigFile()))) {
        LIB_RemovePackageFolder(m_themes->Path(), folder);
        tell(MsgKind::Error, ErrorTitle, InvalidPackage);
        return std::nullopt;
    }
    return theme;
}

void frmThemeManager::select(const QString& key) {
    // The tree is refilled first so a newly added theme has a node to select.
    fillTree();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        if (m_tree->topLevelItem(i)->data(0, KeyRole).toString() == QLatin1Char('K') + key)
            m_tree->setCurrentItem(m_tree->topLevelItem(i));
    }
}
