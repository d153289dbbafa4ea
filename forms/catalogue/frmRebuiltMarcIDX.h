#pragma once

#include "BatchToolWindow.h"
#include "CatalogueToolKit.h"

#include <memory>

class QComboBox;
class QLabel;

// "MARC索引重组": rebuilds the index rows of the records of a family (and kind), all or a range of
// record numbers, one record per transaction.
class frmRebuiltMarcIDX : public BatchToolWindow {
    Q_OBJECT
public:
    explicit frmRebuiltMarcIDX(QWidget* parent = nullptr);

    QComboBox* familyList() const { return m_cboFamily; }
    QComboBox* kindList() const { return m_cboKind; }
    const RecordRangeChoice& range() const { return *m_range; }
    QLabel* currentRecord() const { return m_lblCurrent; }

protected:
    std::optional<BatchJob> prepareJob() override;
    bool canStart() const override;

private:
    QComboBox* m_cboFamily;
    QComboBox* m_cboKind;
    std::unique_ptr<RecordRangeChoice> m_range;
    QLabel* m_lblCurrent;
};

// Reads a stored record of the plan's family and kind and rebuilds its index; false (the last error
// tells why) when the record cannot be read or parsed or its index cannot be written.
bool RebuildStoredRecordIndex(const IndexPlan& plan, const QString& number);
