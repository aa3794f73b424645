#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs a task on a thread of its own once a deadline has passed without being moved on: how the
// listener acts when no frame comes at all (a replay that ends, a service gone quiet). The thread
// starts with the first deadline and ends with stop() or the watch.
class QuietWatch {
public:
    explicit QuietWatch(std::function<void()> task) : task_(std::move(task)) {}
    ~QuietWatch() { stop(); }
    QuietWatch(const QuietWatch&) = delete;
    QuietWatch& operator=(const QuietWatch&) = delete;

    // The task runs once, after, unless moved on or cancelled before.
    void runAfter(std::chrono::milliseconds after);
    void cancel();
    // Cancels and ends the thread (a later runAfter starts it again). Not from the task.
    void stop();

private:
    void loop();

    std::function<void()> task_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::chrono::steady_clock::time_point due_;
    bool armed_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
