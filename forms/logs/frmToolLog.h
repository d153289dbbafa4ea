#pragma once

#include <QDialog>

class LogCriteria;

// The bulk deletion of log rows ("日志批量删除"): what the criteria select is deleted in one
// transaction, except the last year's rows and the records of earlier deletions; each deletion leaves
// its own record.
class frmToolLog : public QDialog {
    Q_OBJECT
public:
    explicit frmToolLog(QWidget* parent = nullptr);

    LogCriteria* criteria() const { return m_criteria; }
    // Deletes after the one-year guard and the operator's confirmation; true when rows were deleted.
    bool deleteRows();

private:
    // The object of the deletion's log row: the period and the entries chosen, joined by "|".
    QString deletionObject() const;

    LogCriteria* m_criteria;
};
