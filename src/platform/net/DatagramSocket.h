#pragma once

#include <cstddef>
#include <cstdint>

// A UDP socket that only sends, IPv4. It needs no event loop and has no notifiers, so any thread
// may send on it at any time (the kernel keeps each datagram whole). Open from making to deleting.
class DatagramSocket {
public:
    DatagramSocket();
    ~DatagramSocket();
    DatagramSocket(const DatagramSocket&) = delete;
    DatagramSocket& operator=(const DatagramSocket&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // One datagram to the address (host byte order) and port, without waiting. False when it did
    // not go out: no socket, a full send buffer, an unreachable peer.
    bool sendTo(std::uint32_t ipv4, std::uint16_t port, const char* data, std::size_t size) const;

private:
    int fd_ = -1;
};
