/*
 * Loads Qt's Russian texts and installs them for the whole application, which must already exist.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platdoc {

bool InstallQtRussianTranslations() {
    // Installing does not transfer ownership; the application as parent keeps it alive.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace platdoc
