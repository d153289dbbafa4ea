#pragma once

#include <QDialog>

class QCheckBox;
class QListWidget;

// The picker of a location's lending, return or fine list: the chosen locations and the others,
// or all locations at once. Entries show names and carry codes.
class frmLocationInput : public QDialog {
    Q_OBJECT
public:
    // codes: the list's codes, an empty one standing for the location being created, shown as ownName.
    frmLocationInput(const QStringList& codes, const QString& ownName, QWidget* parent = nullptr);

    QListWidget* chosenList() const { return m_chosen; }
    QListWidget* otherList() const { return m_other; }
    QCheckBox* allBox() const { return m_all; }

    void chooseSelected();
    void releaseSelected();
    // The codes chosen, in list order.
    QStringList result() const;

private:
    QListWidget* m_chosen;
    QListWidget* m_other;
    QCheckBox* m_all;
    QStringList m_allCodes;
};
