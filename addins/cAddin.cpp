/*
 * Reads an add-in's XML description file into a small in-memory element tree and fills a cAddin
 * from it. Initialize opens the file, builds the tree and copies the root's attributes. Only when
 * asked to load does it walk the Runtime, Initialize, Option and Extension children into
 * components, start-up shortcuts, the option shortcut and extensions. Element and attribute
 * lookups ignore case, and image and component files are resolved against the add-in's folder.
 */
#include "cAddin.h"

#include "LogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

// The description as a small element tree; attributes keep their document order.
struct DescriptionElement {
    QString name;
    QXmlStreamAttributes attributes;
    std::vector<DescriptionElement> children;
};

namespace {

// Called with the reader on a start element: each readNextStartElement call either enters a child,
// read recursively, or returns false at this element's end tag, so text content is skipped and the
// reader ends past the element.
DescriptionElement readElement(QXmlStreamReader& reader) {
    DescriptionElement element{
        .name = reader.name().toString(), .attributes = reader.attributes(), .children = {}};
    while (reader.readNextStartElement())
        element.children.push_back(readElement(reader));
    return element;
}

std::optional<DescriptionElement> readDocument(QFile& file, QString& problem) {
    QXmlStreamReader reader(&file);
    std::optional<DescriptionElement> root;
    if (reader.readNextStartElement())
        root = readElement(reader);
    // Reading on past the root means a fault after its end tag, such as stray markup, still fails
    // the file.
    while (!reader.atEnd() && !reader.hasError())
        reader.readNext();
    if (!reader.hasError() && root)
        return root;
    // The reason carries the reader's line number and either its error text or a note that no root
    // element was found, as for an empty file.
    problem = QStringLiteral("第%1行：%2")
                  .arg(reader.lineNumber())
                  .arg(reader.hasError() ? reader.errorString() : QStringLiteral("没有根元素"));
    return std::nullopt;
}

// Element and attribute names are compared without regard to case.
bool named(const QString& actual, const char* name) {
    return actual.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

std::vector<const DescriptionElement*> children(const DescriptionElement& parent, const char* name) {
    std::vector<const DescriptionElement*> found;
    for (const DescriptionElement& child : parent.children) {
        if (named(child.name, name))
            found.push_back(&child);
    }
    return found;
}

// The first attribute whose qualified name matches wins, so a prefixed "x:id" does not answer for
// "id"; no match gives an empty string.
QString attribute(const DescriptionElement& element, const char* name) {
    for (const QXmlStreamAttribute& attr : element.attributes) {
        if (named(attr.qualifiedName().toString(), name))
            return attr.value().toString();
    }
    return {};
}

cAddinShortCut shortcutOf(const DescriptionElement& element) {
    return {.ShortCut = attribute(element, "shortcut"), .Class = attribute(element, "class")};
}

QPixmap picture(const QString& folder, const QString& file) {
    return file.isEmpty() ? QPixmap() : QPixmap(QDir(folder).filePath(file));
}

} // namespace

short cAddin::Initialize(const QString& strFileName, bool bLoad, QString* problem) {
    // FileName and Folder are set before the file is opened, so they hold even when loading fails.
    FileName = strFileName;
    Folder = QFileInfo(strFileName).absolutePath();
    QString reason;
    const auto fail = [&] {
        if (problem != nullptr)
            *problem = reason;
        return short(-1);
    };
    QFile file(strFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return fail();
    }
    const std::optional<DescriptionElement> root = readDocument(file, reason);
    if (!root)
        return fail();
    readDescription(*root);
    // Without bLoad only the root's attributes are read, enough to list an add-in without loading
    // its components.
    if (!bLoad)
        return 0;
    for (const DescriptionElement* runtime : children(*root, "Runtime"))
        readComponents(*runtime);
    for (const DescriptionElement* initialize : children(*root, "Initialize"))
        readStartupActions(*initialize);
    // With several Option elements, the last one read is kept.
    for (const DescriptionElement* option : children(*root, "Option"))
        OptionAction = shortcutOf(*option);
    for (const DescriptionElement* extension : children(*root, "Extension"))
        readExtension(*extension);
    return 0;
}

void cAddin::readDescription(const DescriptionElement& root) {
    id = attribute(root, "id");
    name = attribute(root, "name");
    version = attribute(root, "version");
    provider = attribute(root, "provider");
    url = attribute(root, "url");
    description = attribute(root, "description");
    // An empty attribute gives a null pixmap instead of trying to load the folder itself as an
    // image.
    icon = picture(Folder, attribute(root, "icon"));
    pic = picture(Folder, attribute(root, "pic"));
}

// Two imports of one class share the component. A component that does not load stays without its
// object: the add-in's other items keep working.
void cAddin::readComponents(const DescriptionElement& runtime) {
    for (const DescriptionElement* import : children(runtime, "Import")) {
        const QString className = attribute(*import, "class");
        if (GetAssemblyByKey(className) != nullptr)
            continue;
        auto assembly = std::make_shared<cAssembly>();
        assembly->ClassName = className;
        assembly->File = attribute(*import, "assembly");
        const QString file = QDir(Folder).filePath(assembly->File);
        if (QString reason; !assembly->LoadAssemblyLibrary(file, &reason))
            LIB_WriteLogFile(QStringLiteral("插件%1的组件%2（%3）无法装载：%4")
                                 .arg(QDir::toNativeSeparators(FileName), QDir::toNativeSeparators(file),
                                      className, reason),
                             logmode::Append);
        // Kept even when loading failed, so GetAssemblyByKey still finds the class and a later
        // import of it is skipped.
        Assemblys.emplace_back(className, std::move(assembly));
    }
}

void cAddin::readStartupActions(const DescriptionElement& initialize) {
    for (const DescriptionElement* process : children(initialize, "Process"))
        StartupActions.push_back(shortcutOf(*process));
}

void cAddin::readExtension(const DescriptionElement& element) {
    cExtension extension(attribute(element, "path"));
    // Every child element becomes an item whatever its name; callers filter items by Name.
    for (const DescriptionElement& child : element.children) {
        cExtenItem item;
        item.Name = child.name;
        std::vector<cExtenItem::Attribute> attributes;
        for (const QXmlStreamAttribute& attr : child.attributes)
            attributes.emplace_back(attr.qualifiedName().toString(), attr.value().toString());
        item.SetAttributeValue(std::move(attributes));
        extension.Items.push_back(std::move(item));
    }
    Extensions.push_back(std::move(extension));
}

cAssembly* cAddin::GetAssemblyByKey(const QString& sKey) const {
    // Exact, case-sensitive comparison of class names; the first pair wins.
    for (const auto& [className, assembly] : Assemblys) {
        if (className == sKey)
            return assembly.get();
    }
    return nullptr;
}
