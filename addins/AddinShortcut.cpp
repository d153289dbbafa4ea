/*
 * Takes shortcut texts apart and turns their raw arguments into session values. Each placeholder
 * code maps to a lambda, so a value is read from the environment, code cache or system parameters
 * when an argument is resolved, not when the table is built. "%OBJECT%" arguments look up a
 * control under the given main form, and any other text passes through unchanged.
 */
#include "AddinShortcut.h"

#include "CodeCache.h"
#include "RuntimeEnv.h"
#include "Version.h"
#include "basLibCommon.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QObject>
#include <functional>

namespace {

const QString ObjectPrefix = QStringLiteral("%OBJECT%");
// The code cache's operator entry holds wkr_no, wkr_name; records start at row 2.
constexpr qsizetype FirstRecordRow = 2;
constexpr int WorkerNameColumn = 1;

// Scans rows 2 through recordCount()+1 for the first whose column 0 matches the operator number,
// both sides trimmed and upper-cased; an operator with no matching row yields an empty name.
QString operatorName() {
    const SelectResult& workers = gCodeCache[cache::Worker];
    const QString operatorNo = gstrOperNo.trimmed().toUpper();
    for (qsizetype row = FirstRecordRow; row < workers.recordCount() + FirstRecordRow; ++row) {
        if (workers.text(row, 0).trimmed().toUpper() == operatorNo)
            return workers.text(row, WorkerNameColumn);
    }
    return {};
}

struct Placeholder {
    const char* code;
    std::function<QVariant()> value;
};

const Placeholder Placeholders[] = {
    {"%A001%", [] { return QVariant(gEnv.folders[folder::Program]); }},
    {"%B001%", [] { return QVariant::fromValue(static_cast<void*>(gOraDatabase)); }},
    {"%B002%", [] { return QVariant(gEnv.dbName); }},
    {"%B003%", [] { return QVariant(gEnv.dbUser); }},
    {"%B004%", [] { return QVariant(gEnv.dbPassword); }},
    {"%C001%", [] { return QVariant(gstrOperNo.trimmed().toUpper()); }},
    {"%C002%", [] { return QVariant(operatorName()); }},
    {"%D001%",
     [] {
         return QVariant(QStringLiteral("%1.%2.%3")
                             .arg(vellum::VersionMajor)
                             .arg(vellum::VersionMinor)
                             .arg(vellum::VersionRevision));
     }},
    {"%D003%", [] { return QVariant(LIB_GetSysPara(syspara::LibraryName).toString()); }},
    {"%D004%", [] { return QVariant(LIB_GetSysPara(syspara::ServerVersion).toString()); }},
    {"%E001%", [] { return QVariant(ProductLabel); }},
    {"%E002%", [] { return QVariant(QFileInfo(QCoreApplication::applicationFilePath()).fileName()); }},
};

} // namespace

std::optional<ParsedShortcut> LIB_ParseShortcut(const QString& shortcut) {
    const qsizetype open = shortcut.indexOf(QLatin1Char('['));
    const qsizetype close = open < 0 ? -1 : shortcut.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0)
        return std::nullopt;
    // Example: "[Program(run.exe,%C001%,x)]" gives kind "Program", name "run.exe" and arguments
    // "%C001%" and "x"; pieces are not trimmed, so a space after a comma stays in the argument.
    const QString inner = shortcut.mid(open + 1, close - open - 1);
    const qsizetype parenthesis = inner.indexOf(QLatin1Char('('));
    const qsizetype closing = parenthesis < 0 ? -1 : inner.indexOf(QLatin1Char(')'), parenthesis + 1);
    if (closing < 0)
        return std::nullopt;
    QStringList pieces = inner.mid(parenthesis + 1, closing - parenthesis - 1).split(QLatin1Char(','));
    // split always yields at least one piece, so takeFirst has something to take even for
    // "Kind()", which gives an empty name and no arguments.
    ParsedShortcut parsed{.kind = inner.left(parenthesis), .name = pieces.takeFirst(), .arguments = {}};
    parsed.arguments = pieces;
    return parsed;
}

QVariant LIB_AddinArgument(const QString& argument, const QObject* mainForm) {
    for (const Placeholder& placeholder : Placeholders) {
        if (argument.compare(QLatin1String(placeholder.code), Qt::CaseInsensitive) == 0)
            return placeholder.value();
    }
    // Placeholder codes are tried first; the prefix matches without regard to case, and the rest
    // of the text is the object name, searched recursively among mainForm's children.
    if (argument.startsWith(ObjectPrefix, Qt::CaseInsensitive)) {
        const QString name = argument.mid(ObjectPrefix.size());
        QObject* control = mainForm != nullptr ? mainForm->findChild<QObject*>(name) : nullptr;
        return QVariant::fromValue(control);
    }
    return argument;
}

bool LIB_IsPasswordPlaceholder(const QString& argument) {
    return argument.compare(PasswordPlaceholder, Qt::CaseInsensitive) == 0;
}
