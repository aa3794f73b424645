/*
 * Finds the resource folder and the user guide by trying three places in order: beside the
 * executable, an installed place relative to it, then a build-tree path given by a weak getter.
 * Without a QCoreApplication the first two are skipped, since the program folder is unknown. A
 * weak getter that no linked unit defines has a null address and is skipped as well. An
 * installation is recognised by the absence of the beside folder together with the presence of the
 * installed one.
 */
#include "ResourceDir.h"

#include "BuildTreeDirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString besideDir(const QDir& app) { return app.filePath(QStringLiteral("resources")); }

// PREFIX/bin/velmo-mouse reads PREFIX/share/velmo-mouse.
QString installedDir(const QDir& app) {
#ifdef VELMO_INSTALLED_RESOURCES
    // The macro is joined to the program folder, and cleanPath folds its ".." parts into a plain
    // path.
    return QDir::cleanPath(app.filePath(QStringLiteral(VELMO_INSTALLED_RESOURCES)));
#else
    Q_UNUSED(app);
    return QString();
#endif
}

}  // namespace

QString velmoResourceDir() {
    if (QCoreApplication::instance()) {
        const QDir app(QCoreApplication::applicationDirPath());
        const QString beside = besideDir(app);
        if (QFileInfo(beside).isDir()) return beside;
        const QString installed = installedDir(app);
        if (!installed.isEmpty() && QFileInfo(installed).isDir()) return installed;
    }
    // An undefined weak function's address is null, so this test must come before the call.
    if (velmo_build_source_resources) {
        const QString source = QString::fromUtf8(velmo_build_source_resources());
        if (QFileInfo(source).isDir()) return source;
    }
    return QString();
}

QString velmoUserGuide() {
    const QString name = QStringLiteral("user-guide.html");
    if (QCoreApplication::instance()) {
        const QDir app(QCoreApplication::applicationDirPath());
        const QString beside = app.filePath(QStringLiteral("doc/") + name);
        if (QFileInfo(beside).isFile()) return beside;
#ifdef VELMO_INSTALLED_DOCS
        const QString installed = QDir::cleanPath(app.filePath(QStringLiteral(VELMO_INSTALLED_DOCS "/") + name));
        if (QFileInfo(installed).isFile()) return installed;
#endif
    }
    if (velmo_build_user_guide) {
        const QString source = QString::fromUtf8(velmo_build_user_guide());
        if (QFileInfo(source).isFile()) return source;
    }
    return QString();
}

bool velmoInstalledAt(const QString& programDir) {
    const QDir app(programDir);
    const QString installed = installedDir(app);
    return !QFileInfo(besideDir(app)).isDir() && !installed.isEmpty() && QFileInfo(installed).isDir();
}

bool velmoRunsInstalled() {
    return QCoreApplication::instance() != nullptr && velmoInstalledAt(QCoreApplication::applicationDirPath());
}
