#pragma once

#include "BatchToolWindow.h"
#include "MarcRun.h"
#include "MarcRunDisplay.h"

#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// "MARC导入程序": stores the records of ISO 2709 files as new records, one record per transaction,
// with a progress bar, the refused records listed with their place and reason, the records read in
// another character set than they declare listed apart, and a summary. A file whose records were all
// run through is marked as imported and is not imported again by the next start; files can be
// removed from the list. A file whose bytes an earlier import stored is imported again only when the
// operator agrees.
class frmMarcImport : public BatchToolWindow {
    Q_OBJECT
public:
    explicit frmMarcImport(QWidget* parent = nullptr);
    ~frmMarcImport() override;

    QListWidget* fileList() const { return m_lstFiles; }
    QPushButton* removeButton() const { return m_cmdRemoveFiles; }
    QComboBox* familyList() const { return m_cboFamily; }
    QComboBox* kindList() const { return m_cboKind; }
    QComboBox* docTypeList() const { return m_cboDocType; }
    QListWidget* notedList() const { return m_lstNoted; }
    const MarcRunDisplay& display() const { return *m_display; }
    // Adds the files not in the list yet.
    void addFiles(const QStringList& paths);
    // Whether the file at that row was imported by a run of this window.
    bool imported(int row) const;

protected:
    std::optional<BatchJob> prepareJob() override;
    bool canStart() const override;
    void finished(const BatchOutcome& outcome) override;

private:
    void chooseFiles();
    void removeChosenFiles();
    void refreshFileCommands();
    QStringList filesToImport() const;
    // Asks before files that earlier imports stored are imported again; false when the answer is no
    // or the log cannot be read.
    bool agreedToImportAgain(const std::vector<MarcImportFile>& files);
    void markImported();

    QListWidget* m_lstFiles;
    QPushButton* m_cmdAddFiles;
    QPushButton* m_cmdRemoveFiles;
    QComboBox* m_cboFamily;
    QComboBox* m_cboKind;
    QComboBox* m_cboEncoding;
    QComboBox* m_cboDocType;
    QListWidget* m_lstNoted;
    std::unique_ptr<MarcRunDisplay> m_display;
    // The files and counts of the run under way.
    std::vector<MarcImportFile> m_files;
    std::shared_ptr<MarcImportTally> m_tally;
};
