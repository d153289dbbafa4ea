#pragma once

#include "BatchToolWindow.h"
#include "CatalogueToolKit.h"
#include "frmRebuiltMarcAddField.h"

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

// The record rebuild ("MARC字段增删"): reads the records of a range, adds or replaces the field the
// operator types, and stores each back through the save routine, one record per transaction.
class frmRebuiltMarc : public BatchToolWindow {
    Q_OBJECT
public:
    explicit frmRebuiltMarc(QWidget* parent = nullptr);

    QComboBox* familyList() const { return m_cboFamily; }
    const RecordRangeChoice& range() const { return *m_range; }
    QLabel* currentRecord() const { return m_lblCurrent; }
    // Opens the field dialog; OK there makes its field the one written.
    void chooseField();
    void setFieldEdit(const MarcFieldEdit& edit);

protected:
    std::optional<BatchJob> prepareJob() override;
    bool canStart() const override;

private:
    QComboBox* m_cboFamily;
    std::unique_ptr<RecordRangeChoice> m_range;
    QPushButton* m_cmdField;
    QLabel* m_lblField;
    QLabel* m_lblCurrent;
    std::optional<MarcFieldEdit> m_edit;
};

// Reads a stored record, applies the edit and saves it back with its header; false (the last error
// tells why) when any step fails.
bool RewriteStoredRecord(MarcFamily family, const QString& number, const MarcFieldEdit& edit);
