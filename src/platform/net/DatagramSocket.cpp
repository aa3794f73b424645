/*
 * Holds one IPv4 UDP descriptor for the object's whole life; if socket() fails, fd_ stays negative
 * and every send returns false.
 */
#include "DatagramSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

DatagramSocket::DatagramSocket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}

DatagramSocket::~DatagramSocket() {
    if (fd_ >= 0) ::close(fd_);
}

bool DatagramSocket::sendTo(std::uint32_t ipv4, std::uint16_t port, const char* data, std::size_t size) const {
    if (fd_ < 0) return false;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(ipv4);
    ssize_t sent;
    // Only EINTR is retried; MSG_DONTWAIT makes a full buffer fail at once, and MSG_NOSIGNAL keeps
    // a send error from raising SIGPIPE.
    do {
        sent = ::sendto(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target),
                        sizeof(target));
    } while (sent < 0 && errno == EINTR);
    return sent >= 0;
}
