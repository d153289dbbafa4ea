#include "frmMarcImport.h"

#include "CatalogueToolKit.h"
#include "CodeCache.h"
#include "MarcCatalogue.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmMarcImport)

namespace {

constexpr int DeclaredEncoding = -1;

} // namespace

frmMarcImport::frmMarcImport(QWidget* parent)
    : BatchToolWindow(QStringLiteral("MARC导入程序"), parent), m_lstFiles(new QListWidget(this)),
      m_cmdAddFiles(new QPushButton(QStringLiteral("添加文件(&A)…"), this)),
      m_cboFamily(newFamilyCombo(this)), m_cboKind(newKindCombo(this, false)),
      m_cboEncoding(new QComboBox(this)), m_cboDocType(new QComboBox(this)) {
    m_lstFiles->setObjectName(QStringLiteral("lstFiles"));
    m_cboEncoding->setObjectName(QStringLiteral("cboEncoding"));
    m_cboDocType->setObjectName(QStringLiteral("cboDocType"));
    m_cboKind->setCurrentIndex(m_cboKind->findData(static_cast<int>(MarcKind::USMARC)));
    m_cboEncoding->addItem(QStringLiteral("按记录的声明"), DeclaredEncoding);
    m_cboEncoding->addItem(QStringLiteral("UTF-8"), static_cast<int>(MarcEncoding::Utf8));
    m_cboEncoding->addItem(QStringLiteral("GBK"), static_cast<int>(MarcEncoding::Gbk));
    m_cboEncoding->addItem(QStringLiteral("MARC-8"), static_cast<int>(MarcEncoding::Marc8));
    fillCodes(m_cboDocType, gCodeCache[cache::DocType]);
    auto* files = new QHBoxLayout;
    files->addWidget(m_lstFiles, 1);
    files->addWidget(m_cmdAddFiles, 0, Qt::AlignTop);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("文件："), files);
    form->addRow(QStringLiteral("MARC类别："), m_cboFamily);
    form->addRow(QStringLiteral("MARC类型："), m_cboKind);
    form->addRow(QStringLiteral("字符集："), m_cboEncoding);
    form->addRow(QStringLiteral("文献类型："), m_cboDocType);
    body()->addLayout(form);
    m_display = std::make_unique<MarcRunDisplay>(body(), this);
    connect(m_cmdAddFiles, &QPushButton::clicked, this, &frmMarcImport::chooseFiles);
    refreshCommands();
}

void frmMarcImport::chooseFiles() {
    addFiles(QFileDialog::getOpenFileNames(this, QStringLiteral("MARC文件"), {},
                                           QStringLiteral("MARC (*.mrc *.iso *.marc *.dat);;* (*)")));
}

void frmMarcImport::addFiles(const QStringList& paths) {
    m_lstFiles->addItems(paths);
    refreshCommands();
}

bool frmMarcImport::canStart() const {
    return m_lstFiles->count() > 0;
}

std::optional<BatchJob> frmMarcImport::prepareJob() {
    QStringList files;
    for (int i = 0; i < m_lstFiles->count(); ++i)
        files << m_lstFiles->item(i)->text();
    const int encoding = m_cboEncoding->currentData().toInt();
    const MarcImportOptions options = {.kind = chosenKind(m_cboKind).value_or(MarcKind::USMARC),
                                       .encoding = encoding == DeclaredEncoding
                                                       ? std::nullopt
                                                       : std::optional(static_cast<MarcEncoding>(encoding))};
    MarcImportJob job = PrepareMarcImport(
        files, options, CatalogueStore(chosenFamily(m_cboFamily), options.kind, chosenCode(m_cboDocType)),
        m_display->refusedHook());
    m_display->begin(static_cast<qsizetype>(job.rows.size()), job.unreadable);
    return BatchJob{.rows = std::move(job.rows), .work = std::move(job.work), .hooks = m_display->hooks()};
}

void frmMarcImport::finished(const BatchOutcome& outcome) {
    m_display->end(outcome);
}
