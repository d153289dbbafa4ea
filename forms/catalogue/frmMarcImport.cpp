/*
 * Imports MARC files into the catalogue. Listed files keep their path in PathRole and an imported
 * flag in ImportedRole. filesToImport skips flagged files, so a file is imported once unless it is
 * removed and added again. prepareJob builds the options and calls PrepareMarcImport. It asks
 * before importing files found in earlier imports, then keeps the files and their tally until
 * finished. finished ends the display, writes the log, flags the files whose records were all
 * handled and re-enables the file commands.
 */
#include "frmMarcImport.h"

#include "CatalogueToolKit.h"
#include "CodeCache.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "MarcCatalogue.h"
#include "MessageService.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmMarcImport)

namespace {

// Value of the first encoding item, which reads each record by its own declaration; prepareJob
// turns it into no encoding.
constexpr int DeclaredEncoding = -1;
constexpr int PathRole = Qt::UserRole;
constexpr int ImportedRole = Qt::UserRole + 1;

QString pathOf(const QListWidgetItem* item) {
    return item->data(PathRole).toString();
}

bool isImported(const QListWidgetItem* item) {
    return item->data(ImportedRole).toBool();
}

// Searches by path rather than by item text, because markImported rewrites the text. Returns null
// when the path is not listed.
QListWidgetItem* itemOf(const QListWidget* list, const QString& path) {
    for (int i = 0; i < list->count(); ++i) {
        if (pathOf(list->item(i)) == path)
            return list->item(i);
    }
    return nullptr;
}

} // namespace

frmMarcImport::frmMarcImport(QWidget* parent)
    : BatchToolWindow(QStringLiteral("MARC导入程序"), parent), m_lstFiles(new QListWidget(this)),
      m_cmdAddFiles(new QPushButton(QStringLiteral("添加文件(&A)…"), this)),
      m_cmdRemoveFiles(new QPushButton(QStringLiteral("移除文件(&R)"), this)),
      m_cboFamily(newFamilyCombo(this)), m_cboKind(newKindCombo(this, false)),
      m_cboEncoding(new QComboBox(this)), m_cboDocType(new QComboBox(this)),
      m_lstNoted(new QListWidget(this)) {
    m_lstFiles->setObjectName(QStringLiteral("lstFiles"));
    // Extended selection lets several files be removed at once.
    m_lstFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_cmdRemoveFiles->setObjectName(QStringLiteral("cmdRemoveFiles"));
    m_cboEncoding->setObjectName(QStringLiteral("cboEncoding"));
    m_cboDocType->setObjectName(QStringLiteral("cboDocType"));
    m_lstNoted->setObjectName(QStringLiteral("lstNoted"));
    // USMARC is the default kind, and also the fallback in prepareJob when no kind is chosen.
    m_cboKind->setCurrentIndex(m_cboKind->findData(static_cast<int>(MarcKind::USMARC)));
    m_cboEncoding->addItem(QStringLiteral("按记录的声明"), DeclaredEncoding);
    m_cboEncoding->addItem(QStringLiteral("UTF-8"), static_cast<int>(MarcEncoding::Utf8));
    m_cboEncoding->addItem(QStringLiteral("GBK"), static_cast<int>(MarcEncoding::Gbk));
    m_cboEncoding->addItem(QStringLiteral("MARC-8"), static_cast<int>(MarcEncoding::Marc8));
    fillCodes(m_cboDocType, gCodeCache[cache::DocType]);
    auto* fileCommands = new QVBoxLayout;
    fileCommands->addWidget(m_cmdAddFiles);
    fileCommands->addWidget(m_cmdRemoveFiles);
    fileCommands->addStretch();
    auto* files = new QHBoxLayout;
    files->addWidget(m_lstFiles, 1);
    files->addLayout(fileCommands);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("文件："), files);
    form->addRow(QStringLiteral("MARC类别："), m_cboFamily);
    form->addRow(QStringLiteral("MARC类型："), m_cboKind);
    form->addRow(QStringLiteral("字符集："), m_cboEncoding);
    form->addRow(QStringLiteral("文献类型："), m_cboDocType);
    body()->addLayout(form);
    m_display = std::make_unique<MarcRunDisplay>(body(), this);
    body()->addWidget(new QLabel(QStringLiteral("字符集与声明不符、已按实际字符集导入的记录："), this));
    body()->addWidget(m_lstNoted);
    connect(m_cmdAddFiles, &QPushButton::clicked, this, &frmMarcImport::chooseFiles);
    connect(m_cmdRemoveFiles, &QPushButton::clicked, this, &frmMarcImport::removeChosenFiles);
    connect(m_lstFiles, &QListWidget::itemSelectionChanged, this, &frmMarcImport::refreshFileCommands);
    refreshFileCommands();
}

frmMarcImport::~frmMarcImport() = default;

void frmMarcImport::chooseFiles() {
    // A cancelled dialog gives an empty list, so addFiles only refreshes the commands.
    addFiles(QFileDialog::getOpenFileNames(this, QStringLiteral("MARC文件"), {},
                                           QStringLiteral("MARC (*.mrc *.iso *.marc *.dat);;* (*)")));
}

