#pragma once

#include "RuleComboLists.h"

#include <QWidget>

class QCheckBox;
class QListWidget;
class QListWidgetItem;

// Chooses a set of codes: the unused codes on the left, the chosen ones on the right, buttons (and
// a double click) to move the selected or all entries across, and a tick that means all codes ("*").
// Both lists keep the order the codes are offered in.
class CodePicker : public QWidget {
    Q_OBJECT
public:
    CodePicker(const CodeList& codes, const QString& unusedCaption, const QString& chosenCaption,
               const QString& allCaption, QWidget* parent = nullptr);

    // A stored value: "*" ticks all, else the listed codes are chosen (unknown codes too).
    void showValue(const QString& stored);
    // "*" when all is ticked, else the chosen codes joined by ",".
    QString value() const;
    bool isEmpty() const;
    void choose(const QStringList& codes);
    void setAll(bool all);
    // Locked, only the value is shown.
    void setLocked(bool locked);
    QListWidget* chosenList() const { return m_chosen; }

signals:
    void changed();

private:
    void moveSelected(QListWidget* from, bool toChosen);
    void moveAll(bool toChosen);
    void refill();

    const CodeList& m_codes;
    QStringList m_chosenCodes;
    QListWidget* m_unused;
    QListWidget* m_chosen;
    QCheckBox* m_all;
};
