/*
 * Answers lookups on extension-point paths and item attributes, comparing names without regard to
 * case. A cExtension splits its backslash-separated path into segments once, when it is built, so
 * child lookups only walk the stored list.
 */
#include "cExtension.h"

namespace {

const QChar Separator = QLatin1Char('\\');

} // namespace

QString cExtenItem::GetAttributeValue(const QString& key, const QString& defaultValue) const {
    for (const auto& [name, value] : m_attributes) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return defaultValue;
}

cExtension::cExtension(const QString& path) : m_path(path), m_segments(path.split(Separator)) {}

bool cExtension::ValidPath(const QString& path) const {
    // An empty path becomes a lone separator, which every path starts with.
    return (Separator + m_path).startsWith(Separator + path, Qt::CaseInsensitive);
}

QString cExtension::GetChildPathKey(const QString& path) const {
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i].compare(path, Qt::CaseInsensitive) == 0)
            return m_segments.value(i + 1);
    }
    return {};
}
