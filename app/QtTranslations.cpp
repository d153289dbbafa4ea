#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

QLocale LIB_ProgramLocale() {
    const QString chosen = qEnvironmentVariable("VELLUM_LOCALE");
    return chosen.isEmpty() ? QLocale::system() : QLocale(chosen);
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
