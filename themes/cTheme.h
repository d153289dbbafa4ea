#pragma once

#include <QPixmap>
#include <QString>
#include <array>
#include <vector>

class QDomElement;
class QObject;

// One member assignment or call of a theme entry.
struct ThemeParameter {
    enum class Kind { Property, Method };
    Kind kind = Kind::Property;
    QString name;
    QString type;
    QString value;
};

// What a theme does to one window, or to one control of it: three lists applied in order.
struct ThemeEntry {
    enum List { Before, Apply, After, ListCount };
    QString window;
    QString control; // empty for the window itself
    QString index;   // for control arrays; may be empty
    std::array<std::vector<ThemeParameter>, ListCount> lists;
};

// One theme folder: the descriptive attributes of its description file, and once loaded, its entries.
class cTheme {
public:
    // Reads the root attributes and the pictures; false when the file is missing or not well-formed
    // XML (the log file says which and why).
    bool Initialize(const QString& configFile);
    // Reads the entries of every "Form" in document order; false when the file no longer reads.
    bool LoadTheme();
    // Applies the entries to every open window; a window or control that is not there is skipped.
    bool ApplyTheme() const;
    // Applies the entries of one window; themes reach the windows opened after them this way.
    void applyTo(QObject& window) const;
    bool styles(const QString& windowName) const;

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& description() const { return m_description; }
    const QString& version() const { return m_version; }
    const QString& url() const { return m_url; }
    const QPixmap& icon() const { return m_icon; }
    const QPixmap& pic() const { return m_pic; }
    // The theme's folder, without a trailing separator.
    const QString& folder() const { return m_folder; }
    const std::vector<ThemeEntry>& entries() const { return m_entries; }

private:
    void readForm(const QDomElement& form);
    void applyEntry(const ThemeEntry& entry, QObject& window) const;

    QString m_configFile;
    QString m_folder;
    QString m_id;
    QString m_name;
    QString m_description;
    QString m_version;
    QString m_url;
    QPixmap m_icon;
    QPixmap m_pic;
    std::vector<ThemeEntry> m_entries;
};
