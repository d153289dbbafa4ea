/*
 * Guards a window's whole-set save against changes made elsewhere. remember() hashes the rows the
 * declared reads return. save() runs one transaction that locks the set, checks the optional
 * single row, hashes the set again and writes only when the hash matches, then keeps the hash of
 * what it wrote. After a rollback, the cause picks the message shown.
 */
#include "GuardedSet.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "MessageService.h"
#include "OraObjects.h"
#include "Transaction.h"
#include "basLibCommon.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace {

// Separators that no stored text holds keep ("a","bc") and ("ab","c") apart.
constexpr char CellEnd = '\x1f';
constexpr char RowEnd = '\x1e';
constexpr char ReadEnd = '\x1d';

// With no database open, or another dialect, lockSet succeeds without sending a statement.
bool onServer() {
    return gOraDatabase != nullptr && gOraDatabase->dialect() == vellum::db::Dialect::PostgreSQL;
}

} // namespace

GuardedSet::GuardedSet(QString caption, std::function<void()> reload)
    : m_caption(std::move(caption)), m_reload(std::move(reload)) {}

void GuardedSet::setReads(QStringList selects) {
    m_reads = std::move(selects);
    // A cleared fingerprint never equals a computed SHA-256 digest, so a save with reads before
    // the next remember() is refused as changed elsewhere.
    m_loaded.clear();
}

void GuardedSet::setRowRead(QString select, QString what) {
    m_rowRead = std::move(select);
    m_rowName = std::move(what);
}

bool GuardedSet::remember() {
    return fingerprint(m_loaded);
}

qint64 GuardedSet::lockKey(const QStringList& selects) {
    const QByteArray digest =
        QCryptographicHash::hash(selects.join(QLatin1Char(ReadEnd)).toUtf8(), QCryptographicHash::Sha256);
    // The key is the digest's first eight bytes read big-endian. The same statements in the same
    // order give the same key on every workstation; another order gives another key.
    return qFromBigEndian<qint64>(digest.constData());
}

const QString& GuardedSet::serverLockSql() {
    static const QString sql = QStringLiteral("SELECT pg_advisory_xact_lock(?)");
    return sql;
}

qint64 GuardedSet::lockKey() const {
    return lockKey(m_rowRead.isEmpty() ? m_reads : m_reads + QStringList{m_rowRead});
}

bool GuardedSet::lockSet() {
    return !onServer() || dbExecuteBound(serverLockSql(), {lockKey()});
}

bool GuardedSet::rowStillThere(bool& there) const {
    there = true;
    if (m_rowRead.isEmpty())
        return true;
    SelectResult rows;
    if (!dbSelect(m_rowRead, rows))
        return false;
    there = rows.recordCount() > 0;
    return true;
}

bool GuardedSet::fingerprint(QByteArray& into) const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& select : m_reads) {
        SelectResult rows;
        if (!dbSelect(select, rows))
            return false;
        for (const SelectRecord& record : rows.records()) {
            for (int c = 0; c < rows.fieldCount(); ++c) {
                hash.addData(record.text(c).toUtf8());
                hash.addData(QByteArrayView(&CellEnd, 1));
            }
            hash.addData(QByteArrayView(&RowEnd, 1));
        }
        // The end mark after each read, even one with no rows, keeps a row that moves from one
        // read to the next from leaving the hash unchanged.
        hash.addData(QByteArrayView(&ReadEnd, 1));
    }
    into = hash.result();
    return true;
}

// The refusal is shown after the rollback, so that no other workstation waits on the librarian.
GuardedSet::Outcome GuardedSet::save(const std::function<bool()>& write, FailureReport report) {
    bool there = true;
    bool changed = false;
    QByteArray stored;
    const bool saved = LIB_DB_InTransaction(
        [&] {
            QByteArray current;
            if (!lockSet() || !rowStillThere(there) || !there || !fingerprint(current))
                return false;
            // With no reads the comparison is skipped, so only the row check can refuse.
            changed = !m_reads.isEmpty() && current != m_loaded;
            // The set is hashed again after write, inside the same transaction, so the kept
            // fingerprint is exactly what this save commits.
            return !changed && write() && fingerprint(stored);
        },
        FailureReport::Silent);
    if (saved) {
        m_loaded = stored;
        return Outcome::Saved;
    }
    // A missing row is reported before a change. A failed lock or read leaves both flags false and
    // ends as Failed.
    if (!there) {
        LIB_ShowMsg(QStringLiteral("E") + m_rowName + QStringLiteral("已被其他工作站删除，本次修改未保存。"));
        return Outcome::Gone;
    }
    if (changed) {
        reportChange();
        return Outcome::ChangedElsewhere;
    }
    if (report == FailureReport::Shown)
        LIB_DB_ShowError();
    return Outcome::Failed;
}

void GuardedSet::reportChange() {
    const QString question = QStringLiteral("Q") + m_caption +
                             QStringLiteral("已被其他工作站修改，请重新载入后再保存。本窗口的修改未保存。\n"
                                            "确定：重新载入（放弃本窗口的修改）；取消：保留本窗口的修改。");
    if (LIB_ShowMsg(question) == MsgOk && m_reload)
        m_reload();
}
