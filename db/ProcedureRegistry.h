#pragma once

#include "DbError.h"
#include "Engine.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace vellum::db {

// What a stored procedure sees: its arguments, the connection it runs on (inside the caller's
// transaction) and its output parameters.
class ProcContext {
public:
    ProcContext(Engine& engine, std::vector<QVariant> arguments)
        : m_engine(engine), m_arguments(std::move(arguments)), m_outputs(m_arguments.size()) {}

    Engine& engine() { return m_engine; }
    qsizetype argumentCount() const { return static_cast<qsizetype>(m_arguments.size()); }
    // Argument i (0-based) as given; null when absent.
    QVariant arg(qsizetype i) const;
    QString text(qsizetype i) const { return arg(i).toString(); }
    void setOutput(qsizetype i, const QVariant& value);
    const std::vector<QVariant>& outputs() const { return m_outputs; }

private:
    Engine& m_engine;
    std::vector<QVariant> m_arguments;
    std::vector<QVariant> m_outputs;
};

using Procedure = std::function<void(ProcContext&)>;

// Raised by a procedure that refuses its arguments, as a server procedure raises an application error.
[[noreturn]] void raiseApplicationError(int oraNumber, const QString& message);

class ProcedureRegistry {
public:
    // Names are matched without regard to case; minArgs/maxArgs check the call before it runs.
    void add(const QString& name, int minArgs, int maxArgs, Procedure procedure);
    void call(const QString& name, ProcContext& context) const;
    bool contains(const QString& name) const { return m_procedures.contains(name.toLower()); }

private:
    struct Entry {
        int minArgs;
        int maxArgs;
        Procedure procedure;
    };
    QHash<QString, Entry> m_procedures;
};

} // namespace vellum::db
