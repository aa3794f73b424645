/*
 * Serves the tracking lines over a Unix-domain socket. listen claims the path; poll accepts
 * clients, reads only to notice disconnects and drains pending output. broadcast queues each line
 * for every client and tries to send it at once. Each client keeps its unsent bytes in clients_,
 * and a failed send or a close sets its fd to -1 for dropClosed to remove afterwards. A new
 * client's greeting() lines are queued ahead of any later broadcast.
 */
#include "Service.h"

#include "platform/leap/LeapPrivateDir.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace handsim {

Service::~Service() {
    for (Client& c : clients_) close(c.fd);
    if (fd_ >= 0) {
        close(fd_);
        unlink(path_.c_str());
    }
}

bool Service::listen(const std::string& path, std::string& error) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) {
        error = "socket path empty or too long: " + path;
        return false;
    }
    if (!Leap::detail::checkSocketPath(path, error)) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);

    struct stat st {};
    // An existing socket file is probed with a connect: success means another service owns it, and
    // failure means it is stale and is removed before bind.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error = path + " exists and is not a socket";
            return false;
        }
        const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool live = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (probe >= 0) close(probe);
        if (live) {
            error = "a tracking service is already running at " + path;
            return false;
        }
        unlink(path.c_str());  // left behind by a service that died
    }
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0) {
        error = "cannot listen at " + path + ": " + std::strerror(errno);
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        return false;
    }
    // Only the owning user may read or write the socket.
    chmod(path.c_str(), 0600);
    // path_ is set only on success, so the destructor unlinks only a path this object bound.
    path_ = path;
    return true;
}

void Service::acceptAll() {
    for (;;) {
        const int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        Client c{fd, {}};
        for (const std::string& line : greeting()) c.out += line + '\n';
        ++acceptedTotal_;
        clients_.push_back(std::move(c));
        flush(clients_.back());
    }
}

bool Service::flush(Client& c) { return sendPending(c.fd, c.out); }

void Service::dropClosed() {
    for (size_t i = 0; i < clients_.size();) {
        Client& c = clients_[i];
        if (c.fd < 0) {
            clients_.erase(clients_.begin() + static_cast<long>(i));
            continue;
        }
        ++i;
    }
}

void Service::broadcast(const std::string& line) {
    for (Client& c : clients_) {
        c.out += line;
        c.out += '\n';
        if (!flush(c)) {
            close(c.fd);
            c.fd = -1;
        }
    }
    dropClosed();
}

void Service::poll(int timeoutMs) {
    std::vector<pollfd> fds;
    fds.push_back({fd_, POLLIN, 0});
    for (const Client& c : clients_)
        fds.push_back({c.fd, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
    // A negative timeout is turned into 0, so poll never waits indefinitely.
    if (::poll(fds.data(), fds.size(), timeoutMs < 0 ? 0 : timeoutMs) <= 0) return;
    // fds[i] belongs to clients_[i - 1], so closed clients keep their slot until dropClosed runs
    // after the loop.
    for (size_t i = 1; i < fds.size(); ++i) {
        Client& c = clients_[i - 1];
        if (fds[i].revents & (POLLHUP | POLLERR)) {
            close(c.fd);
            c.fd = -1;
            continue;
        }
        if (fds[i].revents & POLLIN) {
            // Clients have nothing to say; read to notice a close.
            char buf[512];
            const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                close(c.fd);
                c.fd = -1;
                continue;
            }
        }
        if ((fds[i].revents & POLLOUT) && !flush(c)) {
            close(c.fd);
            c.fd = -1;
        }
    }
    dropClosed();
    // Accepting comes last, so new clients are not matched against fds built before them.
    if (fds[0].revents & POLLIN) acceptAll();
}

}  // namespace handsim
