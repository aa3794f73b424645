/*
 * Runs a Qt event loop on its own QThread and funnels service events through a mutex-guarded ring
 * into drain, which hands them one at a time to handle on that thread. handle turns events into
 * connection state, the device list, config and frame history. deliver, connectListeners and
 * disconnectListeners then reach only the listeners that are active and initialised, and for
 * frames only those told of the connection. Other threads reach the callback thread through
 * runBlocking. A timer there drops the connection when frames stop, until they come again.
 */
#include "LeapControllerImpl.h"

#include "LeapAutoSource.h"
#include "LeapLog.h"
#include "LeapServiceClient.h"
#include "LeapWebSocketSource.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <future>

namespace Leap {
namespace detail {

ControllerImpl::ControllerImpl(Controller& owner, const TrackingSource& source) : owner_(owner) {
    thread_.setObjectName(QStringLiteral("LeapCallbacks"));
    // The dispatcher is moved to the thread before it starts, so lambdas queued on it run there;
    // runBlocking and scheduleDrain depend on this.
    dispatcher_ = new QObject;
    dispatcher_->moveToThread(&thread_);
    // Started before any runBlocking call: a lambda queued for a thread that is not running would
    // leave f.wait() blocked.
    thread_.start();
    if (source.kind == TrackingSource::Kind::Automatic)
        logInfo("looking for hands at unix:" + source.address + " and " + source.url);
    else if (source.kind != TrackingSource::Kind::None)
        logInfo("taking hands from " + source.text());
    switch (source.kind) {
    case TrackingSource::Kind::ServiceSocket:
        // The socket is read on the callback thread itself: a frame wakes one thread, not two.
        runBlocking([this, source] {
            // The frame sink posts with wake off because it runs on this thread, and the drainRead
            // callback drains afterwards. The last sink posts with the defaults, which schedule a
            // drain.
            source_ = std::make_unique<ServiceClient>(
                source.address, [this](ServiceEvent&& ev) { post(std::move(ev), true, false); },
                [this] { drainRead(); }, busySince_, [this](ServiceEvent&& ev) { post(std::move(ev)); });
        });
        break;
    case TrackingSource::Kind::WebSocket:
        // Built on the constructing thread rather than in runBlocking; its events use post's
        // defaults, so they may be dropped and always wake a drain.
        source_ = std::make_unique<WebSocketSource>(QUrl(QString::fromStdString(source.address)),
                                                    [this](ServiceEvent&& ev) { post(std::move(ev)); });
        break;
    case TrackingSource::Kind::Automatic:
        runBlocking([this, source] {
            AutoSource::Sinks sinks{
                [this](ServiceEvent&& ev) { post(std::move(ev), true, false); }, [this] { drainRead(); }, &busySince_,
                [this](ServiceEvent&& ev) { post(std::move(ev)); }, [this](ServiceEvent&& ev) { post(std::move(ev)); }};
            auto a = std::make_unique<AutoSource>(source.address, QUrl(QString::fromStdString(source.url)),
                                                  std::move(sinks));
            // auto_ is a raw view of the object source_ owns, and handle uses it to filter events.
            // It is set before start(), so any event the source produces meets the filter.
            auto_ = a.get();
            source_ = std::move(a);
            auto_->start();
        });
        break;
    case TrackingSource::Kind::None:
        break;
    }
    if (source_)
        runBlocking([this] {
            // Parented to the dispatcher, so the timer lives on the callback thread. Ticking every
            // STALL_MS / 4 = 250 ms, it notices silence between 1000 and about 1250 ms after the
            // last frame.
            stallTimer_ = new QTimer(dispatcher_);
            stallTimer_->setInterval(STALL_MS / 4);
            QObject::connect(stallTimer_, &QTimer::timeout, dispatcher_, [this] { checkStall(); });
            stallTimer_->start();
        });
}

namespace {
// Uses the steady clock, so a wall-clock jump can neither fake a stall nor hide one.
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

void ControllerImpl::checkStall() {
    // Nothing is watched while disconnected. Example: last frame at t, tick at t + 1.1 s gives
    // 1.1e9 ns ≥ 1e9 ns, so the check goes on.
    if (!connected_ || steadyNs() - lastFrameNs_ < int64_t(STALL_MS) * 1000000) return;
    {
        // Frames still queued behind a long callback are not silence.
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (pendingFrames_ > 0) return;
    }
    logInfo("no frames from the tracking service for a second: device taken as gone until frames come again");
    // The handle branch for Frame reads this flag: the next frame resets the builder and
    // reconnects the listeners without waiting for a device event.
    stalled_ = true;
    dropConnection();
}

void ControllerImpl::dropConnection() {
    // Cleared before history and listeners, so isConnected already reads false while listeners
    // receive onDisconnect.
    connected_ = false;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        clearHistory();
    }
    disconnectListeners();
}

void ControllerImpl::clearHistory() {
    // The ring's slots would keep the frames alive.
    while (!history_.empty()) {
        history_.front().reset();
        history_.pop_front();
    }
}

ControllerImpl::~ControllerImpl() {
    // The service socket's notifier and timer belong to the callback thread: they go there.
    runBlocking([this] {
        // Tearing down the timer and the source first means no new event or stall check begins
        // while listeners are being removed.
        delete stallTimer_;
        stallTimer_ = nullptr;
        auto_ = nullptr;
        source_.reset();
    });
    // Copied out under the lock because removeListener takes the same lock and waits on the
    // callback thread.
    std::vector<Listener*> remaining;
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        for (const Entry& e : listeners_) remaining.push_back(e.listener);
    }
    for (Listener* l : remaining) removeListener(*l);
    thread_.quit();
    thread_.wait();
    // The dispatcher has no parent and is deleted only after the thread has finished, so no queued
    // lambda can still run against it.
    delete dispatcher_;
}

bool ControllerImpl::onCallbackThread() const { return QThread::currentThread() == &thread_; }

void ControllerImpl::runBlocking(const std::function<void()>& fn) {
    // Already on the callback thread, queuing and waiting would block on itself forever, so fn
    // runs in place.
    if (onCallbackThread()) {
        fn();
        return;
    }
    // The promise is shared with the queued lambda, so it stays alive until the lambda has set it.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> f = done->get_future();
    QMetaObject::invokeMethod(
        dispatcher_,
        [fn, done] {
            fn();
            done->set_value();
        },
        Qt::QueuedConnection);
    f.wait();
}

void ControllerImpl::post(ServiceEvent&& ev, bool mayDrop, bool wake) {
    bool schedule = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (ev.kind == ServiceEvent::Kind::Frame) {
            // Only frames are dropped, and only from sources that allow it; test-driver frames can
            // push the queue past the limit.
            if (mayDrop && pendingFrames_ >= MAX_PENDING_FRAMES) {
                size_t oldest = 0;
                while (oldest < queue_.size() && queue_[oldest].kind != ServiceEvent::Kind::Frame) ++oldest;
                if (oldest < queue_.size()) {
                    // The oldest frame is bubbled to the back and popped, so the other events keep
                    // their order. Example: [Device, F1, F2…] with 512 frames drops F1, and then
                    // 511 + 1 = 512.
                    for (size_t i = oldest; i + 1 < queue_.size(); ++i) std::swap(queue_[i], queue_[i + 1]);
                    queue_.pop_back();
                    --pendingFrames_;
                }
                // Logged once per backlog: drain clears the flag when it finds the queue empty.
                if (!overflowLogged_) logInfo("listener too slow: dropping the oldest frames");
                overflowLogged_ = true;
            }
            ++pendingFrames_;
        }
        std::swap(queue_.extend(), ev);
        // At most one drain is queued at a time. The flag stays set until a drain finds the queue
        // empty.
        if (wake && !drainScheduled_) {
            drainScheduled_ = true;
            schedule = true;
        }
    }
    if (schedule) scheduleDrain();
}

