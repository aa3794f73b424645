#pragma once
// A WebSocketClient on a thread of its own, so that the callback thread only ever delivers.

#include "LeapFrameSource.h"

#include <QThread>
#include <QUrl>

#include <memory>

namespace Leap {
namespace detail {

class WebSocketClient;

class WebSocketSource : public FrameSource {
public:
    WebSocketSource(const QUrl& url, Sink sink);
    ~WebSocketSource() override;

private:
    QThread thread_;
    QObject* context_ = nullptr;  // lives on thread_; runs the construction and teardown there
    std::unique_ptr<WebSocketClient> client_;
};

}  // namespace detail
}  // namespace Leap
