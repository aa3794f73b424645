/*
 * Keeps one deadline under the mutex and one worker thread that sleeps on the condition variable
 * until that deadline passes, then runs the task once. runAfter arms the deadline and starts the
 * thread on first use, cancel only disarms it, and stop disarms, wakes and joins the thread.
 */
#include "QuietWatch.h"

void QuietWatch::runAfter(std::chrono::milliseconds after) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto due = std::chrono::steady_clock::now() + after;
    // A deadline moved later needs no wake: the thread finds it when the earlier one comes.
    const bool sooner = !armed_ || due < due_;
    due_ = due;
    armed_ = true;
    if (!thread_.joinable()) {
        stopping_ = false;
        thread_ = std::thread([this] { loop(); });
    } else if (sooner) {
        wake_.notify_one();
    }
}

void QuietWatch::cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
}

void QuietWatch::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = false;
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void QuietWatch::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (!armed_) {
            wake_.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < due_) {
            wake_.wait_until(lock, due_);
            continue;
        }
        // Disarmed before the task runs, and unlocked during it, so the task may call runAfter or
        // cancel without deadlocking on the mutex.
        armed_ = false;
        lock.unlock();
        task_();
        lock.lock();
    }
}
