#pragma once

#include "BatchToolWindow.h"
#include "MarcRunDisplay.h"

#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// "MARC导入程序": stores the records of ISO 2709 files as new records, one record per transaction,
// with a progress bar, the refused records listed with their place and reason, and a summary.
class frmMarcImport : public BatchToolWindow {
    Q_OBJECT
public:
    explicit frmMarcImport(QWidget* parent = nullptr);

    QListWidget* fileList() const { return m_lstFiles; }
    QComboBox* familyList() const { return m_cboFamily; }
    QComboBox* kindList() const { return m_cboKind; }
    QComboBox* encodingList() const { return m_cboEncoding; }
    QComboBox* docTypeList() const { return m_cboDocType; }
    const MarcRunDisplay& display() const { return *m_display; }
    void addFiles(const QStringList& paths);

protected:
    std::optional<BatchJob> prepareJob() override;
    bool canStart() const override;
    void finished(const BatchOutcome& outcome) override;

private:
    void chooseFiles();

    QListWidget* m_lstFiles;
    QPushButton* m_cmdAddFiles;
    QComboBox* m_cboFamily;
    QComboBox* m_cboKind;
    QComboBox* m_cboEncoding;
    QComboBox* m_cboDocType;
    std::unique_ptr<MarcRunDisplay> m_display;
};
