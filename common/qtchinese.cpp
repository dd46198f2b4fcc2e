/*
 * Sets the default locale to Chinese (China) and installs Qt's Chinese translation from Qt's
 * translations folder.
 */
#include "qtchinese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtChinese(QCoreApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Owned by app, so an installed translator lives as long as the application; one that fails to
    // load is deleted at once.
    auto* translator = new QTranslator(&app);
    if (!translator->load(kQtChineseTranslation, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
