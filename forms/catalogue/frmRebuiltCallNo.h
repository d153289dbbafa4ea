/*
 * Declares the circulation-type rebuild window. The operator picks all call numbers, a prefix, or
 * a low to high range. They then tick whether to recompute the circulation type, set a grade from
 * the list, or both. prepareJob turns that choice into a batch job, and canStart gates the start
 * command.
 */
#pragma once

#include "BatchToolWindow.h"
#include "CallNoTools.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// "流通类型重整": recomputes the circulation type and sets the loan grade of call numbers, one call
// number per transaction.
class frmRebuiltCallNo : public BatchToolWindow {
    Q_OBJECT
public:
    explicit frmRebuiltCallNo(QWidget* parent = nullptr);

    QRadioButton* prefixOption() const { return m_optPrefix; }
    QRadioButton* rangeOption() const { return m_optRange; }
    QLineEdit* prefixEdit() const { return m_txtPrefix; }
    QLineEdit* lowEdit() const { return m_txtLow; }
    QLineEdit* highEdit() const { return m_txtHigh; }
    QCheckBox* circTypeOption() const { return m_chkCircType; }
    QCheckBox* gradeOption() const { return m_chkGrade; }
    QComboBox* gradeList() const { return m_cboGrade; }
    QLabel* callNumbersLeft() const { return m_lblLeft; }

protected:
    std::optional<BatchJob> prepareJob() override;
    bool canStart() const override;

private:
    // The chosen scope as one CallNoScope value, built from the radio options and their edits.
    CallNoScope scope() const;

    QRadioButton* m_optAll;
    QRadioButton* m_optPrefix;
    QRadioButton* m_optRange;
    QLineEdit* m_txtPrefix;
    QLineEdit* m_txtLow;
    QLineEdit* m_txtHigh;
    QCheckBox* m_chkCircType;
    QCheckBox* m_chkGrade;
    QComboBox* m_cboGrade;
    QLabel* m_lblLeft;
    qsizetype m_left = 0;
};
