#pragma once

#include <QObject>
#include <QStringList>
#include <QWidget>
#include <QtPlugin>

// A component for the framework's tests: every method records its name and its arguments as they
// arrived, so that a test sees what was called, on which instance, with what.
class RecordingAddin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "vellum.sys.Addin/1.0")
    Q_PROPERTY(QStringList calls READ calls)

public:
    QStringList calls() const { return m_calls; }

    Q_INVOKABLE void Ping();
    Q_INVOKABLE void Texts(const QString& a, const QString& b, const QString& c, const QString& d,
                           const QString& e);
    Q_INVOKABLE void Six(const QString& a, const QString& b, const QString& c, const QString& d,
                         const QString& e, const QString& f);
    Q_INVOKABLE void Number(int value);
    Q_INVOKABLE void Widget(QWidget* widget);
    Q_INVOKABLE void Database(void* database);
    Q_INVOKABLE void Fail();

private:
    QStringList m_calls;
};
