#pragma once

#include <QObject>
#include <QStringList>
#include <QtPlugin>

// The add-in the project ships as an example: a start-up action, a menu item and a toolbar command
// that write into the main window's status text, and an option dialogue. It links nothing of the
// program: what it knows of the session arrives as the arguments of its shortcuts.
class VellumSampleAddin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "vellum.sys.Addin/1.0")
    // Every call so far, as "Method|argument|...", for whoever wants to see what ran.
    Q_PROPERTY(QStringList calls READ calls)

public:
    QStringList calls() const { return m_calls; }

    // Start-up action: remembers the program folder and the operator.
    Q_INVOKABLE void Startup(const QString& programFolder, const QString& operatorNo);
    // Menu item: greets the operator in the given label.
    Q_INVOKABLE void Greet(const QString& operatorNo, QObject* label);
    // Toolbar command: shows how many times it has been chosen in the given label.
    Q_INVOKABLE void CountClicks(QObject* label);
    // Option action: a small dialogue about the add-in.
    Q_INVOKABLE void ShowOptions();

private:
    QStringList m_calls;
    int m_clicks = 0;
};
