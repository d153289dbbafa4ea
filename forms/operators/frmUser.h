#pragma once

#include "ListWindow.h"

class QCheckBox;

// The operator manager: every operator with number, name and remark; disabled operators are listed
// only with the show-all tick, and then in red.
class frmUser : public ListWindow {
    Q_OBJECT
public:
    // The columns of lib_worker the list reads by position.
    enum Column { Number = 0, Name = 3, Flag = 14, Remark = 15 };

    explicit frmUser(QWidget* parent = nullptr);

    // The show-all-operators tick.
    QCheckBox* showAll() const { return m_chkUser; }
    void subOperate(const QString& key, int argument = 0) override;

protected:
    QString listQuery() const override;
    void afterReload() override;
    void printList(const PrintJob& job) override;

private:
    bool mayDeleteCurrent();

    QCheckBox* m_chkUser;
};
