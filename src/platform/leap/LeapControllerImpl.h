#pragma once
// The controller's machinery: the callback thread, listener bookkeeping, the frame history and the
// queue of service events between the socket reader (or a test driver) and the listeners.

#include "LeapConfig.h"
#include "LeapController.h"
#include "LeapFrameBuilder.h"
#include "LeapFrameSource.h"
#include "LeapRing.h"
#include "LeapServiceEvent.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QObject;
class QTimer;

namespace Leap {
namespace detail {

class AutoSource;

class ControllerImpl {
public:
    static constexpr int HISTORY = 60;
    // Frames waiting for a slow listener beyond this are dropped, oldest first.
    static constexpr size_t MAX_PENDING_FRAMES = 512;
    static constexpr int BATCH = 32;
    // A device that sends no frame for this long (a frozen or hung service) counts as gone until
    // frames come again, so nothing held stays held.
    static constexpr int STALL_MS = 1000;

    ControllerImpl(Controller& owner, const TrackingSource& source);
    ~ControllerImpl();

    // Frames from the socket may be dropped for a slow listener; a test driver's never are. Without
    // wake the caller is the callback thread itself and drains afterwards (drainRead).
    void post(ServiceEvent&& ev, bool mayDrop = true, bool wake = true);
    // Runs everything posted so far through the callback thread.
    void sync();

    bool addListener(Listener& listener);
    bool removeListener(Listener& listener);

    Frame frame(int history) const;
    DeviceList devices() const;
    Config config() const { return config_; }
    bool isConnected() const { return connected_; }
    bool isServiceConnected() const { return serviceConnected_; }
    int policyFlags() const { return policy_; }
    void setPolicyFlags(int flags) { policy_ = flags; }
    void enableGesture(Gesture::Type type, bool enable);
    bool isGestureEnabled(Gesture::Type type) const;

private:
    struct Entry {
        Listener* listener;
        bool active;
        bool ready;
        bool toldConnected;
    };

    bool onCallbackThread() const;
    // Runs fn on the callback thread and waits for it (runs it at once when already there).
    void runBlocking(const std::function<void()>& fn);
    void scheduleDrain();
    void drainRead();
    void drain(int limit);
    void handle(ServiceEvent& ev);
    void setDevices(std::vector<Device> devices);
    void connectListeners(Listener* only);
    void disconnectListeners();
    void deliver(void (Listener::*callback)(const Controller&));
    bool stillDeliverable(Listener* l, bool requireConnected);
    void doRemove(Listener& listener);
    void checkStall();
    // With stateMutex_ held.
    void clearHistory();
    void dropConnection();

    Controller& owner_;
    Config config_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> serviceConnected_{false};
    std::atomic<int> policy_{0};
    std::atomic<bool> circles_{false};

    mutable std::mutex stateMutex_;
    Ring<FrameRef> history_;  // oldest first
    std::vector<Device> devices_;

    std::mutex listenerMutex_;
    std::vector<Entry> listeners_;

    std::mutex queueMutex_;
    // Events trade places with the queue's slots on the way in and out: a frame's hand list goes
    // round between source, queue and callback thread instead of being allocated anew.
    Ring<ServiceEvent> queue_;
    ServiceEvent current_;  // callback thread only: the event being handled
    size_t pendingFrames_ = 0;
    bool drainScheduled_ = false;
    bool overflowLogged_ = false;
    bool draining_ = false;            // callback thread only
    std::vector<Listener*> snapshot_;  // callback thread only: the listeners a callback goes to
    int delivering_ = 0;
    std::atomic<int64_t> busySince_{0};  // steady-clock ns since the drain in progress began, else 0

    FrameBuilder builder_;  // callback thread only
    // Callback thread only: the stall watch over a real source's frames.
    QTimer* stallTimer_ = nullptr;
    int64_t lastFrameNs_ = 0;
    bool stalled_ = false;
    float nominalFps_ = 0.0f;
    QThread thread_;
    QObject* dispatcher_ = nullptr;
    std::unique_ptr<FrameSource> source_;
    AutoSource* auto_ = nullptr;  // source_ when it is "auto"; callback thread only
};

}  // namespace detail
}  // namespace Leap
