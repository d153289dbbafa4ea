#pragma once

#include "CodeTableWindow.h"

class QComboBox;

// The code tables of circulation: loan grades, violation types, circulation types, the
// classification ranges of circulation types, departments, limit types and reader-credit types.
class frmCircBase : public CodeTableWindow {
    Q_OBJECT
public:
    enum Tab { LendGrade, Violation, CircType, CircTypeRange, Department, LimitType, ReaderCredit };
    // Reader-credit grid columns past the stored ones: whether the row was read from the table.
    enum CreditColumn {
        CreditCode,
        CreditName,
        CreditType,
        CreditNum,
        CreditRemark,
        CreditFlag,
        CreditStored
    };

    explicit frmCircBase(QWidget* parent = nullptr);

protected:
    bool loadRows(int tab) override;
    QString saveArguments(int tab, int row) const override;
    bool saveRows(int tab) override;
    void addRow(int tab) override;
    bool deleteRow(int tab, int row) override;
    bool isProtected(int tab, int row) const override;
    void afterChange(int tab) override;
    bool canSave(int tab) const override;
    QString deleteLogCode(int tab) const override;

private:
    QString clsId() const;
    void onClsIdChosen(int index);
    bool loadRanges();
    bool saveRanges();
    bool loadCredits();
    bool saveCredits();
    bool saveCredit(int row);
    bool isStoredCredit(int row) const;
    QString signedCreditNum(int row) const;

    QComboBox* m_cboClsId;
    int m_clsIdShown = -1;
};
