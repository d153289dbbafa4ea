/*
 * Holds procedures written in C++ under lower-cased names and runs them the way a server runs
 * stored procedures. call looks a name up without regard to case and checks the argument count
 * against the range given to add before invoking it. An unknown name or a wrong count throws
 * DbError with the server's PLS text and the name in upper case.
 */
#include "ProcedureRegistry.h"

namespace vellum::db {

QVariant ProcContext::arg(qsizetype i) const {
    // An index outside the arguments reads as null, so a procedure can treat omitted trailing
    // arguments as null.
    return i >= 0 && i < argumentCount() ? m_arguments[static_cast<size_t>(i)] : QVariant();
}

void ProcContext::setOutput(qsizetype i, const QVariant& value) {
    if (i >= 0 && i < static_cast<qsizetype>(m_outputs.size()))
        m_outputs[static_cast<size_t>(i)] = value;
}

void raiseApplicationError(int oraNumber, const QString& message) {
    throw DbError(oraNumber, message);
}

void ProcedureRegistry::add(const QString& name, int minArgs, int maxArgs, Procedure procedure) {
    m_procedures.insert(name.toLower(), Entry{minArgs, maxArgs, std::move(procedure)});
}

void ProcedureRegistry::call(const QString& name, ProcContext& context) const {
    const auto it = m_procedures.constFind(name.toLower());
    if (it == m_procedures.cend())
        throw DbError(ora::PlsqlError,
                      QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name.toUpper()));
    if (context.argumentCount() < it->minArgs || context.argumentCount() > it->maxArgs)
        throw DbError(ora::PlsqlError,
                      QStringLiteral("PLS-00306: wrong number or types of arguments in call to "
                                     "'%1'")
                          .arg(name.toUpper()));
    it->procedure(context);
}

} // namespace vellum::db
