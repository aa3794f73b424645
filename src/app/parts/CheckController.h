#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Leap {
class Controller;
}

// One-shot check, on a thread of its own, that a tracking device turned up shortly after start.
class CheckController : public QThread {
    Q_OBJECT
public:
    explicit CheckController(QObject* parent = nullptr) : QThread(parent) {}

    void SetController(Leap::Controller* controller) { this->controller = controller; }
    // Ends the check, at once if it is still waiting (it then reports nothing), and waits for its
    // thread: quitting never waits for the check's two seconds. QThread's own join is not seen by
    // ThreadSanitizer (Qt is not built for it); the flag's acquire makes everything run() did
    // visible before a delete.
    void join();

signals:
    void resultReady(const QString& s);
    void onDisconnect();

protected:
    void run() override;

private:
    Leap::Controller* controller = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<bool> ran_{false};
};
