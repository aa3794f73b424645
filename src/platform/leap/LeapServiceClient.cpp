#include "LeapServiceClient.h"
#include "LeapPrivateDir.h"

#include "LeapLog.h"
#include "LeapProtocol.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace Leap {
namespace detail {

namespace {
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

ServiceClient::ServiceClient(std::string path, Sink sink, std::function<void()> flush,
                             const std::atomic<int64_t>& busySince, Sink standbySink)
    : path_(std::move(path)),
      sink_(std::move(sink)),
      flush_(std::move(flush)),
      busySince_(busySince),
      standbySink_(std::move(standbySink)) {
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
    standby_ = std::thread([this] { standby(); });
    retry_.setSingleShot(true);
    retry_.setInterval(RETRY_MS);
    QObject::connect(&retry_, &QTimer::timeout, [this] { tryConnect(); });
    sockaddr_un addr{};
    if (path_.size() >= sizeof addr.sun_path) {
        logInfo("tracking service path too long: " + path_);
        return;
    }
    tryConnect();
}

ServiceClient::~ServiceClient() {
    stop_ = true;
    if (wake_[1] >= 0) {
        const char c = 1;
        (void)!write(wake_[1], &c, 1);
    }
    standby_.join();
    for (int fd : wake_)
        if (fd >= 0) close(fd);
    notifier_.reset();
    if (fd_ >= 0) close(fd_);
}

void ServiceClient::standby() {
    pollfd wake{wake_[0], POLLIN, 0};
    for (;;) {
        // Idle: a look ten times a second whether the callback thread is stuck in a callback.
        poll(&wake, wake_[0] >= 0 ? 1 : 0, 100);
        if (stop_) return;
        for (;;) {
            const int64_t since = busySince_.load();
            if (since == 0 || steadyNs() - since < STALL_NS || stop_) break;
            int fd;
            {
                std::lock_guard<std::mutex> lock(readMutex_);
                fd = ended_ ? -1 : fd_;
                if (fd >= 0 && !readAvailable(standbySink_))
                    ended_ = true;  // the callback thread sees the end too, and closes
            }
            if (fd < 0) break;
            pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            poll(p, wake_[0] >= 0 ? 2 : 1, 10);
        }
    }
}

void ServiceClient::handleLine(std::string_view line, const Sink& sink) {
    // Kept from line to line on each reading thread: the hand list read into the message trades
    // places with the event's, and the event with a slot of the controller's queue, so that all of
    // them keep their room and a frame allocates nothing.
    thread_local protocol::Message msg;
    thread_local ServiceEvent ev;
    thread_local std::string error;
    if (!protocol::decode(line, msg, error)) {
        logDropped(error);
        return;
    }
    ev.reuse();
    switch (msg.type) {
    case protocol::Type::Hello:
        return;
    case protocol::Type::Device:
        ev.kind = ServiceEvent::Kind::Device;
        ev.device = msg.device;
        break;
    case protocol::Type::Config:
        ev.kind = ServiceEvent::Kind::Config;
        ev.key = msg.key;
        ev.value = msg.value;
        break;
    case protocol::Type::Frame:
        ev.kind = ServiceEvent::Kind::Frame;
        ev.frame.timestamp = msg.frame.timestamp;
        ev.frame.frameRate = msg.frame.frameRate;
        ev.frame.hands.swap(msg.frame.hands);
        break;
    }
    sink(std::move(ev));
}

void ServiceClient::tryConnect() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
    // A folder another user made, or a link planted there, must not choose our service.
    std::string why;
    if (!checkSocketPath(path_, why)) {
        if (why != refusedPath_) logInfo("tracking service not used: " + why);
        refusedPath_ = why;
        retry_.start();
        return;
    }
    refusedPath_.clear();
    // Non-blocking from the start: a hung service with a full backlog must not hold up the thread.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0) close(fd);
        retry_.start();
        return;
    }
    // Only a service of this user (or the system's) may feed the pointer.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || (cred.uid != getuid() && cred.uid != 0)) {
        if (!refusedPeer_) logInfo("tracking service at " + path_ + " belongs to another user; not used");
        refusedPeer_ = true;
        close(fd);
        retry_.start();
        return;
    }
    refusedPeer_ = false;
    {
        std::lock_guard<std::mutex> lock(readMutex_);
        fd_ = fd;
        ended_ = false;
        line_.clear();
        discarding_ = false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { onReadable(); });
    ServiceEvent up;
    up.kind = ServiceEvent::Kind::ServiceUp;
    sink_(std::move(up));
    flush_();
}

void ServiceClient::disconnected() {
    notifier_.reset();
    {
        std::lock_guard<std::mutex> lock(readMutex_);
        close(fd_);
        fd_ = -1;
    }
    ServiceEvent down;
    down.kind = ServiceEvent::Kind::ServiceDown;
    sink_(std::move(down));
    flush_();
    retry_.start();
}

void ServiceClient::onReadable() {
    bool open;
    {
        std::lock_guard<std::mutex> lock(readMutex_);
        open = !ended_ && readAvailable(sink_);
    }
    if (open)
        flush_();
    else
        disconnected();
}

bool ServiceClient::readAvailable(const Sink& sink) {
    char buf[65536];
    size_t total = 0;
    while (total < MAX_READ_PER_WAKE) {
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        total += static_cast<size_t>(n);
        split(buf, static_cast<size_t>(n), sink);
        if (static_cast<size_t>(n) < sizeof buf) break;  // drained: saves the read that would only say EAGAIN
    }
    return true;
}

void ServiceClient::split(const char* data, size_t size, const Sink& sink) {
    const char* p0 = data;
    const char* end = data + size;
    while (p0 < end) {
        const char* nl = static_cast<const char*>(std::memchr(p0, '\n', static_cast<size_t>(end - p0)));
        const char* stop = nl ? nl : end;
        if (!discarding_) {
            line_.append(p0, stop);
            if (line_.size() > protocol::MAX_MESSAGE_BYTES) {
                // Keep no more of it than the limit; the rest up to the newline is skipped.
                logDropped("oversized");
                line_.clear();
                discarding_ = true;
            }
        }
        if (nl) {
            if (!discarding_ && !line_.empty()) handleLine(line_, sink);
            line_.clear();
            discarding_ = false;
        }
        p0 = nl ? nl + 1 : end;
    }
}

}  // namespace detail
}  // namespace Leap
