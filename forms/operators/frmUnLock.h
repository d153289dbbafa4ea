#pragma once

#include <QDialog>

class QListWidget;

// The lock breaker: for every session holding a lock that another session waits for, the statement
// that ends the holder; unlocking runs the chosen statement.
class frmUnLock : public QDialog {
    Q_OBJECT
public:
    explicit frmUnLock(QWidget* parent = nullptr);

    QListWidget* statements() const { return m_lstLocks; }
    // Lists the holders again; says so when there are none.
    void search();
    // Ends the holder of the current line and removes the line.
    void unlock();

private:
    QListWidget* m_lstLocks;
};
