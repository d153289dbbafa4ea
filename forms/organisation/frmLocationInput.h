#pragma once

#include <QDialog>

class QCheckBox;
class QListWidget;

// The picker of a location's lending, return or fine list: the chosen location names and the
// others, or all locations at once.
class frmLocationInput : public QDialog {
    Q_OBJECT
public:
    // names: the field's comma-separated names.
    explicit frmLocationInput(const QString& names, QWidget* parent = nullptr);

    QListWidget* chosenList() const { return m_chosen; }
    QListWidget* otherList() const { return m_other; }
    QCheckBox* allBox() const { return m_all; }

    void chooseSelected();
    void releaseSelected();
    // The names to write into the field, joined by ",".
    QString result() const;

private:
    QListWidget* m_chosen;
    QListWidget* m_other;
    QCheckBox* m_all;
    QStringList m_allNames;
};