void ControllerImpl::drainRead() {
    // Inside a listener's nested event loop the drain in progress picks these up (or reschedules).
    if (!draining_) drain(BATCH);
}

void ControllerImpl::scheduleDrain() {
    QMetaObject::invokeMethod(
        dispatcher_, [this] { drain(BATCH); }, Qt::QueuedConnection);
}

void ControllerImpl::drain(int limit) {
    // A listener that spins a nested event loop must not get a second callback inside the first.
    if (draining_) return;
    draining_ = true;
    // Stamped for the sources that receive busySince_; it returns to 0 once the batch ends.
    busySince_ =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // A negative limit (sync) empties the queue; otherwise at most BATCH = 32 events run per turn
    // of the event loop.
    for (int n = 0; limit < 0 || n < limit; ++n) {
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            if (queue_.empty()) {
                overflowLogged_ = false;
                break;
            }
            // Swapping into current_ hands the queue slot the previous event's storage to reuse.
            std::swap(current_, queue_.front());
            queue_.pop_front();
            if (current_.kind == ServiceEvent::Kind::Frame) --pendingFrames_;
        }
        // Handled outside the lock, so listener callbacks and the sources can post meanwhile.
        handle(current_);
    }
    busySince_ = 0;
    draining_ = false;
    bool again = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        again = !queue_.empty();
        // If the queue is empty the flag clears, so the next waking post schedules a drain; if
        // not, it stays set and this drain reschedules itself.
        drainScheduled_ = again;
    }
    // Other work queued for this thread (adding or removing listeners) runs between batches.
    if (again) scheduleDrain();
}

