/*
 * Sleeps up to two seconds on its own thread, then reports a missing device unless join() cut the
 * wait short; join() sets the stop flag under the mutex so the waiting predicate cannot miss it.
 */
#include "CheckController.h"

#include "platform/leap/LeapController.h"

#include <chrono>

void CheckController::run() {
    // Wall time, asleep: processor time runs fast while the tracking thread is busy.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    bool stopped;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // True means join() woke the thread before the deadline; then neither signal is emitted.
        stopped = wake_.wait_until(lock, deadline, [this] { return stopping_; });
    }
    if (!stopped) {
        if (controller && !controller->isConnected()) emit onDisconnect();
        emit resultReady(QString());
    }
    ran_.store(true, std::memory_order_release);
}

void CheckController::join() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    wait();
    (void)ran_.load(std::memory_order_acquire);
}
