/*
 * Drives rendering from a Qt timer rather than a blocking render loop. startRendering creates a
 * one-millisecond precise timer once and restarts it and the frame clock. Each tick renders one
 * frame with the time since the last tick as its elapsed time. The timer stops when the target is
 * shutting down, the Ogre root is missing or uninitialised, or a frame throws; a throw is reported
 * through renderFailed.
 */
#include "HandVisRender.h"

#include "BaseApplication.h"

#include <OgreException.h>
#include <OgreRoot.h>

#include <QTimer>

#include <exception>

HandVisRender::HandVisRender(QObject* parent) : QObject(parent) {}

HandVisRender::~HandVisRender() { stopRendering(); }

void HandVisRender::startRendering() {
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(1);
        connect(timer_, &QTimer::timeout, this, &HandVisRender::osxRenderOneFrame);
    }
    frames_ = 0;
    clock_.start();
    timer_->start();
}

void HandVisRender::stopRendering() {
    if (timer_) timer_->stop();
}

bool HandVisRender::isRendering() const { return timer_ && timer_->isActive(); }

void HandVisRender::osxRenderOneFrame() {
    // busy_ keeps a tick that arrives while a frame is still being rendered from nesting a second
    // renderOneFrame; the Busy guard clears it on every return path, including after a catch.
    if (!target_ || busy_) return;
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(busy_);
    // Seconds since the previous tick; for example, 16,000,000 ns elapsed gives 0.016. An invalid
    // clock gives 0.
    const double elapsed = clock_.isValid() ? clock_.nsecsElapsed() / 1e9 : 0.0;
    clock_.restart();
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (!target_->isShuttingDown() && root && root->isInitialised()) {
        QString failure;
        try {
            root->renderOneFrame(static_cast<Ogre::Real>(elapsed));
            ++frames_;
            return;
        } catch (const Ogre::Exception& e) {
            failure = QString::fromStdString(e.getFullDescription());
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        stopRendering();
        emit renderFailed(failure);
        return;
    }
    // Reached while shutting down or when the root is not ready. Stopping first means exit is
    // asked for at most once per start, not on every tick.
    if (isRendering()) stopRendering();
    if (target_->isShuttingDown()) target_->exit();
}
