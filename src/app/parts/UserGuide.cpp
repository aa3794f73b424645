/*
 * Chooses between the build's web site and the locally shipped guide, and opens the chosen address
 * through the desktop's URL handler. The environment variables the program set for itself are
 * taken out while the handler starts. Each failure is reported in a message box and returns false.
 */
#include "UserGuide.h"

#include "OwnEnvironment.h"
#include "platform/resources/ResourceDir.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#ifndef VELMO_WEB_HOST
#define VELMO_WEB_HOST ""
#endif

namespace {

// Plain http with no path; siteAddress() is exactly this, and helpAddress() appends "/help.html".
QString site() { return QStringLiteral("http://") + UserGuide::webHost(); }

void tell(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QStringLiteral("Velmo Mouse"), text, QMessageBox::Ok);
}

}  // namespace

QString UserGuide::webHost() { return QStringLiteral(VELMO_WEB_HOST); }

QString UserGuide::helpAddress() {
    if (!webHost().isEmpty()) return site() + QStringLiteral("/help.html");
    const QString guide = velmoUserGuide();
    // A missing guide gives an empty address, which open() turns into the "not installed" message.
    return guide.isEmpty() ? QString() : QUrl::fromLocalFile(guide).toString();
}

QString UserGuide::siteAddress() { return webHost().isEmpty() ? helpAddress() : site(); }

bool UserGuide::offer(const QString& address, QWidget* parent) {
    // An empty address skips the question and goes straight to open()'s message.
    if (!address.isEmpty()) {
        const QString text = QStringLiteral("Velmo Mouse is going to open web page ") + address +
                             QStringLiteral(". Web content is not rated. Do you wish to continue?");
        if (QMessageBox::question(parent, QStringLiteral("Velmo Mouse"), text, QMessageBox::Yes | QMessageBox::No) !=
            QMessageBox::Yes)
            return false;
    }
    return open(address, parent);
}

bool UserGuide::open(const QString& address, QWidget* parent) {
    if (address.isEmpty()) {
        tell(parent, QObject::tr("Velmo Mouse could not find its user guide, user-guide.html: it is not "
                                 "installed with the program."));
        return false;
    }
    const QUrl url(address);
    bool started = false;
    OwnEnvironment::withoutOwn([&] { started = QDesktopServices::openUrl(url); });
    if (started) return true;
    // For a local file the path is spelled out, so the user can open it in a browser by hand.
    if (url.isLocalFile())
        tell(parent, QObject::tr("No program on this desktop could open the user guide. It is the file\n%1\n"
                                 "which any web browser shows.")
                         .arg(url.toLocalFile()));
    else
        tell(parent, QObject::tr("No program on this desktop could open %1.").arg(address));
    return false;
}
