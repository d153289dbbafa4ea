#pragma once

#include <QDialog>
#include <optional>
#include <vector>

class QCheckBox;
class QPushButton;

// The circulation-data initialisation: sets the ticked yearly counters back to zero in one transaction.
// Nothing is ticked when it opens, so that no key press alone can reset a counter.
class frmynumini : public QDialog {
    Q_OBJECT
public:
    explicit frmynumini(QWidget* parent = nullptr);

    const std::vector<QCheckBox*>& ticks() const { return m_ticks; }
    QPushButton* okButton() const { return m_ok; }
    // Asks first, with Cancel as the default; runs the ticked counters' statements unless the answer
    // is Cancel, and records the run in the operation log.
    void confirm();

private:
    std::vector<int> chosenCounters() const;
    // The question names the counters and, when the readers' counter is among them, how many readers
    // it changes; nothing when they could not be counted.
    std::optional<QString> question(const std::vector<int>& chosen) const;

    std::vector<QCheckBox*> m_ticks;
    QPushButton* m_ok;
};