void frmMarcImport::addFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        // A path already listed is skipped, even if it is flagged as imported, so it keeps its
        // flag.
        if (itemOf(m_lstFiles, path) != nullptr)
            continue;
        auto* item = new QListWidgetItem(path, m_lstFiles);
        item->setData(PathRole, path);
    }
    refreshFileCommands();
}

bool frmMarcImport::imported(int row) const {
    const QListWidgetItem* item = m_lstFiles->item(row);
    // A row out of range counts as not imported.
    return item != nullptr && isImported(item);
}

void frmMarcImport::removeChosenFiles() {
    // Files cannot be removed while a run is going on.
    if (running())
        return;
    qDeleteAll(m_lstFiles->selectedItems());
    refreshFileCommands();
}

void frmMarcImport::refreshFileCommands() {
    m_cmdAddFiles->setEnabled(!running());
    m_cmdRemoveFiles->setEnabled(!running() && !m_lstFiles->selectedItems().isEmpty());
    refreshCommands();
}

QStringList frmMarcImport::filesToImport() const {
    QStringList files;
    for (int i = 0; i < m_lstFiles->count(); ++i) {
        // Files already flagged as imported are left out.
        if (!isImported(m_lstFiles->item(i)))
            files << pathOf(m_lstFiles->item(i));
    }
    return files;
}

bool frmMarcImport::canStart() const {
    return !filesToImport().isEmpty();
}

bool frmMarcImport::agreedToImportAgain(const std::vector<MarcImportFile>& files) {
    // If earlier imports cannot be looked up, the database error is shown and no run starts.
    const std::optional<std::vector<EarlierMarcImport>> earlier = FindEarlierMarcImports(files);
    if (!earlier) {
        LIB_DB_ShowError();
        return false;
    }
    if (earlier->empty())
        return true;
    QStringList lines;
    for (const EarlierMarcImport& e : *earlier)
        lines << QStringLiteral("%1（%2 导入，完成 %3 条）").arg(e.path, e.when, e.done);
    // Only OK goes ahead; any other answer cancels the run.
    return LIB_ShowMsg(QStringLiteral("Q以下文件已经导入过，再次导入会把其中的记录再存一遍：\n") +
                       lines.join(QLatin1Char('\n')) + QStringLiteral("\n是否仍要导入？")) == MsgOk;
}

std::optional<BatchJob> frmMarcImport::prepareJob() {
    const int encoding = m_cboEncoding->currentData().toInt();
    // The kind falls back to USMARC. DeclaredEncoding becomes nullopt, and any other value becomes
    // that encoding.
    const MarcImportOptions options = {.kind = chosenKind(m_cboKind).value_or(MarcKind::USMARC),
                                       .encoding = encoding == DeclaredEncoding
                                                       ? std::nullopt
                                                       : std::optional(static_cast<MarcEncoding>(encoding))};
    MarcImportJob job =
        PrepareMarcImport(filesToImport(), options,
                          CatalogueStore(chosenFamily(m_cboFamily), options.kind, chosenCode(m_cboDocType)),
                          m_display->refusedHook(), [this](const BatchRow& row, const QString& note) {
                              m_lstNoted->addItem(MarcRowPlace(row) + QStringLiteral(": ") + note);
                          });
    // A declined run leaves m_files, the tally and the lists from the last run untouched.
    if (!agreedToImportAgain(job.files))
        return std::nullopt;
    m_files = std::move(job.files);
    m_tally = job.tally;
    // The previous run's notes are cleared only once this run is agreed to.
    m_lstNoted->clear();
    // Records that could not be read are shown as refused before the run begins.
    m_display->begin(static_cast<qsizetype>(job.rows.size()), job.unreadable);
    // Adding and removing files is disabled for the run; refreshFileCommands in finished turns it
    // back on.
    m_cmdAddFiles->setEnabled(false);
    m_cmdRemoveFiles->setEnabled(false);
    return BatchJob{.rows = std::move(job.rows),
                    .work = std::move(job.work),
                    .hooks = m_tally->hooks(m_display->hooks())};
}

void frmMarcImport::markImported() {
    for (const MarcImportFile& file : m_files) {
        const MarcFileCounts counts = m_tally->counts(file.path);
        // For example, a file of 50 records stopped after 30 has a total of 30, below 50, so it
        // stays unflagged and is offered again.
        if (counts.total() < file.records)
            continue; // a stop left some of its records undone
        QListWidgetItem* item = itemOf(m_lstFiles, file.path);
        // A file no longer in the list is skipped.
        if (item == nullptr)
            continue;
        item->setData(ImportedRole, true);
        // The item text now shows the counts of records done and refused.
        item->setText(QStringLiteral("%1（已导入：完成 %2 条，未能处理 %3 条）")
                          .arg(file.path)
                          .arg(counts.done)
                          .arg(counts.refused));
    }
}

void frmMarcImport::finished(const BatchOutcome& outcome) {
    m_display->end(outcome);
    // The log is written from the tally before the tally is reset.
    WriteMarcImportLog(m_files, *m_tally);
    markImported();
    // Cleared so the next run starts with no files or tally.
    m_files.clear();
    m_tally.reset();
    refreshFileCommands();
}
