#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// One action of an add-in: the shortcut text and the component class it is addressed to.
struct cAddinShortCut {
    QString ShortCut;
    QString Class;
};

// One item declared at an extension point: its element name ("MenuItem", "CommandItem") and its
// attributes in document order.
class cExtenItem {
public:
    using Attribute = std::pair<QString, QString>;

    QString Name;

    void SetAttributeValue(std::vector<Attribute> attributes) { m_attributes = std::move(attributes); }
    // The value of the first attribute named key, without regard to case; defaultValue when none is.
    QString GetAttributeValue(const QString& key, const QString& defaultValue = {}) const;

private:
    std::vector<Attribute> m_attributes;
};

// One extension point declaration: a backslash-separated path such as "%frmMain%\%MainMenu%".
class cExtension {
public:
    explicit cExtension(const QString& path = {});

    const QString& Path() const { return m_path; }
    std::vector<cExtenItem> Items;

    // True when this extension's path lies at or below path, without regard to case.
    bool ValidPath(const QString& path) const;
    // The segment after the first one equal to path (without regard to case); empty when that is the
    // last segment or there is none.
    QString GetChildPathKey(const QString& path) const;

private:
    QString m_path;
    QStringList m_segments;
};
