#pragma once

#include <QDialog>
#include <vector>

class QCheckBox;

// The circulation-data initialisation: sets the ticked yearly counters back to zero in one transaction.
class frmynumini : public QDialog {
    Q_OBJECT
public:
    explicit frmynumini(QWidget* parent = nullptr);

    const std::vector<QCheckBox*>& ticks() const { return m_ticks; }
    // Asks first; runs the ticked counters' statements unless the answer is Cancel.
    void confirm();

private:
    std::vector<QCheckBox*> m_ticks;
};
