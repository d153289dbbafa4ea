#pragma once

#include <QDialog>

class QTableView;
class SelectResultModel;

// The session monitor: the database sessions with their user, state, machine, program and logon time.
class frmUserStatus : public QDialog {
    Q_OBJECT
public:
    explicit frmUserStatus(QWidget* parent = nullptr);

    // Reads the sessions again; false (reported) when the query failed.
    bool refresh();
    const SelectResultModel& sessions() const { return *m_model; }

private:
    SelectResultModel* m_model;
    QTableView* m_spdSessions;
};
