/*
 * Reads a theme's XML description and applies its entries to windows. Initialize stores the file
 * and its folder and reads only the root attributes and pictures; LoadTheme reads the file again
 * and rebuilds m_entries from each Form's FormTheme and Controls elements, so Initialize must come
 * first. ApplyTheme and applyTo match entries to windows by object name, and applyEntry finds the
 * control and runs the Before, Apply and After lists in that order. File failures are logged; a
 * parameter that fails is skipped silently.
 */
#include "cTheme.h"

#include "LogFile.h"
#include "ThemeMembers.h"
#include "ThemeValue.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <optional>

namespace {

// Ordered as ThemeEntry::List, so lists[i] reads the element ListElements[i].
const QString ListElements[ThemeEntry::ListCount] = {
    QStringLiteral("BeforeParam"), QStringLiteral("ApplyParam"), QStringLiteral("AfterParam")};

std::optional<QDomDocument> readDocument(const QString& file, QString& reason) {
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        reason = input.errorString();
        return std::nullopt;
    }
    QDomDocument document;
    QString error;
    int line = 0;
    if (!document.setContent(&input, &error, &line)) {
        // Parse failures report Qt's message with the line number.
        reason = QStringLiteral("%1 (line %2)").arg(error).arg(line);
        return std::nullopt;
    }
    return document;
}

void logRefusal(const QString& file, const QString& reason) {
    LIB_WriteLogFile(QStringLiteral("Theme %1 left out: %2").arg(QDir::toNativeSeparators(file), reason),
                     logmode::Append);
}

QPixmap pictureOf(const QString& folder, const QString& file) {
    // An empty attribute gives a null pixmap rather than loading the folder path itself; a missing
    // file also gives a null one.
    return file.isEmpty() ? QPixmap() : QPixmap(QDir(folder).filePath(file));
}

std::vector<ThemeParameter> readList(const QDomElement& list) {
    std::vector<ThemeParameter> parameters;
    for (QDomElement item = list.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        const bool isProperty = item.tagName() == QLatin1String("Property");
        // Only Property and Method children count; a missing Name, Type or Value child reads as
        // empty text, and an absent list element gives no parameters.
        if (!isProperty && item.tagName() != QLatin1String("Method"))
            continue;
        parameters.push_back(
            {.kind = isProperty ? ThemeParameter::Kind::Property : ThemeParameter::Kind::Method,
             .name = item.firstChildElement(QStringLiteral("Name")).text(),
             .type = item.firstChildElement(QStringLiteral("Type")).text(),
             .value = item.firstChildElement(QStringLiteral("Value")).text()});
    }
    return parameters;
}

ThemeEntry readEntry(const QString& window, const QDomElement& holder, const QString& control,
                     const QString& index) {
    ThemeEntry entry{.window = window, .control = control, .index = index, .lists = {}};
    for (int list = 0; list < ThemeEntry::ListCount; ++list)
        entry.lists[list] = readList(holder.firstChildElement(ListElements[list]));
    return entry;
}

// A method's values: the one value, or its comma-separated parts when it takes several.
QVariantList methodArguments(const ThemeParameter& parameter, const QVariant& value) {
    if (parameter.value.isEmpty())
        return {};
    // Picture and colour values are no longer strings and go as one argument, so an RGBColor
    // "255,0,0" passes one colour number; text splits at commas, "1, 2" giving "1" and "2".
    if (value.typeId() != QMetaType::QString)
        return {value};
    QVariantList arguments;
    for (const QString& part : parameter.value.split(QLatin1Char(',')))
        arguments << part.trimmed();
    return arguments;
}

