#pragma once

#include "cTheme.h"

#include <QObject>
#include <QString>
#include <vector>

// The program's themes, owned by the main window: the qualifying theme folders under Path, the theme
// in use, and the current style the main window stores per user. The theme in use also reaches every
// window shown after it was applied.
class cThemesCollection : public QObject {
    Q_OBJECT
public:
    // The description file of every theme folder.
    static constexpr const char* DefaultConfigFile = "theme.xml";
    // The style the per-user setting gives when it holds none.
    static constexpr const char* DefaultStyle = "DefaultTheme";

    explicit cThemesCollection(QObject* parent = nullptr);

    // Whether a folder name is a theme of this client: at least five parts split at ".", the first
    // three "ksui", "vellum" and "sys", ignoring case.
    static bool qualifies(const QString& folderName);
    // The collection of the main window that owns one, found from any of its windows.
    static cThemesCollection* of(const QObject* window);

    // Clears the collection and loads every qualifying folder under path holding the description file,
    // in name order; a description that does not initialise leaves its theme out. Returns the count.
    int LoadThemes(const QString& path);
    void Clear();

    const QString& Path() const { return m_path; }
    const QString& ConfigFile() const { return m_configFile; }
    void setConfigFile(const QString& configFile) { m_configFile = configFile; }
    const std::vector<cTheme>& Themes() const { return m_themes; }
    const cTheme* Item(const QString& key) const;
    const cTheme* SelectedItem() const { return Item(m_selected); }

    // The start-up choice: the theme keyed by styleId, else the first theme, applied; without themes the
    // current style stays styleId.
    void chooseTheme(const QString& styleId);
    // Loads and applies a theme to the open windows and those shown later; on success it is the one in
    // use and its key the current style.
    bool applyTheme(const QString& key);

    // Adds an installed theme; false when its id is in use already.
    bool add(cTheme theme);
    // Puts a theme in the place of the one with its id; false when there is none.
    bool replace(cTheme theme);
    // Takes a theme out of the collection; the theme in use stays.
    bool remove(const QString& key);

    const QString& currentStyle() const { return m_currentStyle; }
    void setCurrentStyle(const QString& style) { m_currentStyle = style; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    cTheme* find(const QString& key);
    void markOpenWindows() const;

    QString m_path;
    QString m_configFile = QLatin1String(DefaultConfigFile);
    std::vector<cTheme> m_themes;
    QString m_selected;
    QString m_currentStyle;
    // Counts the applications, so that a window is styled once by each.
    int m_generation = 0;
};
