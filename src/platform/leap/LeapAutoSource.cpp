/*
 * Runs a socket client and a WebSocket source side by side, tagging each one's events with a fresh
 * id. The first ServiceUp admitted takes that source. The other source is parked in closed_ and
 * freed on a later event-loop turn, and a ServiceDown from the taken source restarts whichever
 * source is missing.
 */
#include "LeapAutoSource.h"

#include "LeapLog.h"
#include "LeapServiceClient.h"
#include "LeapWebSocketSource.h"

#include <QMetaObject>

namespace Leap {
namespace detail {

AutoSource::AutoSource(std::string socketPath, QUrl url, Sinks sinks)
    : path_(std::move(socketPath)), url_(std::move(url)), sinks_(std::move(sinks)) {}

void AutoSource::start() {
    startSocket();
    startWebSocket();
}

AutoSource::~AutoSource() = default;

// Every event gets the source's id before the sink sees it, so admit() can match it against the
// live ids.
FrameSource::Sink AutoSource::tagged(const Sink& sink, int origin) const {
    return [sink, origin](ServiceEvent&& ev) {
        ev.origin = origin;
        sink(std::move(ev));
    };
}

void AutoSource::startSocket() {
    socketId_ = nextId_++;
    socket_ = std::make_unique<ServiceClient>(path_, tagged(sinks_.socket, socketId_), sinks_.flush, *sinks_.busySince,
                                              tagged(sinks_.standby, socketId_));
}

void AutoSource::startWebSocket() {
    webSocketId_ = nextId_++;
    webSocket_ = std::make_unique<WebSocketSource>(url_, tagged(sinks_.webSocket, webSocketId_));
}

bool AutoSource::admit(const ServiceEvent& ev) {
    // Origin 0 is untagged; an id held by neither source belongs to one already closed.
    if (ev.origin == 0 || (ev.origin != socketId_ && ev.origin != webSocketId_)) return false;
    if (taken_ == 0) {
        // Until a source is taken, only a ServiceUp can take one.
        if (ev.kind != ServiceEvent::Kind::ServiceUp) return false;
        taken_ = ev.origin;
        const bool socket = taken_ == socketId_;
        logInfo("taking hands from " + (socket ? "unix:" + path_ : url_.toString().toStdString()));
        // Zeroing the closed source's id makes its queued events fail the first check.
        closed_.push_back(std::move(socket ? webSocket_ : socket_));
        (socket ? webSocketId_ : socketId_) = 0;
        QMetaObject::invokeMethod(
            &context_, [this] { closed_.clear(); }, Qt::QueuedConnection);
        return true;
    }
    if (ev.origin != taken_) return false;
    // Every other event of the taken source passes, this ServiceDown included.
    if (ev.kind == ServiceEvent::Kind::ServiceDown) {
        // The one taken keeps retrying; the other is looked for again beside it.
        taken_ = 0;
        if (!socket_) startSocket();
        if (!webSocket_) startWebSocket();
    }
    return true;
}

}  // namespace detail
}  // namespace Leap