void ControllerImpl::sync() {
    // Called from inside a callback, runBlocking runs in place and drain returns at once, because
    // draining_ is already set.
    runBlocking([this] { drain(-1); });
}

void ControllerImpl::setDevices(std::vector<Device> devices) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    devices_ = std::move(devices);
}

void ControllerImpl::handle(ServiceEvent& ev) {
    // Events the automatic source does not admit are dropped before they touch any state.
    if (auto_ && !auto_->admit(ev)) return;
    switch (ev.kind) {
    case ServiceEvent::Kind::ServiceUp:
        // A repeated ServiceUp is ignored, so listeners get one onServiceConnect per service
        // session.
        if (serviceConnected_) return;
        serviceConnected_ = true;
        deliver(&Listener::onServiceConnect);
        return;
    case ServiceEvent::Kind::ServiceDown: {
        if (!serviceConnected_) return;
        const bool wasConnected = connected_;
        connected_ = false;
        // Clearing stalled_ stops a later frame from reconnecting without a device event. Each
        // listener's onDisconnect comes before onServiceDisconnect.
        stalled_ = false;
        setDevices({});
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            clearHistory();
        }
        if (wasConnected) disconnectListeners();
        serviceConnected_ = false;
        deliver(&Listener::onServiceDisconnect);
        return;
    }
    case ServiceEvent::Kind::Device: {
        // A device report implies the service is up, so onServiceConnect comes first if it was
        // missed.
        if (!serviceConnected_) {
            serviceConnected_ = true;
            deliver(&Listener::onServiceConnect);
        }
        const DeviceStatus& d = ev.device;
        std::vector<Device> devices;
        // The list holds at most one device, and none when it is neither attached nor embedded.
        if (d.attached || d.embedded) devices.emplace_back(d.embedded, d.attached);
        setDevices(std::move(devices));
        deliver(&Listener::onDeviceChange);
        stalled_ = false;
        nominalFps_ = d.nominalFps;
        if (d.attached && !connected_) {
            builder_.reset(d.nominalFps);
            // The stall watch counts from the attach, not from some older frame.
            lastFrameNs_ = steadyNs();
            connected_ = true;
            connectListeners(nullptr);
        } else if (!d.attached && connected_) {
            dropConnection();
        }
        return;
    }
    case ServiceEvent::Kind::Config:
        config_.setBool(ev.key, ev.value);  // unknown keys are not kept
        return;
    case ServiceEvent::Kind::Frame: {
        // Stamped even when the frame is not delivered, so turning background frames off never
        // counts as a stall.
        lastFrameNs_ = steadyNs();
        if (stalled_) {
            logInfo("frames from the tracking service again");
            stalled_ = false;
            builder_.reset(nominalFps_);
            connected_ = true;
            connectListeners(nullptr);
        }
        // Frames arriving while disconnected or without POLICY_BACKGROUND_FRAMES are not built and
        // never enter the history.
        if (!connected_ || !(policy_ & Controller::POLICY_BACKGROUND_FRAMES)) return;
        FrameRef f = builder_.build(ev.frame, config_.getBool("interaction_box_auto"), circles_);
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            history_.extend() = std::move(f);
            // Keeps HISTORY = 60 frames: the 61st evicts the oldest, and resetting the slot
            // releases that frame now.
            while (history_.size() > static_cast<size_t>(HISTORY)) {
                history_.front().reset();
                history_.pop_front();
            }
        }
        deliver(&Listener::onFrame);
        return;
    }
    }
}

