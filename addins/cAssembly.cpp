/*
 * Loads one component through QPluginLoader, checks its class name, and calls its public
 * meta-object methods by name, with arguments converted to the parameter types. Calls need a live
 * object: LoadAssemblyLibrary first, then CallProcessByName any number of times, and
 * UnRegisteLibrary or Release to drop the object. RunExecute serves programs instead, handing
 * path, arguments and environment to a starter.
 */
#include "cAssembly.h"

#include "MessageService.h"

#include <QMetaMethod>
#include <QPluginLoader>
#include <array>

namespace {

const QString ClassNameKey = QStringLiteral("className");
const QString FailureTitle = QStringLiteral("错误提示");
const QString ProgramFailedText = QStringLiteral("外部调用执行失败！");

// Only methods the meta-object lists are seen; the first public one with that name and exactly
// that parameter count is used, so overloads of equal count are not told apart.
std::optional<QMetaMethod> findMethod(const QMetaObject& type, const QString& name, qsizetype arguments) {
    const QByteArray wanted = name.toUtf8();
    for (int i = 0; i < type.methodCount(); ++i) {
        const QMetaMethod method = type.method(i);
        if (method.name() == wanted && method.parameterCount() == arguments &&
            method.access() == QMetaMethod::Public)
            return method;
    }
    return std::nullopt;
}

// A pointer to a control reaches a parameter of a QObject-derived pointer type it is an instance of.
bool convertObject(QVariant& value, QMetaType target) {
    QObject* object = value.value<QObject*>();
    const QMetaObject* wanted = target.metaObject();
    // A null pointer passes for any pointer type, and so does any object when the target's
    // meta-object is unknown.
    if (object != nullptr && wanted != nullptr && !object->metaObject()->inherits(wanted))
        return false;
    value = QVariant(target, &object);
    return true;
}

bool convertArgument(QVariant& value, QMetaType target) {
    if (target.id() == QMetaType::QVariant) {
        value = QVariant::fromValue(value);
        return true;
    }
    if (target.flags().testFlag(QMetaType::PointerToQObject) &&
        value.metaType().id() == QMetaType::QObjectStar)
        return convertObject(value, target);
    // Other values go through QVariant conversion, which fails, for example, when the text "abc"
    // is meant for an int parameter; the call is then skipped.
    return value.convert(target);
}

} // namespace

cAssembly::cAssembly() = default;
cAssembly::~cAssembly() = default;

bool cAssembly::LoadAssemblyLibrary(const QString& strFile, QString* problem) {
    QString reason;
    if (!loadObject(strFile, reason)) {
        messageService().show({.kind = MsgKind::Error,
                               .title = FailureTitle,
                               .text = QStringLiteral("装载%1对象失败！").arg(ClassName)});
        if (problem != nullptr)
            *problem = reason;
        return false;
    }
    return true;
}

bool cAssembly::loadObject(const QString& strFile, QString& problem) {
    m_loader = std::make_unique<QPluginLoader>(strFile);
    // The metadata's class name is checked before instance(), so a plugin of another class is
    // never instantiated; an unreadable file gives empty metadata and the loader's own error.
    const QString pluginClass = m_loader->metaData().value(ClassNameKey).toString();
    if (pluginClass != ClassName) {
        problem = pluginClass.isEmpty() ? m_loader->errorString()
                                        : QStringLiteral("插件类为%1，而不是%2").arg(pluginClass, ClassName);
        return false;
    }
    m_object = m_loader->instance();
    if (m_object.isNull())
        problem = m_loader->errorString();
    return !m_object.isNull();
}

void cAssembly::UnRegisteLibrary() {
    m_object = nullptr;
    if (m_loader)
        m_loader->unload();
}

void cAssembly::Release() {
    m_object = nullptr;
}

void cAssembly::CallProcessByName(const QString& procName, const QVariantList& argv) {
    QObject* const object = m_object.data();
    if (object == nullptr || argv.size() > MaxArguments)
        return;
    const auto method = findMethod(*object->metaObject(), procName, argv.size());
    if (!method)
        return;
    // values must outlive the invoke call because each QGenericArgument only points at its value's
    // data; unused slots stay empty and are not counted as arguments.
    std::array<QVariant, MaxArguments> values;
    std::array<QGenericArgument, MaxArguments> arguments;
    for (int i = 0; i < argv.size(); ++i) {
        values[i] = argv[i];
        if (!convertArgument(values[i], method->parameterMetaType(i)))
            return;
        arguments[i] = QGenericArgument(method->parameterMetaType(i).name(), values[i].constData());
    }
    // A failure inside the add-in's method is the add-in's own.
    try {
        method->invoke(object, Qt::DirectConnection, arguments[0], arguments[1], arguments[2], arguments[3],
                       arguments[4]);
    } catch (...) {
    }
}

void cAssembly::RunExecute(const QStringList& argv, const QProcessEnvironment& environment,
                           const AddinProgramStarter& starter) {
    if (starter && starter(ProgramPath, argv, environment))
        return;
    messageService().show({.kind = MsgKind::Error, .title = FailureTitle, .text = ProgramFailedText});
}
