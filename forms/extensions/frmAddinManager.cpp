/*
 * Dialog over the main window's `cAddinsCollection`, found as a child of the parent; each add-in
 * is a top-level tree node with its details as children. Install and upgrade both go through
 * `unpack`, which puts a package into a fresh folder under the collection's `Path`, reads its
 * description file and applies a refusal callback. Install then hands the new add-in to the
 * collection, while upgrade and uninstall only mark the old add-in `Uninstalling`.
 * `selectionChanged` enables the buttons from the selected add-in's status. `done` asks the
 * unpacker first, so a running unpack is not cut off.
 */
#include "frmAddinManager.h"

#include "LibMsg.h"
#include "MessageService.h"
#include "PackageArchive.h"
#include "WindowRegistry.h"
#include "cAddinsCollection.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>

VELLUM_REGISTER_TOOL(frmAddinManager)

namespace {

// `KeyRole` holds "K" + id for finding a node; `IdRole` holds the bare id for looking the add-in
// up in the collection.
constexpr int KeyRole = Qt::UserRole;
constexpr int IdRole = Qt::UserRole + 1;
const QString NodePrefix = QStringLiteral("K");
const QString ProgramTitle = QStringLiteral("系统管理");
const QString ErrorTitle = QStringLiteral("错误提示");
const QString NoteTitle = QStringLiteral("提示");
const QString InvalidPackage = QStringLiteral("插件文件无效！");
const QString ExpectedLayout =
    QStringLiteral("安装包中应有addin.xml，放在压缩包的最上层，或者放在压缩包中唯一的文件夹里。");
const QString UnreadableDescription = QStringLiteral("安装包中的addin.xml无法读取，或者不是插件的说明。");
const QString PackageFilter = QStringLiteral("插件文件 (*.hpz);;所有文件(*.*)");
// Filled in once, when the static strings are built, from `ProgramTitle` defined just above it.
const QString EnabledNextStart = QStringLiteral("此插件将在您下次运行 [%1] 时启用").arg(ProgramTitle);
const QString RemovedAtClose = QStringLiteral("此插件将在您关闭 [%1] 时卸载").arg(ProgramTitle);

void showError(const QString& text) {
    messageService().show({.kind = MsgKind::Error, .title = ErrorTitle, .text = text});
}

void showNote(const QString& text) {
    messageService().show({.kind = MsgKind::Information, .title = NoteTitle, .text = text});
}

bool confirmed(const QString& question) {
    // The question goes out with a leading 'Q', like the other questions of these dialogs; only
    // `MsgOk` counts as a yes.
    return LIB_ShowMsg(QLatin1Char('Q') + question) == MsgOk;
}

// A folder name not yet taken under root: the package's own name, else with a number after it.
QString freeFolder(const QDir& root, const QString& package) {
    // `completeBaseName` drops only the last suffix: "tools.v2.hpz" gives "tools.v2".
    const QString base = QFileInfo(package).completeBaseName();
    QString name = base;
    // If "tools" is taken, "tools-2" is tried, then "tools-3", and so on. The symlink test also
    // counts a dangling link as taken, which `exists()` alone reports as free.
    for (int n = 2; QFileInfo(root.filePath(name)).exists() || QFileInfo(root.filePath(name)).isSymLink();
         ++n)
        name = QStringLiteral("%1-%2").arg(base).arg(n);
    return root.filePath(name);
}

void addDetail(QTreeWidgetItem* node, const QString& label, const QString& value) {
    // An empty value adds no child, so an add-in without a provider shows no blank line.
    if (!value.isEmpty())
        new QTreeWidgetItem(node, {label + value});
}

} // namespace

