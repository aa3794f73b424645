#include "LeapWebSocketSource.h"

#include "LeapWebSocketClient.h"

#include <QMetaObject>

namespace Leap {
namespace detail {

WebSocketSource::WebSocketSource(const QUrl& url, Sink sink) {
    thread_.setObjectName(QStringLiteral("LeapWebSocket"));
    context_ = new QObject;
    context_->moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(
        context_, [this, url, sink = std::move(sink)] { client_ = std::make_unique<WebSocketClient>(url, sink); },
        Qt::BlockingQueuedConnection);
}

WebSocketSource::~WebSocketSource() {
    // Its socket and timers belong to that thread: they go there.
    QMetaObject::invokeMethod(
        context_, [this] { client_.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete context_;
}

}  // namespace detail
}  // namespace Leap
