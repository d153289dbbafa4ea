/*
 * Builds DbError exceptions in Oracle's "ORA-nnnnn: text" form and words key violations the way
 * Oracle does. The same formatted text feeds both what() and serverText, while the engine's own
 * text is stored apart.
 */
#include "DbError.h"

namespace vellum::db {

namespace {
QString constraintWording(int oraNumber) {
    switch (oraNumber) {
    case ora::UniqueViolated:
        return QStringLiteral("unique constraint (%1) violated");
    case ora::ChildRecordFound:
        return QStringLiteral("integrity constraint (%1) violated - child record found");
    case ora::ParentKeyNotFound:
        return QStringLiteral("integrity constraint (%1) violated - parent key not found");
    default:
        return QStringLiteral("constraint (%1) violated");
    }
}
} // namespace

DbError::DbError(int oraNumber, const QString& message, QString nativeText)
    : std::runtime_error(formatOra(oraNumber, message).toStdString()), m_oraNumber(oraNumber),
      m_serverText(formatOra(oraNumber, message)), m_nativeText(std::move(nativeText)) {}

QString DbError::formatOra(int oraNumber, const QString& message) {
    // The number is padded to five digits: 1 gives "ORA-00001: ..." and 20001 gives "ORA-20001:
    // ...".
    return QStringLiteral("ORA-%1: %2").arg(oraNumber, 5, 10, QLatin1Char('0')).arg(message);
}

DbError constraintError(int oraNumber, const QString& constraintName, const QString& nativeText,
                        const QStringList& columns) {
    // For example, number 1, name pk_book and columns {"id"} give "ORA-00001: unique constraint
    // (VELLUM.PK_BOOK) violated on (ID)". Numbers without their own wording fall back to
    // "constraint (...) violated".
    const QString qualified =
        QStringLiteral("%1.%2").arg(QLatin1String(SchemaOwner), constraintName.toUpper());
    QString wording = constraintWording(oraNumber).arg(qualified);
    if (!columns.isEmpty())
        wording += QStringLiteral(" on (%1)").arg(columns.join(QStringLiteral(", ")).toUpper());
    return DbError(oraNumber, wording, nativeText);
}

} // namespace vellum::db