// `m_addins` is null without a parent or without a collection under it; then the tree stays empty
// and install, uninstall and upgrade return false.
frmAddinManager::frmAddinManager(QWidget* parent)
    : QDialog(parent), m_addins(parent != nullptr ? parent->findChild<cAddinsCollection*>() : nullptr),
      m_tvAddins(new QTreeWidget(this)), m_lblPicture(new QLabel(this)), m_lblDescription(new QLabel(this)),
      m_cmdUnInstall(new QPushButton(QStringLiteral("卸载(&U)"), this)),
      m_cmdUpgrade(new QPushButton(QStringLiteral("升级(&G)"), this)),
      m_cmdOption(new QPushButton(QStringLiteral("选项(&O)"), this)), m_unpacker(this) {
    setObjectName(QStringLiteral("frmAddinManager"));
    setWindowTitle(QStringLiteral("插件管理"));
    m_tvAddins->setObjectName(QStringLiteral("tvAddins"));
    m_tvAddins->setHeaderHidden(true);
    m_tvAddins->setIconSize(QSize(32, 32));
    m_lblPicture->setObjectName(QStringLiteral("lblPicture"));
    m_lblPicture->setAlignment(Qt::AlignCenter);
    m_lblPicture->setMinimumSize(160, 120);
    m_lblDescription->setObjectName(QStringLiteral("lblDescription"));
    m_lblDescription->setWordWrap(true);
    m_lblDescription->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* cmdInstall = new QPushButton(QStringLiteral("安装(&I)"), this);
    auto* cmdClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    cmdInstall->setObjectName(QStringLiteral("cmdInstall"));
    m_cmdUnInstall->setObjectName(QStringLiteral("cmdUnInstall"));
    m_cmdUpgrade->setObjectName(QStringLiteral("cmdUpgrade"));
    m_cmdOption->setObjectName(QStringLiteral("cmdOption"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* side = new QVBoxLayout;
    side->addWidget(m_lblPicture);
    side->addWidget(m_lblDescription, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(m_tvAddins, 2);
    body->addLayout(side, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {cmdInstall, m_cmdUnInstall, m_cmdUpgrade, m_cmdOption})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    // The unpacker's progress bar sits between the tree and the buttons.
    layout->addWidget(m_unpacker.progressBar());
    layout->addLayout(buttons);
    resize(640, 420);

    connect(cmdInstall, &QPushButton::clicked, this, [this] {
        if (const QString package = choosePackage(); !package.isEmpty())
            install(package);
    });
    connect(m_cmdUnInstall, &QPushButton::clicked, this, [this] {
        if (const cAddin* addin = selectedAddin())
            uninstall(addin->id);
    });
    connect(m_cmdUpgrade, &QPushButton::clicked, this, [this] {
        const cAddin* addin = selectedAddin();
        // The file dialogue opens only when an add-in is selected; cancelling it gives an empty
        // name and nothing happens.
        const QString package = addin != nullptr ? choosePackage() : QString();
        if (!package.isEmpty())
            upgrade(addin->id, package);
    });
    connect(m_cmdOption, &QPushButton::clicked, this, [this] {
        if (const cAddin* addin = selectedAddin())
            runOption(addin->id);
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_tvAddins, &QTreeWidget::currentItemChanged, this, &frmAddinManager::selectionChanged);

    // The note follows the status: `Uninstalling` shows the removal note, `Loaded` none, and any
    // other status the note that it starts next time.
    if (m_addins != nullptr) {
        for (const auto& addin : *m_addins)
            showAddin(*addin, addin->Status == addinstatus::Uninstalling ? RemovedAtClose
                              : addin->Status == addinstatus::Loaded     ? QString()
                                                                         : EnabledNextStart);
    }
    // With no add-ins `topLevelItem(0)` is null; `selectionChanged` then clears the pane and
    // disables the add-in buttons.
    m_tvAddins->setCurrentItem(m_tvAddins->topLevelItem(0));
    selectionChanged();
}

QTreeWidgetItem* frmAddinManager::node(const QString& id) const {
    for (int i = 0; i < m_tvAddins->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_tvAddins->topLevelItem(i);
        // Compares the prefixed key, as `showAddin` stores it.
        if (item->data(0, KeyRole).toString() == NodePrefix + id)
            return item;
    }
    return nullptr;
}

// One node per add-in, its details beneath; a node shown again is rebuilt.
void frmAddinManager::showAddin(const cAddin& addin, const QString& note) {
    QTreeWidgetItem* item = node(addin.id);
    if (item == nullptr)
        item = new QTreeWidgetItem(m_tvAddins);
    // The old detail children are taken and deleted, so showing a node again does not repeat its
    // details; the node keeps its place in the tree.
    qDeleteAll(item->takeChildren());
    item->setText(0, QStringLiteral("%1 %2").arg(addin.name, addin.version));
    item->setIcon(0, QIcon(addin.icon));
    item->setData(0, KeyRole, NodePrefix + addin.id);
    item->setData(0, IdRole, addin.id);
    addDetail(item, QStringLiteral("提供者："), addin.provider);
    addDetail(item, QStringLiteral("网址："), addin.url);
    addDetail(item, QStringLiteral("说明："), addin.description);
    addDetail(item, QString(), note);
    // Expanded only when there is a note, so a fresh status note is visible at once.
    item->setExpanded(!note.isEmpty());
}

cAddin* frmAddinManager::selectedAddin() const {
    QTreeWidgetItem* item = m_tvAddins->currentItem();
    // Climbs from a detail line to its top-level node, so selecting a detail selects its add-in.
    while (item != nullptr && item->parent() != nullptr)
        item = item->parent();
    return item != nullptr && m_addins != nullptr ? m_addins->find(item->data(0, IdRole).toString())
                                                  : nullptr;
}

void frmAddinManager::selectionChanged() {
    const cAddin* addin = selectedAddin();
    m_lblPicture->setPixmap(addin != nullptr ? addin->pic : QPixmap());
    m_lblDescription->setText(addin != nullptr ? addin->description : QString());
    for (QPushButton* button : {m_cmdUnInstall, m_cmdUpgrade})
        button->setEnabled(addin != nullptr && addin->Status != addinstatus::Uninstalling);
    m_cmdOption->setEnabled(addin != nullptr && addin->Status == addinstatus::Loaded && addin->OptionAction);
}

QString frmAddinManager::choosePackage() {
    return QFileDialog::getOpenFileName(this, QStringLiteral("选择要安装的插件"), QString(), PackageFilter);
}

void frmAddinManager::done(int result) {
    // When `mayClose` says no, the dialog stays open and the result is dropped.
    if (m_unpacker.mayClose())
        QDialog::done(result);
}

// Unpacks into a folder of its own and reads the description; an invalid package leaves nothing,
// nor does one the refusal turns down (an id already installed, or another add-in's), nor an unpack
// the librarian stopped.
std::unique_ptr<cAddin> frmAddinManager::unpack(const QString& package, const Refusal& refusal) {
    // Needs a non-null `m_addins`; `install` and `upgrade` check this before calling. The folder
    // name is chosen before the root is created.
    const QString folder = freeFolder(QDir(m_addins->Path), package);
    QString problem;
    if (!QDir().mkpath(m_addins->Path) || !m_unpacker.unpack(package, folder, &problem)) {
        // A stop by the librarian shows nothing. Any other failure shows the unpacker's own text,
        // or the generic message when it gave none.
        if (!m_unpacker.stopped())
            showError(problem.isEmpty() ? InvalidPackage : problem);
        return nullptr;
    }
    const QString description = QDir(folder).filePath(m_addins->ConfigFile);
    auto addin = std::make_unique<cAddin>();
    // A non-zero result or an empty id both reject the package. Whether the description file
    // exists picks the reason: a missing file means the archive's layout is wrong, a present one
    // that it could not be read.
    if (addin->Initialize(description, false) != 0 || addin->id.isEmpty()) {
        const QString reason = QFileInfo::exists(description) ? UnreadableDescription : ExpectedLayout;
        LIB_RemovePackageFolder(m_addins->Path, folder);
        showError(InvalidPackage + QLatin1Char('\n') + reason);
        return nullptr;
    }
    // A refusal removes the folder and is shown as a notice, not as an error.
    if (const std::optional<QString> refused = refusal(*addin)) {
        LIB_RemovePackageFolder(m_addins->Path, folder);
        showNote(*refused);
        return nullptr;
    }
    return addin;
}

bool frmAddinManager::install(const QString& package) {
    if (m_addins == nullptr ||
        !confirmed(QStringLiteral("是否确定从%1中安装插件？").arg(QDir::toNativeSeparators(package))))
        return false;
    // Refuses any id the collection already finds. The notice names the installed add-in, or its
    // id when it has no name.
    auto addin = unpack(package, [this](const cAddin& unpacked) -> std::optional<QString> {
        if (const cAddin* installed = m_addins->find(unpacked.id))
            return QStringLiteral("插件 %1 已经安装，没有再次安装；新的版本请用“升级”。")
                .arg(installed->name.isEmpty() ? installed->id : installed->name);
        return std::nullopt;
    });
    if (!addin)
        return false;
    // The collection takes ownership; the returned reference is used to show and select the new
    // node.
    const cAddin& installed = m_addins->adopt(std::move(addin));
    showAddin(installed, EnabledNextStart);
    m_tvAddins->setCurrentItem(node(installed.id));
    return true;
}

bool frmAddinManager::uninstall(const QString& id) {
    cAddin* addin = m_addins != nullptr ? m_addins->find(id) : nullptr;
    if (addin == nullptr ||
        !confirmed(QStringLiteral("如果您卸载 %1，那就不能再使用它提供的功能，您确定要卸载 %1 吗？")
                       .arg(addin->name)))
        return false;
    // Nothing is deleted here; the status alone marks the add-in. `selectionChanged` then disables
    // Uninstall and Upgrade for it.
    addin->Status = addinstatus::Uninstalling;
    showAddin(*addin, RemovedAtClose);
    selectionChanged();
    return true;
}

// The new version goes into a folder of its own and must carry the same id; the old one is removed
// when the main window closes, so that the next start finds only the new one.
bool frmAddinManager::upgrade(const QString& id, const QString& package) {
    cAddin* old = m_addins != nullptr ? m_addins->find(id) : nullptr;
    if (old == nullptr ||
        !confirmed(
            QStringLiteral("是否确定从%1中升级插件%2？").arg(QDir::toNativeSeparators(package), old->name)))
        return false;
    // The callback captures `old`; it runs inside `unpack`, before anything in the collection
    // changes.
    const auto addin = unpack(package, [old](const cAddin& unpacked) -> std::optional<QString> {
        if (unpacked.id == old->id)
            return std::nullopt;
        return QStringLiteral("升级包中的插件是 %1，不是 %2，没有升级。").arg(unpacked.id, old->id);
    });
    if (!addin)
        return false;
    // The unpacked add-in object is dropped on return while its folder stays, so the new version
    // is known only at the next start. The note on the old node names the new version.
    old->Status = addinstatus::Uninstalling;
    showAddin(*old, QStringLiteral("新版本 %1 将在您下次运行 [%2] 时启用").arg(addin->version, ProgramTitle));
    selectionChanged();
    return true;
}

void frmAddinManager::runOption(const QString& id) {
    const cAddin* addin = m_addins != nullptr ? m_addins->find(id) : nullptr;
    // Runs the action through the collection by its class and shortcut; no action means nothing
    // happens.
    if (addin != nullptr && addin->OptionAction)
        m_addins->ExcuteExtenShortcut(addin->OptionAction->Class, addin->OptionAction->ShortCut);
}
