/*
 * Finds the tutorial module, loads it and returns its factory, once per process. candidates puts
 * the application directory first, then, when the build defines an installed-modules directory, a
 * path under it. factory takes the first candidate that is a file, loads it with every symbol
 * resolved, looks up the entry symbol and calls it with the interface version. Only a successful
 * factory is kept in the function static. After a failure, a later call searches again and gives
 * the reason through error, when error is not null.
 */
#include "TutorialModuleLoader.h"

#include "tutorial/api/TutorialSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

QStringList TutorialModuleLoader::candidates() {
    const QDir app(QCoreApplication::applicationDirPath());
    QStringList paths{app.filePath(QLatin1String(fileName))};
#ifdef VELMO_INSTALLED_MODULES
    // Installed: PREFIX/bin/velmo-mouse reads PREFIX/lib/.../velmo-mouse.
    paths << QDir::cleanPath(app.filePath(QStringLiteral(VELMO_INSTALLED_MODULES "/") + QLatin1String(fileName)));
#endif
    return paths;
}

TutorialFactory* TutorialModuleLoader::factory(QString* error) {
    static TutorialFactory* loaded = nullptr;
    if (loaded) return loaded;

    const QStringList paths = candidates();
    QString path;
    for (const QString& candidate : paths) {
        // The first existing file wins. If that file then fails to load, the later candidates are
        // not tried.
        if (QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 was not found (looked for %2).")
                         .arg(QLatin1String(fileName), paths.join(QStringLiteral(", ")));
        return nullptr;
    }
    // Every symbol bound now: a library missing underneath fails here, not in the middle of a frame.
    // The library stays loaded when this object goes (only unload() would close it).
    QLibrary library(path);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        if (error) *error = library.errorString();
        return nullptr;
    }
    // Null when the symbol is absent; the error text then comes from QLibrary.
    auto entry = reinterpret_cast<TutorialFactoryFunction>(library.resolve(tutorialFactorySymbol));
    // A null result from a found entry means the module refused this interface version.
    TutorialFactory* factory = entry ? entry(tutorialInterfaceVersion) : nullptr;
    if (!factory) {
        if (error)
            *error = entry ? QStringLiteral("%1 was built for another version of the program.").arg(path)
                           : library.errorString();
        return nullptr;
    }
    loaded = factory;
    return loaded;
}