// A parameter that does not convert or fit is skipped; the next one still applies.
void applyParameter(QObject& target, const ThemeParameter& parameter, const QString& folder) {
    // A method without a value is called with no arguments whatever its type, since an empty value
    // would not convert as a picture or colour.
    if (parameter.kind == ThemeParameter::Kind::Method && parameter.value.isEmpty()) {
        LIB_ThemeCallMethod(target, parameter.name, {});
        return;
    }
    const auto value = LIB_ThemeValue(parameter.type, parameter.value, folder);
    if (!value)
        return;
    if (parameter.kind == ThemeParameter::Kind::Property)
        LIB_ThemeSetProperty(target, parameter.name, *value);
    else
        LIB_ThemeCallMethod(target, parameter.name, methodArguments(parameter, *value));
}

} // namespace

bool cTheme::Initialize(const QString& configFile) {
    m_configFile = configFile;
    // The folder is set before reading, so it is there even when Initialize fails.
    m_folder = QFileInfo(configFile).absolutePath();
    QString reason;
    const auto document = readDocument(configFile, reason);
    if (!document) {
        logRefusal(configFile, reason);
        return false;
    }
    const QDomElement root = document->documentElement();
    m_id = root.attribute(QStringLiteral("id"));
    m_name = root.attribute(QStringLiteral("name"));
    m_description = root.attribute(QStringLiteral("description"));
    m_version = root.attribute(QStringLiteral("version"));
    m_url = root.attribute(QStringLiteral("url"));
    m_icon = pictureOf(m_folder, root.attribute(QStringLiteral("icon")));
    m_pic = pictureOf(m_folder, root.attribute(QStringLiteral("pic")));
    return true;
}

bool cTheme::LoadTheme() {
    QString reason;
    const auto document = readDocument(m_configFile, reason);
    if (!document) {
        logRefusal(m_configFile, reason);
        return false;
    }
    // Entries are cleared only once the file reads, so a failed reload keeps the previous ones.
    m_entries.clear();
    const QDomElement root = document->documentElement();
    for (QDomElement form = root.firstChildElement(QStringLiteral("Form")); !form.isNull();
         form = form.nextSiblingElement(QStringLiteral("Form")))
        readForm(form);
    return true;
}

// The window's controls and its own lists, in the order the file gives them.
void cTheme::readForm(const QDomElement& form) {
    const QString window = form.attribute(QStringLiteral("id"));
    for (QDomElement part = form.firstChildElement(); !part.isNull(); part = part.nextSiblingElement()) {
        if (part.tagName() == QLatin1String("FormTheme")) {
            m_entries.push_back(readEntry(window, part, {}, {}));
            continue;
        }
        if (part.tagName() != QLatin1String("Controls"))
            continue;
        for (QDomElement control = part.firstChildElement(QStringLiteral("Control")); !control.isNull();
             control = control.nextSiblingElement(QStringLiteral("Control"))) {
            const QString id = control.attribute(QStringLiteral("id"));
            // A Control without id is left out; FormTheme entries have an empty control and so act
            // on the window itself.
            if (!id.isEmpty())
                m_entries.push_back(
                    readEntry(window, control, id, control.attribute(QStringLiteral("index"))));
        }
    }
}

bool cTheme::ApplyTheme() const {
    for (const ThemeEntry& entry : m_entries) {
        // Every matching window gets the entry, several if they share the object name; the result
        // is always true.
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->objectName() == entry.window && LIB_IsThemeWindow(*widget))
                applyEntry(entry, *widget);
        }
    }
    return true;
}

void cTheme::applyTo(QObject& window) const {
    for (const ThemeEntry& entry : m_entries) {
        // Unlike ApplyTheme, no window check is made here; the object's name alone decides.
        if (entry.window == window.objectName())
            applyEntry(entry, window);
    }
}

bool cTheme::styles(const QString& windowName) const {
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [&](const ThemeEntry& entry) { return entry.window == windowName; });
}

void cTheme::applyEntry(const ThemeEntry& entry, QObject& window) const {
    QObject* target =
        entry.control.isEmpty() ? &window : LIB_FindThemeControl(window, entry.control, entry.index);
    // A control not found skips the whole entry.
    if (target == nullptr)
        return;
    for (const auto& list : entry.lists) {
        for (const ThemeParameter& parameter : list)
            applyParameter(*target, parameter, m_folder);
    }
}
