/*
 * Sends each command as one UDP datagram to a destination that any thread may change. The
 * constructor and resetSocket both go through retargetLocked under mutex_, which keeps the
 * requested port and address and works out once the numeric IPv4 target and whether it may be sent
 * to. broadcastDatagram copies that target under the lock and sends after releasing it, so a
 * retarget never waits on the socket. destination() and port() return what was asked for, even
 * when it is not sendable.
 */
#include "Sender.h"

#include <QDebug>

#include "RelayCodec.h"

Sender::Sender(int port, QHostAddress destination, QObject* /*parent*/) : QObject(nullptr) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        retargetLocked(port, destination);
    }
    qDebug().noquote() << "CREATED SENDER TO IPADDRESS: " << destination.toString();
}

Sender::~Sender() = default;

void Sender::resetSocket(int port, QHostAddress destination) {
    std::lock_guard<std::mutex> lock(mutex_);
    retargetLocked(port, destination);
}

void Sender::retargetLocked(int port, const QHostAddress& destination) {
    destination_ = destination;
    port_ = port;
    sendable_ = port > 0 && port <= 65535 && isSendableAddress(destination);
    // Cleared when not sendable, so no part of the previous destination is left behind.
    targetIp_ = sendable_ ? destination.toIPv4Address() : 0;
    targetPort_ = sendable_ ? static_cast<std::uint16_t>(port) : 0;
}

void Sender::broadcastDatagram(QByteArray command) {
    // An oversized command is dropped before the lock is taken.
    if (!socket_.isOpen() || command.size() > RelayCodec::MaxCommandBytes) return;
    std::uint32_t ip;
    std::uint16_t port;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With no sendable destination the command is dropped without a report.
        if (!sendable_) return;
        ip = targetIp_;
        port = targetPort_;
    }
    // A full send buffer or an unreachable peer loses the command, as the protocol allows.
    socket_.sendTo(ip, port, command.constData(), static_cast<std::size_t>(command.size()));
}

QHostAddress Sender::destination() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return destination_;
}

int Sender::port() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return port_;
}

bool Sender::isSendableAddress(const QHostAddress& address) {
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    if (!ok) return false;
    const quint32 first = v4 >> 24;
    if (first == 0) return false;    // "this network", 0.0.0.0 among it
    if (first >= 224) return false;  // multicast, reserved, broadcast
    return true;
}
