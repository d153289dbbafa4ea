#pragma once

#include "BatchToolWindow.h"
#include "CallNoTools.h"

class QComboBox;
class QLabel;
class QLineEdit;

// "种次号最大号自动生成": recomputes the highest serial number per class number of a document
// type, scheme and group from the call numbers, and replaces those rows of max_class_serial at once.
class frmCallNoMaxNo : public BatchToolWindow {
    Q_OBJECT
public:
    explicit frmCallNoMaxNo(QWidget* parent = nullptr);

    QComboBox* docTypeList() const { return m_cboDocType; }
    QComboBox* schemeList() const { return m_cboScheme; }
    QComboBox* groupList() const { return m_cboGroup; }
    QLineEdit* prefixEdit() const { return m_txtPrefix; }
    QLabel* currentClass() const { return m_lblCurrent; }
    QLabel* classesLeft() const { return m_lblLeft; }

protected:
    std::optional<BatchJob> prepareJob() override;
    bool canStart() const override;
    void finished(const BatchOutcome& outcome) override;

private:
    MaxSerialScope scope() const;
    void showClass(const QString& classNo, qsizetype left);

    QComboBox* m_cboDocType;
    QComboBox* m_cboScheme;
    QComboBox* m_cboGroup;
    QLineEdit* m_txtPrefix;
    QLineEdit* m_txtSuffix;
    QLabel* m_lblCurrent;
    QLabel* m_lblLeft;
    std::optional<MaxSerialOutcome> m_outcome;
};
