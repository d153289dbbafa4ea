#pragma once

#include "Engine.h"

#include <QHash>
#include <QString>

namespace vellum::db {

// Rewrites the client's Oracle-dialect statements into the engine's own, keeping the text wherever
// both accept it: "" literals become NULL (Oracle stores the empty text as null), "a || b" chains
// become concat() (Oracle treats a null operand as empty), "rownum" limits become LIMIT, sysdate,
// MINUS, "ANALYZE TABLE t COMPUTE STATISTICS" and "alter system kill session" get the engine's form, and
// names holding $ or # (the system views) are quoted.
class SqlTranslator {
public:
    explicit SqlTranslator(Dialect dialect) : m_dialect(dialect) {}

    QString translate(const QString& oracleSql);

private:
    QString translateUncached(const QString& oracleSql) const;

    Dialect m_dialect;
    QHash<QString, QString> m_cache;
};

} // namespace vellum::db
