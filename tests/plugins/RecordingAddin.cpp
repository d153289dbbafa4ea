/*
 * Implements each invokable method by appending one entry to m_calls: the method's name, then its
 * arguments, joined with bars, so a test can compare the whole call history as strings. A null
 * widget is recorded as null and a database pointer as its integer value. Fail records itself
 * before it throws, so a test can see that the call arrived even though it failed.
 */
#include "RecordingAddin.h"

#include <QWidget>
#include <stdexcept>

void RecordingAddin::Ping() {
    m_calls << QStringLiteral("Ping");
}

void RecordingAddin::Texts(const QString& a, const QString& b, const QString& c, const QString& d,
                           const QString& e) {
    m_calls << QStringList{QStringLiteral("Texts"), a, b, c, d, e}.join(QLatin1Char('|'));
}

void RecordingAddin::Six(const QString& a, const QString& b, const QString& c, const QString& d,
                         const QString& e, const QString& f) {
    m_calls << QStringList{QStringLiteral("Six"), a, b, c, d, e, f}.join(QLatin1Char('|'));
}

void RecordingAddin::Number(int value) {
    m_calls << QStringLiteral("Number|%1").arg(value);
}

void RecordingAddin::Widget(QWidget* widget) {
    m_calls
        << QStringLiteral("Widget|%1").arg(widget != nullptr ? widget->objectName() : QStringLiteral("null"));
}

void RecordingAddin::Database(void* database) {
    m_calls << QStringLiteral("Database|%1").arg(reinterpret_cast<quintptr>(database));
}

void RecordingAddin::Fail() {
    m_calls << QStringLiteral("Fail");
    throw std::runtime_error("the add-in's own failure");
}
