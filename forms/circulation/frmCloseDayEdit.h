#pragma once

#include "ListEditor.h"

#include <QDate>
#include <functional>
#include <optional>

// One closing period of the locations chosen in the manager.
struct ClosingPeriod {
    QString firstDay; // "YYYY-MM-DD"
    QString lastDay;
    QString extensionDays;
    QString remark;

    // The due date the loans falling due within the period move to: the day after the extension.
    QString newDueDate() const;
};

// A typed date read as a real calendar date ("2026-2-3", "2026/02/03" and "20260203" too);
// nothing when it is none (2026-02-30).
std::optional<QDate> parseTypedDate(const QString& text);

// The editor of one closing period. It checks the dates and the extension; the manager stores the
// period for its locations inside the editor's transaction.
class frmCloseDayEdit : public ListEditor {
    Q_OBJECT
public:
    using StorePeriod = std::function<bool(const ClosingPeriod&)>;

    frmCloseDayEdit(ModalEditor::Mode mode, const ClosingPeriod& shown, StorePeriod storePeriod,
                    QWidget* parent = nullptr);

    const ClosingPeriod& period() const { return m_period; }

protected:
    bool check() override;
    bool store() override;

private:
    StorePeriod m_storePeriod;
    ClosingPeriod m_period;
};
