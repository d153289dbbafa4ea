#pragma once

#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

class QPluginLoader;

// How a "Program" shortcut starts its program: with an argument list, never through a shell.
using AddinProgramStarter = std::function<bool(const QString& program, const QStringList& arguments,
                                               const QProcessEnvironment& environment)>;

// One component an add-in imports: a Qt plugin in the add-in's folder whose plugin class is
// ClassName; or, for a "Program" shortcut, the program to start.
class cAssembly {
public:
    // Methods are called by name with at most this many arguments.
    static constexpr int MaxArguments = 5;

    cAssembly();
    ~cAssembly();
    cAssembly(const cAssembly&) = delete;
    cAssembly& operator=(const cAssembly&) = delete;

    QString File;      // relative to the add-in folder
    QString ClassName; // the plugin's class name
    QString ProgramPath;

    // Loads the plugin file (absolute path); an instance already loaded from it is the one used.
    // When the file does not load or its class is not ClassName, the operator is told, the reason
    // goes to problem and the result is false; the assembly stays, without an object.
    bool LoadAssemblyLibrary(const QString& strFile, QString* problem = nullptr);
    // Unloads the plugin, once no other add-in holds it.
    void UnRegisteLibrary();
    // Lets go of the component object; the plugin stays loaded.
    void Release();
    // Calls the component's method by name with 0 to MaxArguments arguments, each converted to the
    // method's parameter type; more arguments, no object or no such method call nothing.
    void CallProcessByName(const QString& procName, const QVariantList& argv);
    // Starts ProgramPath with the arguments; a failure is shown to the operator.
    void RunExecute(const QStringList& argv, const QProcessEnvironment& environment,
                    const AddinProgramStarter& starter);

    QObject* object() const { return m_object; }

private:
    bool loadObject(const QString& strFile, QString& problem);

    std::unique_ptr<QPluginLoader> m_loader;
    QPointer<QObject> m_object;
};
