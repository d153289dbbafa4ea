#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

QLocale LIB_ProgramLocale() {
    const QString chosen = qEnvironmentVariable("VELLUM_LOCALE");
    if (!chosen.isEmpty())
        return QLocale(chosen);
    // The C locale is no one's choice (a bare service or desktop session); the program's own texts are
    // Chinese, so Qt's are too.
    const QLocale system = QLocale::system();
    return system.language() == QLocale::C ? QLocale(QLocale::Chinese, QLocale::China) : system;
}

QtTranslations::QtTranslations(const QLocale& locale) {
    QLocale::setDefault(locale);
    m_loaded = m_translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
               QCoreApplication::installTranslator(&m_translator);
}

QtTranslations::~QtTranslations() {
    if (m_loaded)
        QCoreApplication::removeTranslator(&m_translator);
}
