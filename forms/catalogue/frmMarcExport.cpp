/*
 * Exports catalogue records of a chosen family, kind and record range to an ISO 2709 or MARCXML
 * file. prepareJob checks the range, selects the rows, opens a QSaveFile unbuffered and creates a
 * MarcFileWriter over it. Both live in members until finished. Each row's work is wrapped so that
 * a failing file lists the record and stops the run. finished keeps the file only if it had no
 * error, the writer finished and the commit succeeded. It then logs the counts, or on failure
 * reports that the output was lost and logs nothing as done.
 */
#include "frmMarcExport.h"

#include "CatalogueToolKit.h"
#include "LibMsg.h"
#include "MarcCatalogue.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

VELLUM_REGISTER_TOOL(frmMarcExport)

frmMarcExport::frmMarcExport(QWidget* parent)
    : BatchToolWindow(QStringLiteral("MARC导出程序"), parent), m_cboFamily(newFamilyCombo(this)),
      m_cboKind(newKindCombo(this, true)), m_cboFormat(new QComboBox(this)), m_txtFile(new QLineEdit(this)),
      m_cmdFile(new QPushButton(QStringLiteral("选择(&F)…"), this)) {
    m_cboFormat->setObjectName(QStringLiteral("cboFormat"));
    m_txtFile->setObjectName(QStringLiteral("txtFile"));
    m_cmdFile->setObjectName(QStringLiteral("cmdFile"));
    // The item data is the format enum as an int, which scope and prepareJob cast back.
    m_cboFormat->addItem(QStringLiteral("ISO 2709"), static_cast<int>(MarcFileFormat::Iso2709));
    m_cboFormat->addItem(QStringLiteral("MARCXML"), static_cast<int>(MarcFileFormat::MarcXml));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("MARC类别："), m_cboFamily);
    form->addRow(QStringLiteral("MARC类型："), m_cboKind);
    // The range choice adds its own rows to the form, between the kind and the format.
    m_range = std::make_unique<RecordRangeChoice>(form, this);
    form->addRow(QStringLiteral("格式："), m_cboFormat);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_txtFile, 1);
    fileRow->addWidget(m_cmdFile);
    form->addRow(QStringLiteral("文件："), fileRow);
    body()->addLayout(form);
    m_display = std::make_unique<MarcRunDisplay>(body(), this);
    connect(m_cmdFile, &QPushButton::clicked, this, &frmMarcExport::chooseFile);
    // Only the file and range controls affect canStart, so only they trigger refreshCommands.
    connect(m_txtFile, &QLineEdit::textChanged, this, &frmMarcExport::refreshCommands);
    for (QRadioButton* option : {m_range->all, m_range->range})
        connect(option, &QRadioButton::toggled, this, &frmMarcExport::refreshCommands);
    for (QLineEdit* edit : {m_range->low, m_range->high})
        connect(edit, &QLineEdit::textChanged, this, &frmMarcExport::refreshCommands);
    refreshCommands();
}

frmMarcExport::~frmMarcExport() = default;

void frmMarcExport::chooseFile() {
    // The dialog starts from the current text; a cancelled dialog leaves the text unchanged.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("MARC文件"), m_txtFile->text());
    if (!path.isEmpty())
        m_txtFile->setText(path);
}

bool frmMarcExport::canStart() const {
    return !m_txtFile->text().trimmed().isEmpty() && m_range->complete();
}

// Describes the same selection the job uses, plus the format, for the log.
QString frmMarcExport::scope() const {
    return MarcExportScope({.family = chosenFamily(m_cboFamily),
                            .kind = chosenKind(m_cboKind),
                            .from = m_range->from(),
                            .to = m_range->to()},
                           static_cast<MarcFileFormat>(m_cboFormat->currentData().toInt()));
}

std::optional<BatchJob> frmMarcExport::prepareJob() {
    // A range whose bounds are not accepted makes no job.
    if (!m_range->boundsAccepted())
        return std::nullopt;
    const MarcFamily family = chosenFamily(m_cboFamily);
    std::optional<std::vector<BatchRow>> rows = SelectRecordRows(
        {.family = family, .kind = chosenKind(m_cboKind), .from = m_range->from(), .to = m_range->to()});
    if (!rows)
        return std::nullopt;
    // Unbuffered, a write the system refuses fails at its own record, not at a later flush.
    auto file = std::make_unique<QSaveFile>(m_txtFile->text().trimmed());
    // If the file cannot be opened, its name and error are shown, and the members from any earlier
    // run are left as they are.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        LIB_ShowMsg(QStringLiteral("E") + file->fileName() + QStringLiteral("：") + file->errorString());
        return std::nullopt;
    }
    m_file = std::move(file);
    m_writer = std::make_unique<MarcFileWriter>(
        *m_file, static_cast<MarcFileFormat>(m_cboFormat->currentData().toInt()));
    m_display->begin(static_cast<qsizetype>(rows->size()), {});
    // The same refused hook goes to the export work and to the wrapper, so a record refused for
    // either reason is listed the same way.
    const MarcRefused refused = m_display->refusedHook();
    return BatchJob{
        .rows = std::move(*rows),
        .work = stoppingWhenTheFileFails(MarcExportWork(CatalogueFetch(family), *m_writer, refused), refused),
        .hooks = m_display->hooks()};
}

// A file the system refuses ends the run: every record after it would fail alike. The record it
// refused is listed with the system's reason, which is told once more when the run ends.
BatchRun::RowWork frmMarcExport::stoppingWhenTheFileFails(BatchRun::RowWork work, MarcRefused refused) {
    return [this, work = std::move(work), refused = std::move(refused)](const BatchRow& row) {
        // A row that was written passes straight through.
        if (work(row))
            return true;
        if (m_file->error() == QFileDevice::NoError)
            return false; // the record's own failure
        // The listed reason is the file's error string, with gLastErr emptied first.
        gLastErr = {};
        refused(row, m_file->errorString());
        // Returns true after stopping, because the refused hook has already counted the record as
        // refused.
        stopRun();
        return true;
    };
}

void frmMarcExport::finished(const BatchOutcome& outcome) {
    // The checks run in order and stop at the first failure: with a file error, finish is not
    // called, and commit runs only after the writer finishes.
    const bool saved = m_file->error() == QFileDevice::NoError && m_writer->finish() && m_file->commit();
    // The reason is read before the file is reset.
    const QString reason = m_file->errorString();
    m_writer.reset();
    m_file.reset(); // a file not saved takes its temporary file with it
    const QString path = m_txtFile->text().trimmed();
    if (saved) {
        m_display->end(outcome);
        // The log records the records written and the records refused.
        WriteMarcExportLog(scope(), path, m_display->done(outcome), m_display->refused(outcome));
        return;
    }
    const QString failure = QStringLiteral("导出失败，未生成文件 %1：%2").arg(path, reason);
    m_display->endWithoutOutput(failure +
                                QStringLiteral("。已写出的 %1 条一并作废。").arg(m_display->done(outcome)));
    // Nothing counts as done when no file was kept.
    WriteMarcExportLog(scope(), path, 0, m_display->refused(outcome));
    LIB_ShowMsg(QStringLiteral("E") + failure);
}
