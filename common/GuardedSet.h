#pragma once

#include "Transaction.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// A set of rows that a window saves by rewriting it whole from its own copy (delete, then insert
// what the window shows). The window declares the statements that read the set; the guard keeps a
// fingerprint of the rows they gave when the window loaded, and a save writes only when the set,
// locked inside the save's transaction and read again, still gives that fingerprint. Otherwise
// nothing is written, the transaction is rolled back, and the librarian is told that another
// workstation changed the window's data, with the choice to reload it at once or to keep the
// window's unsaved edits in view.
//
// The window calls setReads() whenever its set changes (another location, another operator), then
// remember() just before it reads what it shows: a change committed between the two makes the next
// save refuse, never lose it. The set is locked by a transaction-level advisory lock keyed by its
// reads on the server; on the embedded engine the save's write transaction holds the whole database
// from its start. Only saves through the guard take the lock. A guard with no reads and a row read
// serves a modify of a single row: the last save of the row wins, but a row deleted elsewhere is not
// stored again.
class GuardedSet {
public:
    enum class Outcome {
        Saved,
        ChangedElsewhere, // refused; the librarian has been told (and the window reloaded if chosen)
        Gone,   // refused: the row a modify stores was deleted elsewhere; the librarian has been told
        Failed, // rolled back; the last error has been reported unless the save was silent
    };

    // caption: the window's data as the librarian knows it ("系统基本参数"); reload: what the
    // window does when the librarian chooses to reload after a refusal.
    GuardedSet(QString caption, std::function<void()> reload);

    void setReads(QStringList selects);
    // For a modify of one row besides (or instead of) the set: the statement that reads that row and
    // what the librarian calls it ("用户 0002"). A save that finds no row writes nothing and says the
    // row is gone, instead of storing it again.
    void setRowRead(QString select, QString what);
    // Reads the set as it stands and keeps its fingerprint; false (last error recorded) when a read
    // failed.
    bool remember();
    // Runs write in one transaction after locking the set and finding it unchanged; the fingerprint
    // then follows what write stored.
    Outcome save(const std::function<bool()>& write, FailureReport report = FailureReport::Shown);

    // The server lock's key of a set read by these statements.
    static qint64 lockKey(const QStringList& selects);
    // The statement that takes that lock inside a transaction on the server (engine SQL with one
    // bound key); the embedded engine needs none.
    static const QString& serverLockSql();

private:
    qint64 lockKey() const;
    bool lockSet();
    bool fingerprint(QByteArray& into) const;
    // Whether the row a modify stores is still there; true when there is no such row to check.
    bool rowStillThere(bool& there) const;
    void reportChange();

    QString m_caption;
    std::function<void()> m_reload;
    QStringList m_reads;
    QString m_rowRead;
    QString m_rowName;
    QByteArray m_loaded;
};
