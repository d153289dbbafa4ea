#pragma once

#include "BatchToolWindow.h"
#include "MarcExchange.h"
#include "MarcRun.h"
#include "MarcRunDisplay.h"

#include <QSaveFile>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
struct RecordRangeChoice;

// "MARC导出程序": writes the records of a family (and kind) and range to an ISO 2709 or MARCXML
// file in UTF-8, with a progress bar, the records it could not write listed, and a summary. The file
// is written under a temporary name and takes its own only when it is whole: a file the system
// refuses (a full disk) stops the run and leaves no file, and nothing counts as written.
class frmMarcExport : public BatchToolWindow {
    Q_OBJECT
public:
    explicit frmMarcExport(QWidget* parent = nullptr);
    ~frmMarcExport() override;

    QComboBox* familyList() const { return m_cboFamily; }
    QComboBox* kindList() const { return m_cboKind; }
    const RecordRangeChoice& range() const { return *m_range; }
    QLineEdit* fileEdit() const { return m_txtFile; }
    const MarcRunDisplay& display() const { return *m_display; }

protected:
    std::optional<BatchJob> prepareJob() override;
    bool canStart() const override;
    void finished(const BatchOutcome& outcome) override;

private:
    void chooseFile();
    // What the run exports, for the operation log.
    QString scope() const;
    BatchRun::RowWork stoppingWhenTheFileFails(BatchRun::RowWork work, MarcRefused refused);

    QComboBox* m_cboFamily;
    QComboBox* m_cboKind;
    std::unique_ptr<RecordRangeChoice> m_range;
    QComboBox* m_cboFormat;
    QLineEdit* m_txtFile;
    QPushButton* m_cmdFile;
    std::unique_ptr<MarcRunDisplay> m_display;
    // The file and its writer live while a run writes them.
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<MarcFileWriter> m_writer;
};
