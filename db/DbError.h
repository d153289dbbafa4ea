#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace vellum::db {

// Oracle error numbers that callers branch on; the engines translate their own errors into these.
namespace ora {
inline constexpr int UniqueViolated = 1;
inline constexpr int SessionKilled = 28;
inline constexpr int SessionNotFound = 30;
inline constexpr int ResourceBusy = 54;
inline constexpr int Deadlock = 60;
inline constexpr int InvalidSql = 900;
inline constexpr int InvalidIdentifier = 904;
inline constexpr int NoSuchTable = 942;
inline constexpr int UserCancel = 1013;
inline constexpr int HostdefMissing = 1041; // seen when the server went away mid-call
inline constexpr int LogonDenied = 1017;
inline constexpr int InsufficientPrivileges = 1031;
inline constexpr int IoError = 1115;
inline constexpr int CannotOpenFile = 1157;
inline constexpr int DataBlockCorrupted = 1578;
inline constexpr int CannotExtend = 1653;
inline constexpr int NotAllVariablesBound = 1008;
inline constexpr int CannotInsertNull = 1400;
inline constexpr int NoDataFound = 1403;
inline constexpr int InvalidNumber = 1722;
inline constexpr int CheckViolated = 2290;
inline constexpr int ParentKeyNotFound = 2291;
inline constexpr int ChildRecordFound = 2292;
inline constexpr int EndOfChannel = 3113;
inline constexpr int NotConnected = 3114;
inline constexpr int PlsqlError = 6550;
inline constexpr int UnknownService = 12154;
inline constexpr int NoListener = 12541;
inline constexpr int ValueTooLarge = 12899;
inline constexpr int ApplicationError = 20000;
inline constexpr int EngineError = 20001;
} // namespace ora

// An engine failure in Oracle's wording: "ORA-nnnnn: text". The native text is kept apart so that
// message matching on the Oracle text never sees engine-specific table names.
class DbError : public std::runtime_error {
public:
    DbError(int oraNumber, const QString& message, QString nativeText = {});

    int oraNumber() const { return m_oraNumber; }
    const QString& serverText() const { return m_serverText; }
    const QString& nativeText() const { return m_nativeText; }

    static QString formatOra(int oraNumber, const QString& message);

private:
    int m_oraNumber;
    QString m_serverText;
    QString m_nativeText;
};

// The schema owner shown inside constraint names, as Oracle prints OWNER.CONSTRAINT.
inline constexpr const char* SchemaOwner = "VELLUM";

// A key's error; the key's columns, when known, follow as "violated on (A, B)" so that the report can
// name the fields.
DbError constraintError(int oraNumber, const QString& constraintName, const QString& nativeText,
                        const QStringList& columns = {});

} // namespace vellum::db
