// The tray window's network mode on a real X server with a tray host: the relay's sockets made at
// start-up on their own thread, what goes out on loopback in each mode, a port another program
// holds (tried again until it is free, the tray telling the user), the tray entries a destination
// greys, and a new destination set in the options.
#include "app/window/VelmoWindow.h"
#include "platform/desktop/api/Desktop.h"

#include "app/options/UserOptionDlg.h"
#include "app/parts/NotificationWindow.h"
#include "test_tray_settings.h"
#include "ui_UserOptionDlg.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <mutex>

namespace {

std::mutex logMutex;
QStringList warnings, notices;
QtMessageHandler previousHandler = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    {
        std::lock_guard<std::mutex> lock(logMutex);
        if (type == QtWarningMsg) warnings << text;
        if (text.startsWith("TRAY NOTICE: ")) notices << text.mid(13);
    }
    previousHandler(type, context, text);
}

int bindFailures() {
    std::lock_guard<std::mutex> lock(logMutex);
    return int(warnings.filter("RECEIVER COULD NOT BIND PORT").size());
}

// The tray's notices since the n-th, as the log has them (on one line).
QStringList noticesFrom(int n) {
    std::lock_guard<std::mutex> lock(logMutex);
    return notices.mid(n);
}

QString oneLine(QString text) { return text.replace(" \n", " "); }

// What the tray shows of the relay's port, in the tool-tip and the balloon.
bool trayShows(VelmoWindow& w, const QString& text) {
    NotificationWindow* balloon = w.balloonWindow();
    return w.trayIcon()->toolTip() == text && balloon && balloon->isVisible() &&
           balloon->findChild<QLabel*>()->text() == text;
}

// Read from the kernel's socket table: a probe that bound the port itself could take it from
// the receiver at the moment the receiver binds.
bool portBound(quint16 port) {
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly)) continue;
        f.readLine();  // the column names
        while (!f.atEnd()) {
            const QList<QByteArray> fields = f.readLine().simplified().split(' ');
            if (fields.size() > 1 && fields[1].split(':').value(1).toUShort(nullptr, 16) == port) return true;
        }
    }
    return false;
}

TEST(TrayNetworkMode, SocketsAtStartUpAndEachModeKeepsToItsOwn) {
    // A port of our own; the destination machine is a socket on 127.0.0.2.
    QUdpSocket destination;
    ASSERT_TRUE(destination.bind(QHostAddress("127.0.0.2"), 0));
    const quint16 port = destination.localPort();
    apptest::writeSettings({{NetworkMode, 1},
                            {DestinationIpAddress1, 127},
                            {DestinationIpAddress4, 2},
                            {DestinationPort, port},
                            {DisableTutorial, 1}});
    const int noticed = int(noticesFrom(0).size());

    VelmoWindow w;
    ASSERT_NE(w.socketThread(), nullptr);
    EXPECT_TRUE(w.socketThread()->isRunning());
    // A source announces itself at once. Its port is taken here (by the destination's socket on
    // this one computer): that is logged and shown once, and sending works all the same.
    ASSERT_TRUE(destination.waitForReadyRead(5000));
    EXPECT_EQ(destination.receiveDatagram().data(), "SETSOURCEIP");
    ASSERT_TRUE(destination.hasPendingDatagrams() || destination.waitForReadyRead(5000));
    EXPECT_EQ(destination.receiveDatagram().data(), "AUDIO_GRAPHIC_FX_PARAMS 1 0 1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return noticesFrom(noticed).size() == 1; }, 5000));
    EXPECT_EQ(bindFailures(), 1);
    EXPECT_TRUE(w.pauseAction()->isEnabled());
    // Once the other socket lets go the source binds the port by itself, and says so.
    destination.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return noticesFrom(noticed).size() == 2 && portBound(port); }, 15000));
    EXPECT_EQ(noticesFrom(noticed),
              QStringList({oneLine(TrayRelay::portText(port, false)), oneLine(TrayRelay::portText(port, true))}));

    // A destination holds the port and greys what it cannot do.
    w.setNetworkMode(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return portBound(port); }, 5000));
    EXPECT_FALSE(w.pauseAction()->isEnabled());
    EXPECT_FALSE(w.notifyClicksAction()->isEnabled());
    EXPECT_FALSE(w.tutorialAction()->isEnabled());
    EXPECT_EQ(w.listener().engine().getNetworkMode(), 2);

    // Standalone: the port is free again, the entries are back.
    w.setNetworkMode(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !portBound(port); }, 5000));
    EXPECT_TRUE(w.pauseAction()->isEnabled());
    EXPECT_TRUE(w.notifyClicksAction()->isEnabled());
    EXPECT_EQ(bindFailures(), 1);

    // A new port set in the options acts on OK, without a restart: a source's next command goes
    // there, and a destination listens there and lets the old port go.
    auto setPortInOptions = [&](quint16 newPort) {
        w.optionsAction()->trigger();
        UserOptionDlg* d = w.trayOptions().dialog();
        ASSERT_NE(d, nullptr);
        d->form()->spinBoxDestPort->setValue(newPort);
        d->form()->okButton->click();
    };
    QUdpSocket moved;
    ASSERT_TRUE(moved.bind(QHostAddress("127.0.0.2"), 0));
    w.setNetworkMode(1);
    setPortInOptions(moved.localPort());
    ASSERT_TRUE(moved.waitForReadyRead(5000));
    EXPECT_EQ(moved.receiveDatagram().data(), "SETSOURCEIP");  // the source's parameters, sent on OK
    const quint16 heard = moved.localPort();
    moved.close();

    w.setNetworkMode(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return portBound(heard); }, 5000));
    quint16 next = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress("127.0.0.1"), 0));
        next = probe.localPort();
    }
    setPortInOptions(next);
    EXPECT_TRUE(QTest::qWaitFor([&] { return portBound(next) && !portBound(heard); }, 5000));
}

TEST(TrayNetworkMode, ADestinationStartedOnAHeldPortBindsItOnceFreeAndObeysItsSource) {
    // Another program holds the port when the destination starts.
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 port = holder.localPort();
    apptest::writeSettings({{NetworkMode, 2}, {DestinationPort, port}, {DisableTutorial, 1}});
    const int noticed = int(noticesFrom(0).size());
    const QString busy = TrayRelay::portText(port, false), open = TrayRelay::portText(port, true);
    VelmoWindow w;
    ASSERT_TRUE(QTest::qWaitFor([&] { return trayShows(w, busy); }, 5000));
    EXPECT_TRUE(busy.contains(QString::number(port)));

    QElapsedTimer released;
    holder.close();
    released.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return portBound(port); }, 15000));
    std::printf("bound %lld ms after the port was let go\n", static_cast<long long>(released.elapsed()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return trayShows(w, open); }, 5000));
    EXPECT_EQ(noticesFrom(noticed), QStringList({oneLine(busy), oneLine(open)}));

    // A source on 127.0.0.2: its next move is carried out here.
    ASSERT_TRUE(w.desktop().moveTo(20, 30));
    QUdpSocket source;
    ASSERT_TRUE(source.bind(QHostAddress("127.0.0.2"), 0));
    for (const char* command : {"SETSOURCEIP", "MOUSEMOVE 321 234 0 0"})
        ASSERT_GT(source.writeDatagram(command, QHostAddress::LocalHost, port), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            int x = -1, y = -1;
            return w.desktop().queryPointer(&x, &y) && x == 321 && y == 234;
        },
        5000));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(collect);
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
