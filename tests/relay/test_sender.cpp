/*
 * Tests the sender. It must deliver exact bytes to a loopback peer and move to a new target on the
 * same local socket. It must refuse invalid destinations and oversized commands, classify
 * addresses as sendable or not, and deliver every datagram once while three threads send and a
 * fourth retargets. Refusals show up as a marker being the first datagram a peer sees.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "relay/RelayCodec.h"
#include "relay/Sender.h"

namespace {

// A peer on loopback that collects datagrams.
struct Peer {
    QUdpSocket socket;
    explicit Peer(const char* address = "127.0.0.1") {
        // Port 0 lets the system choose a free port; EXPECT is used because a constructor cannot
        // ASSERT.
        EXPECT_TRUE(socket.bind(QHostAddress(QString::fromLatin1(address)), 0));
        // A 4 MiB buffer keeps the concurrent test's burst from being dropped before it is read.
        socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024 * 1024);
    }
    int port() const { return socket.localPort(); }
    // The next datagram, or a null one when none comes within a generous bound.
    QNetworkDatagram next() {
        // A null datagram has empty data, so a missing send fails the comparison instead of
        // hanging.
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(5000)) return QNetworkDatagram();
        return socket.receiveDatagram();
    }
};

}  // namespace

TEST(Sender, SendsExactBytesAndRetargetsOnTheSameSocket) {
    Peer a, b;
    Sender sender(a.port(), QHostAddress("127.0.0.1"));
    sender.broadcastDatagram("LEFT_BUTTON 1 0 1");
    const QNetworkDatagram first = a.next();
    EXPECT_EQ(first.data(), QByteArray("LEFT_BUTTON 1 0 1"));

    // The sender is retargeted to peer b; the next line checks that port() reports b's port.
    sender.resetSocket(b.port(), QHostAddress("127.0.0.1"));
    EXPECT_EQ(sender.port(), b.port());
    sender.broadcastDatagram(QByteArray("KEYBOARD 1 0 1 Ctrl+Tab APPSWITCHER 0"));
    const QNetworkDatagram second = b.next();
    EXPECT_EQ(second.data(), QByteArray("KEYBOARD 1 0 1 Ctrl+Tab APPSWITCHER 0"));
    // Same socket: the datagrams leave from the same local port.
    EXPECT_EQ(first.senderPort(), second.senderPort());
    // After the retarget nothing more reached a, so the first datagram went out exactly once.
    EXPECT_FALSE(a.socket.hasPendingDatagrams());

    // A NUL inside the command goes out as it is.
    const QByteArray withNul("MOUSEMOVE 1 2 0 0\0tail", 22);
    // All 22 bytes, the NUL and the tail included, must arrive.
    sender.broadcastDatagram(withNul);
    EXPECT_EQ(b.next().data(), withNul);
}

TEST(Sender, IPv4MappedDestinationIsSent) {
    Peer a;
    Sender sender(a.port(), QHostAddress("::ffff:127.0.0.1"));
    sender.broadcastDatagram("FIST_DETECTED");
    EXPECT_EQ(a.next().data(), QByteArray("FIST_DETECTED"));
}

TEST(Sender, NothingGoesToInvalidDestinations) {
    // A datagram to 0.0.0.0 would be delivered to this machine: the marker sent afterwards must be
    // the first thing the peer sees.
    Peer a;
    Sender sender(a.port(), QHostAddress("0.0.0.0"));
    sender.broadcastDatagram("BAD 0.0.0.0");
    // A null address must also send nothing.
    sender.resetSocket(a.port(), QHostAddress());
    sender.broadcastDatagram("BAD null");
    sender.resetSocket(0, QHostAddress("127.0.0.1"));
    sender.broadcastDatagram("BAD port 0");
    // For example, port 40000 becomes 105536. If this were cut to 16 bits it would wrap back to
    // 40000 and reach a, so the marker check also proves the value is rejected rather than
    // wrapped.
    sender.resetSocket(a.port() + 65536, QHostAddress("127.0.0.1"));
    sender.broadcastDatagram("BAD port range");
    sender.resetSocket(a.port(), QHostAddress("127.0.0.1"));
    // The target is valid again, so only the size, one byte over MaxCommandBytes, can stop this
    // send.
    sender.broadcastDatagram(QByteArray(RelayCodec::MaxCommandBytes + 1, 'X'));
    sender.broadcastDatagram("MARKER");
    EXPECT_EQ(a.next().data(), QByteArray("MARKER"));
    // The largest command still goes.
    const QByteArray largest(RelayCodec::MaxCommandBytes, 'Y');
    sender.broadcastDatagram(largest);
    EXPECT_EQ(a.next().data(), largest);

    // Accepted: unicast IPv4, loopback and IPv4-mapped addresses. Refused: 0.x.x.x, broadcast,
    // multicast (224 to 239), 240 and above, IPv6 loopback, the null address, and unparsable text.
    EXPECT_TRUE(Sender::isSendableAddress(QHostAddress("192.168.1.20")));
    EXPECT_TRUE(Sender::isSendableAddress(QHostAddress("127.0.0.1")));
    EXPECT_TRUE(Sender::isSendableAddress(QHostAddress("::ffff:10.0.0.1")));
    EXPECT_FALSE(Sender::isSendableAddress(QHostAddress("0.0.0.0")));
    EXPECT_FALSE(Sender::isSendableAddress(QHostAddress("0.1.2.3")));
    EXPECT_FALSE(Sender::isSendableAddress(QHostAddress("255.255.255.255")));
    EXPECT_FALSE(Sender::isSendableAddress(QHostAddress("224.0.0.1")));
    EXPECT_FALSE(Sender::isSendableAddress(QHostAddress("239.255.255.250")));
    EXPECT_FALSE(Sender::isSendableAddress(QHostAddress("240.0.0.1")));
    EXPECT_FALSE(Sender::isSendableAddress(QHostAddress("::1")));
    EXPECT_FALSE(Sender::isSendableAddress(QHostAddress()));
    EXPECT_FALSE(Sender::isSendableAddress(QHostAddress(QStringLiteral("300.1.1.1"))));
}

// Three threads send through one sender while a fourth retargets it between two peers, as the
// tracking, receiver and GUI threads do.
TEST(Sender, ConcurrentSendAndRetarget) {
    Peer a, b;
    Sender sender(a.port(), QHostAddress("127.0.0.1"));
    constexpr int kThreads = 3;
    // 3 × 60 = 180 payloads, each one distinct by its thread number and index.
    constexpr int kPerThread = 60;
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&sender, t] {
            for (int i = 0; i < kPerThread; ++i)
                sender.broadcastDatagram("MOUSEMOVE " + QByteArray::number(t) + " " + QByteArray::number(i) + " 0 0");
        });
    }
    // Alternates the target between b and a until the senders are done, reading destination() at
    // the same time as the sends.
    std::thread retarget([&] {
        bool toB = true;
        while (!stop.load()) {
            sender.resetSocket(toB ? b.port() : a.port(), QHostAddress("127.0.0.1"));
            (void)sender.destination();
            toB = !toB;
            std::this_thread::yield();
        }
    });
    // The senders are joined before stop is set, so retargeting runs for the whole time the sends
    // happen.
    for (auto& t : senders) t.join();
    stop.store(true);
    retarget.join();

    // The set spans both peers, so each payload must arrive once, at one peer or the other.
    std::set<QByteArray> seen;
    for (Peer* p : {&a, &b}) {
        // The short 200 ms wait drains each peer until it falls quiet.
        while (p->socket.hasPendingDatagrams() || p->socket.waitForReadyRead(200)) {
            const QByteArray d = p->socket.receiveDatagram().data();
            EXPECT_TRUE(d.startsWith("MOUSEMOVE ") && d.endsWith(" 0 0")) << d.constData();
            EXPECT_TRUE(seen.insert(d).second) << "duplicate " << d.constData();
        }
    }
    // Loopback with a large receive buffer loses nothing.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kPerThread));
}

int main(int argc, char** argv) {
    // A core application is enough here; nothing in these tests needs a GUI.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
