/*
 * Keeps one connection at a time to the sensor's WebSocket server and turns its messages into
 * service events for the sink. connectNow resets the per-connection flags and arms the silence
 * timer for the handshake. handleText accepts only a version message first, answers it and posts
 * ServiceUp, then passes on device and frame messages. onClosed posts ServiceDown for a connection
 * that posted ServiceUp and schedules the next attempt. The silence timer does two jobs: a missing
 * handshake aborts the socket, and while the server sends no device events, a gap in frames
 * reports the device detached.
 */
#include "LeapWebSocketClient.h"

#include "LeapLog.h"
#include "LeapWebSocketProtocol.h"

#include <QNetworkProxy>
#include <QTimer>
#include <QWebSocket>

namespace Leap {
namespace detail {

WebSocketClient::WebSocketClient(const QUrl& url, FrameSource::Sink sink) : url_(url), sink_(std::move(sink)) {
    // The socket and both timers have this object as parent, so Qt deletes them along with it.
    socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // The sensor's server is local; no proxy setting may reroute it.
    socket_->setProxy(QNetworkProxy::NoProxy);
    // Past this Qt closes the connection; below it an oversized message is read and dropped.
    socket_->setMaxAllowedIncomingMessageSize(4 * websocket::MAX_MESSAGE_BYTES);
    socket_->setMaxAllowedIncomingFrameSize(4 * websocket::MAX_MESSAGE_BYTES);
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    silence_ = new QTimer(this);
    silence_->setSingleShot(true);
    connect(socket_, &QWebSocket::connected, this, [this] { onConnected(); });
    connect(socket_, &QWebSocket::disconnected, this, [this] { onClosed(); });
    connect(socket_, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        handleText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    });
    connect(socket_, &QWebSocket::binaryMessageReceived, this, [](const QByteArray&) { logDropped("binary message"); });
    connect(retry_, &QTimer::timeout, this, [this] { connectNow(); });
    connect(silence_, &QTimer::timeout, this, [this] { onSilence(); });
    // The first attempt starts here; the connection itself completes on this thread's event loop.
    connectNow();
}

WebSocketClient::~WebSocketClient() {
    // No events from a teardown: the controller is going too.
    disconnect(socket_, nullptr, this, nullptr);
    socket_->abort();
}

void WebSocketClient::connectNow() {
    versionSeen_ = false;
    deviceEvents_ = false;
    attached_ = false;
    haveClock_ = false;
    // Armed for the handshake; handleText stops it when the version message arrives.
    silence_->start(HANDSHAKE_MS);
    socket_->open(url_);
}

void WebSocketClient::onConnected() {
    // The version message comes first; focus is asked for once it is known.
}

void WebSocketClient::scheduleRetry() {
    silence_->stop();
    retry_->start(backoffMs_);
    // Successive waits are 250, 500, 1000 and 2000 ms, then 4000 ms for every later attempt, until
    // a version message resets them.
    backoffMs_ = std::min(backoffMs_ * 2, MAX_RETRY_MS);
}

void WebSocketClient::onClosed() {
    // Only a connection that posted ServiceUp posts ServiceDown, so the two stay paired.
    if (serviceUp_) {
        serviceUp_ = false;
        ServiceEvent down;
        down.kind = ServiceEvent::Kind::ServiceDown;
        post(std::move(down));
    }
    attached_ = false;
    scheduleRetry();
}

void WebSocketClient::deviceGone() {
    attached_ = false;
    haveClock_ = false;
    ServiceEvent ev;
    ev.kind = ServiceEvent::Kind::Device;
    ev.device = DeviceStatus{false, false, 120.0f};
    post(std::move(ev));
}

void WebSocketClient::onSilence() {
    if (!versionSeen_) {
        logInfo("the sensor's WebSocket server sent no version message; reconnecting");
        socket_->abort();  // disconnected follows, and with it the retry
        return;
    }
    // When the server reports devices itself, the timer was stopped at its first device message
    // and is not restarted by frames.
    if (attached_ && !deviceEvents_) {
        logInfo("no frames from the sensor's WebSocket server for a second: device taken as gone");
        deviceGone();
    }
}

void WebSocketClient::handleText(std::string_view text) {
    websocket::Message& msg = message_;
    std::string error;
    if (!websocket::decode(text, msg, error)) {
        logDropped(error);
        return;
    }
    if (!versionSeen_) {
        if (msg.type != websocket::Type::Version) {
            logDropped("message before the version message");
            return;
        }
        if (msg.version < websocket::VERSION) {
            logInfo("the sensor's WebSocket server speaks version " + std::to_string(msg.version) +
                    "; version 6 is needed");
            // The next attempt waits 4000 ms, and scheduleRetry keeps later waits there.
            backoffMs_ = MAX_RETRY_MS;
            socket_->abort();
            return;
        }
        versionSeen_ = true;
        backoffMs_ = FIRST_RETRY_MS;
        silence_->stop();
        // Separate messages, exactly these bytes: one server compares them as whole strings.
        socket_->sendTextMessage(QString::fromLatin1(websocket::FOCUSED_MESSAGE));
        socket_->sendTextMessage(QString::fromLatin1(websocket::BACKGROUND_MESSAGE));
        serviceUp_ = true;
        ServiceEvent up;
        up.kind = ServiceEvent::Kind::ServiceUp;
        post(std::move(up));
        return;
    }
    switch (msg.type) {
    case websocket::Type::Version:
        return;
    case websocket::Type::Device: {
        deviceEvents_ = true;
        silence_->stop();
        if (!msg.device.attached) haveClock_ = false;
        attached_ = msg.device.attached;
        ServiceEvent ev;
        ev.kind = ServiceEvent::Kind::Device;
        ev.device = msg.device;
        // Whatever rate the message held is replaced by the last frame's rate, or 120 if no frame
        // has given one.
        ev.device.nominalFps = nominalFps_ > 0.0f ? nominalFps_ : 120.0f;
        post(std::move(ev));
        return;
    }
    case websocket::Type::Frame:
        break;
    }
    if (msg.frame.frameRate > 0.0f) nominalFps_ = msg.frame.frameRate;
    if (!deviceEvents_) {
        // Restarted on every frame, so onSilence fires only after SILENCE_MS without one. The
        // first frame after a detach reports the device attached again.
        silence_->start(SILENCE_MS);
        if (!attached_) {
            attached_ = true;
            ServiceEvent ev;
            ev.kind = ServiceEvent::Kind::Device;
            ev.device = DeviceStatus{true, false, nominalFps_ > 0.0f ? nominalFps_ : 120.0f};
            post(std::move(ev));
        }
    }
    // Only differences of the server's clock mean anything; a jump back starts the clock again.
    int64_t t = msg.frame.timestamp + clockOffset_;
    // The first frame maps to CLOCK_START_US. A server time of 5,000,000 gives offset -4,000,000
    // and t = 1,000,000, and a following 5,016,000 gives 1,016,000. A later 2,000,000 would give
    // -2,000,000, which restarts the mapping.
    if (!haveClock_ || t < 0) {
        clockOffset_ = CLOCK_START_US - msg.frame.timestamp;
        haveClock_ = true;
        t = CLOCK_START_US;
    }
    // The hand list trades places with the event's, and the event with a slot of the queue.
    ServiceEvent& ev = frameEvent_;
    // reuse clears whatever the sink left in the event from the last post and keeps the hand
    // vector's capacity. The swap then hands message_ that emptied vector to fill on the next
    // decode.
    ev.reuse();
    ev.kind = ServiceEvent::Kind::Frame;
    ev.frame.hands.swap(msg.frame.hands);
    ev.frame.frameRate = msg.frame.frameRate;
    ev.frame.timestamp = t;
    post(std::move(ev));
}

}  // namespace detail
}  // namespace Leap