bool ControllerImpl::stillDeliverable(Listener* l, bool requireConnected) {
    std::lock_guard<std::mutex> lock(listenerMutex_);
    for (const Entry& e : listeners_)
        if (e.listener == l) return e.active && e.ready && (!requireConnected || e.toldConnected);
    return false;
}

void ControllerImpl::deliver(void (Listener::*callback)(const Controller&)) {
    // The member list, kept for its room, unless a listener's nested event loop delivers meanwhile.
    std::vector<Listener*> nested;
    // Only the outermost delivery reuses snapshot_. A delivery nested inside a listener's event
    // loop gets a local vector, so it does not clear the list the outer loop is walking.
    std::vector<Listener*>& snapshot = delivering_++ == 0 ? snapshot_ : nested;
    snapshot.clear();
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        for (const Entry& e : listeners_)
            if (e.active && e.ready) snapshot.push_back(e.listener);
    }
    // Frames go only to listeners that were told the device is connected.
    const bool needsConnect = callback == &Listener::onFrame;
    for (Listener* l : snapshot)
        if (stillDeliverable(l, needsConnect)) (l->*callback)(owner_);
    --delivering_;
}

void ControllerImpl::connectListeners(Listener* only) {
    std::vector<Listener*> targets;
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        for (Entry& e : listeners_) {
            // toldConnected is set under the lock before the call, so each listener gets onConnect
            // once per connection. With only set, addListener announces just the new listener.
            if (e.active && e.ready && !e.toldConnected && (!only || e.listener == only)) {
                e.toldConnected = true;
                targets.push_back(e.listener);
            }
        }
    }
    for (Listener* l : targets)
        if (stillDeliverable(l, true)) l->onConnect(owner_);
}

void ControllerImpl::disconnectListeners() {
    std::vector<Listener*> targets;
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        for (Entry& e : listeners_) {
            if (e.active && e.ready && e.toldConnected) {
                e.toldConnected = false;
                targets.push_back(e.listener);
            }
        }
    }
    for (Listener* l : targets)
        if (stillDeliverable(l, false)) l->onDisconnect(owner_);
}

bool ControllerImpl::addListener(Listener& listener) {
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        for (const Entry& e : listeners_)
            if (e.listener == &listener) return false;
        // Entered active but not ready, so no callback reaches the listener until its onInit has
        // finished on the callback thread.
        listeners_.push_back(Entry{&listener, true, false, false});
    }
    runBlocking([this, &listener] {
        listener.onInit(owner_);
        {
            std::lock_guard<std::mutex> lock(listenerMutex_);
            for (Entry& e : listeners_)
                if (e.listener == &listener) e.ready = true;
        }
        // A device already connected is announced before the next frame.
        if (connected_) connectListeners(&listener);
    });
    return true;
}

void ControllerImpl::doRemove(Listener& listener) {
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                        [&](const Entry& e) { return e.listener == &listener; }),
                         listeners_.end());
    }
    // The entry is erased before onExit, so nothing delivered from inside onExit reaches this
    // listener.
    listener.onExit(owner_);
}

bool ControllerImpl::removeListener(Listener& listener) {
    {
        std::lock_guard<std::mutex> lock(listenerMutex_);
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [&](const Entry& e) { return e.listener == &listener && e.active; });
        if (it == listeners_.end()) return false;
        // Clearing active under the lock stops delivery at once, before the callback thread runs
        // doRemove. The blocking call then waits out any callback in flight.
        it->active = false;
    }
    runBlocking([this, &listener] { doRemove(listener); });
    return true;
}

Frame ControllerImpl::frame(int history) const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (history < 0 || history >= static_cast<int>(history_.size())) return Frame();
    // Counted from the newest frame: with 60 kept, history 0 reads index 59, 59 reads index 0, and
    // 60 gives an invalid Frame.
    return Frame(history_[history_.size() - 1 - static_cast<size_t>(history)]);
}

DeviceList ControllerImpl::devices() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return DeviceList(devices_);
}

void ControllerImpl::enableGesture(Gesture::Type type, bool enable) {
    // Only the circle gesture is stored; other types are ignored and always report disabled.
    if (type == Gesture::TYPE_CIRCLE) circles_ = enable;
}

bool ControllerImpl::isGestureEnabled(Gesture::Type type) const { return type == Gesture::TYPE_CIRCLE && circles_; }

}  // namespace detail
}  // namespace Leap
