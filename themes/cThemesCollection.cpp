/*
 * Keeps the installed themes, each id once, and which one is selected. LoadThemes scans the
 * qualifying subfolders of a path and adds each theme whose description file reads; applyTheme
 * loads and applies one to the open windows, raises m_generation and stamps those windows with it.
 * The application-wide event filter installed by the constructor then themes windows shown later
 * whose stamp differs, once per generation. of() finds the collection among a window's ancestors.
 */
#include "cThemesCollection.h"

#include "LogFile.h"
#include "ThemeMembers.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace {

const QString ThemeFolderPrefix[] = {QStringLiteral("ksui"), QStringLiteral("vellum"), QStringLiteral("sys")};
// A folder name needs at least five dot-separated parts, the first three matching
// ThemeFolderPrefix ignoring case; four parts are never enough.
constexpr qsizetype QualifyingParts = 5;
// The application a window last received, as a dynamic property of the window.
constexpr const char* AppliedGeneration = "vellumThemeGeneration";

} // namespace

cThemesCollection::cThemesCollection(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Themes"));
    // Filtering qApp lets the collection see the Show event of every object.
    qApp->installEventFilter(this);
}

bool cThemesCollection::qualifies(const QString& folderName) {
    const QStringList parts = folderName.split(QLatin1Char('.'));
    if (parts.size() < QualifyingParts)
        return false;
    for (qsizetype i = 0; i < std::ssize(ThemeFolderPrefix); ++i) {
        if (parts[i].compare(ThemeFolderPrefix[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

cThemesCollection* cThemesCollection::of(const QObject* window) {
    for (const QObject* object = window; object != nullptr; object = object->parent()) {
        // Only direct children of the window and each ancestor are searched; the nearest wins.
        if (auto* themes = object->findChild<cThemesCollection*>(QString(), Qt::FindDirectChildrenOnly))
            return themes;
    }
    return nullptr;
}

int cThemesCollection::LoadThemes(const QString& path) {
    Clear();
    m_path = QDir::cleanPath(path);
    const QDir folder(m_path);
    // Folders are visited by name, so with a duplicate id the alphabetically first folder's theme
    // is kept and the others are logged.
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString configFile = folder.filePath(name + QLatin1Char('/') + m_configFile);
        if (!qualifies(name) || !QFileInfo::exists(configFile))
            continue;
        cTheme theme;
        if (theme.Initialize(configFile) && !add(theme))
            LIB_WriteLogFile(QStringLiteral("Theme %1 left out: its id %2 is taken")
                                 .arg(QDir::toNativeSeparators(configFile), theme.id()),
                             logmode::Append);
    }
    return static_cast<int>(m_themes.size());
}

void cThemesCollection::Clear() {
    m_themes.clear();
    // m_generation and m_currentStyle are not reset.
    m_selected.clear();
}

const cTheme* cThemesCollection::Item(const QString& key) const {
    const auto found = std::find_if(m_themes.cbegin(), m_themes.cend(),
                                    [&](const cTheme& theme) { return theme.id() == key; });
    return found != m_themes.cend() ? &*found : nullptr;
}

cTheme* cThemesCollection::find(const QString& key) {
    return const_cast<cTheme*>(std::as_const(*this).Item(key));
}

void cThemesCollection::chooseTheme(const QString& styleId) {
    m_currentStyle = styleId;
    if (m_themes.empty())
        return;
    // An unknown id falls back to the first theme, whose id then replaces m_currentStyle if
    // applying succeeds.
    applyTheme(Item(styleId) != nullptr ? styleId : m_themes.front().id());
}

bool cThemesCollection::applyTheme(const QString& key) {
    cTheme* theme = find(key);
    if (theme == nullptr || !theme->LoadTheme() || !theme->ApplyTheme())
        return false;
    m_selected = key;
    m_currentStyle = key;
    // Raising the generation before stamping lets the event filter skip windows already themed by
    // this application.
    ++m_generation;
    markOpenWindows();
    return true;
}

bool cThemesCollection::add(cTheme theme) {
    if (Item(theme.id()) != nullptr)
        return false;
    m_themes.push_back(std::move(theme));
    return true;
}

bool cThemesCollection::replace(cTheme theme) {
    cTheme* installed = find(theme.id());
    if (installed == nullptr)
        return false;
    *installed = std::move(theme);
    return true;
}

bool cThemesCollection::remove(const QString& key) {
    // Removal of the selected theme is refused; Item pointers into m_themes may not outlive an add
    // or remove, as both change the vector.
    if (key == m_selected)
        return false;
    const auto removed = std::erase_if(m_themes, [&](const cTheme& theme) { return theme.id() == key; });
    return removed > 0;
}

void cThemesCollection::markOpenWindows() const {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (LIB_IsThemeWindow(*widget))
            widget->setProperty(AppliedGeneration, m_generation);
    }
}

// A window shown after the theme was applied gets the theme's entries for it, once.
bool cThemesCollection::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    const cTheme* theme = SelectedItem();
    // An unset property reads as 0; windows the theme does not name are left unstamped and checked
    // again on their next show.
    if (theme == nullptr || watched->property(AppliedGeneration).toInt() == m_generation ||
        !LIB_IsThemeWindow(*watched) || !theme->styles(watched->objectName()))
        return false;
    watched->setProperty(AppliedGeneration, m_generation);
    theme->applyTo(*watched);
    // Always false, so the Show event still reaches the window.
    return false;
}
