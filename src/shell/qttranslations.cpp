#include "shell/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The catalogues whose texts the program shows: the widgets' dialogs and standard
// buttons are all in qtbase.
constexpr const char* kQtCatalogues[] = {"qtbase"};

bool InstallQtCatalogues(QCoreApplication& app)
{
    // The user interface is Japanese on every machine, so the catalogues are chosen by
    // that language and never by the session's LANG.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool any = false;
    for (const char* catalogue : kQtCatalogues) {
        auto* translator = new QTranslator(&app);   // lives as long as the application
        if (translator->load(japanese, QLatin1String(catalogue), QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(translator)) {
            any = true;
        } else {
            delete translator;
        }
    }
    return any;
}

} // namespace

bool LoadQtTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    static const bool loaded = InstallQtCatalogues(*app);
    return loaded;
}
