#pragma once

#include "CodeTableWindow.h"

class QComboBox;

// The code tables of circulation: loan grades, violation types, circulation types, the
// classification ranges of circulation types, departments, limit types and reader-credit types.
class frmCircBase : public CodeTableWindow {
    Q_OBJECT
public:
    enum Tab { LendGrade, Violation, CircType, CircTypeRange, Department, LimitType, ReaderCredit };
    enum CreditColumn { CreditCode, CreditName, CreditType, CreditNum, CreditRemark, CreditFlag };

    explicit frmCircBase(QWidget* parent = nullptr);

private:
    // The tabs; the range tab's hooks read the scheme chosen in the window.
    static std::vector<CodeTab> circTabs(frmCircBase* window);

    QString clsId() const;
    QString rangesRead() const;
    void onClsIdChosen(int index);
    bool loadRanges(GridModel& grid) const;
    bool saveRanges(const GridModel& grid) const;

    QComboBox* m_cboClsId;
    int m_clsIdShown = -1;
};
