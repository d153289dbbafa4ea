#pragma once

#include "LogFilter.h"

#include <QChar>
#include <QGroupBox>
#include <QString>

class QComboBox;
class QDateEdit;
class QGridLayout;

// The operator lists of the log windows differ in the fixed ids of the suite's services they offer.
enum class ServiceIdSet { SearchAndStatistics, Deletion };

// The business type of an operation code is its first character.
QChar businessCharOf(const QString& businessName); // '0' for an unknown name
QString businessNameOf(QChar businessChar);        // empty for an unknown character
// The value of a list entry: the text before the first run of blanks, trimmed.
QString listEntryValue(const QString& entry);
// A list entry: the id padded with blanks to four characters, four blanks, the name.
QString listEntry(const QString& id, const QString& name);

// The shared criteria of the log windows: a date range, business type, the operation type that
// follows it, operators with the services' fixed ids, and workstations. Each list starts with
// "[不限]", no restriction.
class LogCriteria : public QGroupBox {
    Q_OBJECT
public:
    inline static const QString AnyEntry = QStringLiteral("[不限]");

    explicit LogCriteria(ServiceIdSet services, QWidget* parent = nullptr);

    // Fills the lists from the database; false (recorded in the last error) when a query failed.
    bool load();
    LogFilter filter() const;

    QDateEdit* startDate() const { return m_startDate; }
    QDateEdit* endDate() const { return m_endDate; }
    QComboBox* business() const { return m_business; }
    QComboBox* operation() const { return m_operation; }
    QComboBox* worker() const { return m_worker; }
    QComboBox* computer() const { return m_computer; }
    // Where a window adds its own fields under the criteria.
    QGridLayout* grid() const { return m_grid; }

signals:
    // The operation chosen changed; empty for "[不限]".
    void operationChanged(const QString& code);

private:
    bool loadOperations();
    QString chosenValue(const QComboBox* list) const;

    ServiceIdSet m_services;
    QDateEdit* m_startDate;
    QDateEdit* m_endDate;
    QComboBox* m_business;
    QComboBox* m_operation;
    QComboBox* m_worker;
    QComboBox* m_computer;
    QGridLayout* m_grid;
};
