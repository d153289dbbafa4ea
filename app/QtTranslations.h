#pragma once

#include <QLocale>
#include <QTranslator>

// The locale of the program: VELLUM_LOCALE ("zh_CN", "en_US", ...) when set, else the system's; the
// C locale gives Chinese.
QLocale LIB_ProgramLocale();

// Qt's own texts (dialogue buttons, file dialogues, context menus) in the given language, from the
// translations installed with Qt; installed while the object lives. The locale also becomes the default
// for numbers and dates.
class QtTranslations {
public:
    explicit QtTranslations(const QLocale& locale);
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // False when Qt has no translation for the language (English needs none).
    bool loaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};
