#pragma once

#include "BatchToolWindow.h"
#include "RepairJobs.h"

#include <memory>

class QComboBox;

// The maintenance tools: one of the five repair jobs, chosen from the pick list, runs over its whole
// table row by row.
class frmSomeTool : public BatchToolWindow {
    Q_OBJECT
public:
    explicit frmSomeTool(QWidget* parent = nullptr);

    QComboBox* jobList() const { return m_cboJob; }

protected:
    std::optional<BatchJob> prepareJob() override;
    void finished(const BatchOutcome& outcome) override;

private:
    const RepairJob& chosenJob() const;

    QComboBox* m_cboJob;
    std::unique_ptr<ConversionFiles> m_files;
};
