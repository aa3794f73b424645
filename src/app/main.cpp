// Velmo Mouse: a tray utility; the tray window runs the whole program.
#include "CommandLine.h"
#include "app/parts/OwnEnvironment.h"
#include "app/parts/ResourceConfig.h"
#include "platform/resources/ResourceDir.h"
#include "SingleInstance.h"
#include "app/window/VelmoWindow.h"
#include "platform/desktop/DesktopFactory.h"
#include "platform/desktop/QuitSignals.h"

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QThread>

#include <cstdio>

namespace {

// A tray host started with the session can come up a moment after us.
constexpr int trayWaitMs = 5000;
// How long a second start waits for the running copy to listen (it may be waiting for a tray host).
constexpr int secondStartWaitMs = 10000;

bool waitForSystemTray() {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!QSystemTrayIcon::isSystemTrayAvailable()) {
        if (elapsed.elapsed() >= trayWaitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(100);
    }
    return true;
}

// SIGTERM (log-out, the service manager) and SIGINT end the program as "&Quit" does, so the
// settings are saved.
void quitOnSignals(QApplication& app) {
    auto* quit = new QuitSignals(&app);
    QObject::connect(quit, &QuitSignals::quitRequested, &app, [] {
        qDebug() << "QUIT REQUESTED BY SIGNAL";
        QCoreApplication::quit();
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    switch (CommandLine::read(argc, argv)) {
    case CommandLine::Answered:
        return 0;
    case CommandLine::Refused:
        return 2;
    case CommandLine::Run:
        break;
    }
    const QByteArray display = qgetenv("DISPLAY");
    // Qt would abort on its own without a display; say plainly what the program needs instead.
    if (!DesktopFactory::reachable()) {
        std::fprintf(stderr,
                     "velmo-mouse: needs an X11 session, and no X display could be opened (%s); "
                     "Wayland-only sessions are not supported.\n",
                     display.isEmpty() ? "DISPLAY is not set" : ("DISPLAY=" + display).constData());
        return 1;
    }

    SingleInstance instance(display);
    const SingleInstance::State copy = instance.acquire();
    switch (copy) {
    case SingleInstance::HeldElsewhere:
        std::fprintf(stderr,
                     "velmo-mouse: Velmo Mouse is already running on display %s%s; not starting a second copy.\n",
                     display.constData(),
                     instance.holder() > 0 ? qPrintable(QStringLiteral(" (process %1)").arg(instance.holder())) : "");
        break;
    case SingleInstance::Unavailable:
        std::fprintf(stderr, "velmo-mouse: cannot check for a running copy (%s); starting anyway.\n",
                     qPrintable(instance.error()));
        break;
    case SingleInstance::Acquired:
        break;
    }

    Q_INIT_RESOURCE(app);
    // Qt's X integration loads the whole GL stack (Mesa, LLVM: tens of megabytes) for the first
    // window it makes, though no window of the tray program draws with GL. The 3D tutorial makes its
    // own GL context on its native window and loads GL then. A choice in the environment stands.
    OwnEnvironment::set("QT_XCB_GL_INTEGRATION", "none");
    // Qt's own event loop instead of GLib's: the tracking thread wakes for every frame, and GLib's
    // prepare/check/dispatch rounds cost it about a third of its time. Nothing here needs GLib's.
    OwnEnvironment::set("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    if (copy == SingleInstance::HeldElsewhere) {
        // Started from a menu, nobody reads standard error: the running copy says it in its balloon,
        // by its tray icon; where it cannot (still starting, or hung) a message box here does.
        if (!instance.tellRunningCopy(secondStartWaitMs))
            QMessageBox::information(nullptr, QObject::tr("Velmo Mouse"),
                                     QObject::tr("Velmo Mouse is already running. Its icon is in the system tray."));
        return 1;
    }

    // An installation's list is read as it is: nothing under the prefix is written, whoever runs it.
    if (!velmoRunsInstalled()) ResourceConfig::rewrite(velmoResourceDir());

    if (!waitForSystemTray()) {
        const QString text = QObject::tr("I couldn't detect any system tray on this system.");
        qWarning().noquote() << text;
        QMessageBox::critical(nullptr, QObject::tr("Velmo Mouse"), text);
        return 1;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnSignals(app);

    int status = 0;
    {
        VelmoWindow window;
        const auto serverWatch = DesktopFactory::watchLoss(window.desktop(), [&window] {
            window.leaveWithoutDisplay();
            std::fputs("velmo-mouse: the X server is gone; settings saved, held input let go.\n", stderr);
        });
        QObject::connect(&instance, &SingleInstance::anotherStart, &window, [&window] {
            qDebug() << "ANOTHER START: TOLD IN THE BALLOON";
            window.showBalloon(QObject::tr("Velmo Mouse is already running."));
        });
        instance.listen();
        status = QApplication::exec();
    }
    return status;
}
