/*
 * Turns pointer actions into events on the given desktop. Moves arrive in pointer-space
 * coordinates and are clamped to the space, then shifted by its origin into root pixels, and go
 * either to the alternative pointer window or to the desktop. Buttons are posted and recorded as
 * bits so that releaseAllButtons can let go of them later. Wheel progress becomes whole notches,
 * counted against an accumulator that resetWheel clears. The pointer space's size and origin are
 * cached under mutex_ and taken again from MultiMonitor only when the screens' generation or the
 * only-primary switch has changed.
 */
#include "Mouse.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cmath>

#include "AlternativePointer.h"
#include "platform/crypt/Crypt.h"
#include "MultiMonitor.h"
#include "SoundCodes.h"

namespace {

// releaseAllButtons walks this list, so a button missing here would never be let go.
constexpr Desktop::Button kButtons[] = {Desktop::Button::Left, Desktop::Button::Middle, Desktop::Button::Right};

const char* buttonName(Desktop::Button button) {
    switch (button) {
    case Desktop::Button::Left:
        return "LEFT";
    case Desktop::Button::Middle:
        return "MIDDLE";
    default:
        return "RIGHT";
    }
}

// The bit index is the enum's underlying value, so each Button value must stay below 32 for the
// shift to be defined.
unsigned bitOf(Desktop::Button button) { return 1u << static_cast<unsigned>(button); }

// The desktop's button for a button action; false for anything else.
bool buttonOf(actionType action, Desktop::Button* button) {
    switch (action) {
    case LeftButton:
        *button = Desktop::Button::Left;
        return true;
    case MiddleButton:
        *button = Desktop::Button::Middle;
        return true;
    case RightButton:
        *button = Desktop::Button::Right;
        return true;
    default:
        return false;
    }
}

// Float to whole pixels without overflow: truncated toward zero, NaN as 0.
long long toPixels(double v) {
    if (std::isnan(v)) return 0;
    // Clamping to ±1e9 keeps the cast in range. For example, 3.7 becomes 3, -2.9 becomes -2, and
    // 1e12 becomes 1000000000.
    return static_cast<long long>(std::clamp(v, -1.0e9, 1.0e9));
}

}  // namespace

Mouse::Mouse(Desktop& desktop, int doubleClickTime, float wheelScaleFactor, FILE* log, int encryptLog, int relative,
             int alternativePointer, QObject* parent, int audioFx, int onlyPrimaryDisplay)
    : QObject(parent),
      desktop_(desktop),
      doubleClickTime_(doubleClickTime),
      wheelScaleFactor_(wheelScaleFactor),
      logFile_(log),
      encryptLog_(encryptLog),
      relative_(relative),
      alternativePointer_(alternativePointer),
      audioFx_(audioFx),
      onlyPrimaryDisplay_(onlyPrimaryDisplay != 0),
      monitor_(new MultiMonitor(desktop)) {
    // The bounding box, whatever the only-primary switch says, until the first size query.
    width_ = monitor_->GetWidth();
    height_ = monitor_->GetHeight();
    // The origin is also taken for the whole bounding box (false), matching the size above.
    monitor_->pointerSpaceOrigin(false, &originX_, &originY_);
}

Mouse::~Mouse() {
    releaseAllButtons();
    // Never leave the desktop without a cursor.
    desktop_.setCursorHidden(false);
    delete monitor_;
}

int Mouse::getWidthOfScreen() { return pointerSpace().width(); }

int Mouse::getHeightOfScreen() { return pointerSpace().height(); }

QRect Mouse::pointerSpace() {
    // Asked for several times a frame: while the screens and the switch are as they were at the
    // last look, the space is too.
    const MultiMonitor::Generation screens = MultiMonitor::screensGeneration();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A generation of 0 means the screens are not known yet, so it never counts as a cache
        // hit. Flipping the only-primary switch also forces a new look.
        if (screens != 0 && screens == spaceGeneration_ && onlyPrimaryDisplay_ == spacePrimary_)
            return QRect(originX_, originY_, width_, height_);
    }
    // monitorMutex_ serialises enumeration on the single monitor_ object. mutex_ is released
    // meanwhile so that readers are not blocked. The lock order is always monitorMutex_ then
    // mutex_.
    std::lock_guard<std::mutex> monitorLock(monitorMutex_);
    bool primary;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        primary = onlyPrimaryDisplay_;
    }
    monitor_->EnumMonitor();
    const QSize size = primary ? QSize(monitor_->primaryWidth(), monitor_->primaryHeight())
                               : QSize(monitor_->GetWidth(), monitor_->GetHeight());
    std::lock_guard<std::mutex> lock(mutex_);
    width_ = size.width();
    height_ = size.height();
    monitor_->pointerSpaceOrigin(primary, &originX_, &originY_);
    // This stores the generation the monitor actually enumerated. If the screens changed after the
    // check above, the next call sees the mismatch and looks again.
    spaceGeneration_ = monitor_->generation();
    spacePrimary_ = primary;
    return QRect(originX_, originY_, width_, height_);
}

double Mouse::getTimeDiff(std::chrono::microseconds t1, std::chrono::microseconds t2) {
    // For example, t1 = 1000 µs and t2 = 2500 µs give 1.5 ms.
    return std::chrono::duration<double, std::milli>(t2 - t1).count();
}

void Mouse::getLoc(int* x, int* y) {
    int rx = 0, ry = 0;
    const bool ok = desktop_.queryPointer(&rx, &ry);
    std::lock_guard<std::mutex> lock(mutex_);
    // When the query fails, the last known position is returned instead, which is 0,0 before any
    // successful query.
    if (ok) {
        // Pointer-space coordinates, the frame that move() takes.
        lastX_ = double(rx - originX_);
        lastY_ = double(ry - originY_);
    }
    *x = int(lastX_);
    *y = int(lastY_);
}

int Mouse::isRelative() {
    std::lock_guard<std::mutex> lock(mutex_);
    return relative_;
}

int Mouse::isAlternativeMousePointer() {
    std::lock_guard<std::mutex> lock(mutex_);
    return alternativePointer_;
}

int Mouse::getDoubleClickTime() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return doubleClickTime_;
}

float Mouse::getWheelScaleFactor() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return wheelScaleFactor_;
}

bool Mouse::isOnlyPrimaryDisplay() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return onlyPrimaryDisplay_;
}

std::int32_t Mouse::wheelAccumulator() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return wheelAccumulator_;
}

void Mouse::setParam(int doubleClickTime, float wheelScaleFactor, int relative, int alternativePointer,
                     int onlyPrimaryDisplay) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        doubleClickTime_ = doubleClickTime;
        wheelScaleFactor_ = wheelScaleFactor;
        relative_ = relative;
        alternativePointer_ = alternativePointer;
        onlyPrimaryDisplay_ = onlyPrimaryDisplay != 0;
    }
    // The new setting is applied directly to the window, using the argument rather than re-reading
    // the stored field.
    if (AlternativePointer* p = pointer_.load()) {
        if (alternativePointer != 0) {
            p->show();
        } else {
            p->hide();
        }
    }
}

void Mouse::HidePointer(bool hide) {
    // One root window spans every display on X11, so one request covers them all.
    desktop_.setCursorHidden(hide);
}

void Mouse::SetMousePointer(AlternativePointer* pointer) {
    pointer_.store(pointer);
    if (!pointer) return;
    int X, Y;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The centre of the pointer space in root pixels. For example, origin (1920,0) with a
        // 2560×1440 space gives (3200,720).
        X = originX_ + width_ / 2;
        Y = originY_ + height_ / 2;
    }
    pointer->moveToRoot(X, Y);
}

void Mouse::DeleteMousePointer() {
    if (AlternativePointer* p = pointer_.load()) p->hide();
}

void Mouse::resetWheel() {
    std::lock_guard<std::mutex> lock(mutex_);
    wheelAccumulator_ = 0;
}

void Mouse::Log(const char* text) {
    std::lock_guard<std::mutex> lock(logMutex_);
    if (!logFile_) return;
    QString line = QDateTime::currentDateTime().toString(Qt::TextDate) + " " + QString::fromUtf8(text);
    // Each line is encrypted on its own with a fresh Crypt and then written as one text line.
    if (encryptLog_) {
        Crypt crypt;
        line = crypt.encrypt(line);
    }
    fprintf(logFile_, "%s\n", line.toUtf8().constData());
}

void Mouse::clampToSpace(long long* x, long long* y) const {
    // Called with mutex_ held. Without a known size only the backend's own limits apply.
    if (width_ > 0) *x = std::clamp(*x, 0LL, (long long)width_ - 1);
    if (height_ > 0) *y = std::clamp(*y, 0LL, (long long)height_ - 1);
}

void Mouse::move(float x, float y, int alternativePointer, int relative, int) {
    AlternativePointer* window = alternativePointer ? pointer_.load() : nullptr;
    long long px = toPixels(x), py = toPixels(y);
    if (relative) {
        if (px == 0 && py == 0) return;  // nowhere to go: no round trip to ask where the pointer is
        // Relative: the current position plus the delta.
        int cx = 0, cy = 0;
        if (window) {
            // With the alternative pointer, the delta adds to that window's last position, not to
            // the real cursor.
            window->lastRootPosition(&cx, &cy);
        } else if (!desktop_.queryPointer(&cx, &cy)) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // The root position is converted to pointer space before clamping. For example, origin
        // (1920,0), cursor (2000,100) and delta (10,-200) give (90,-100). That clamps to (90,0),
        // which posts at root (2010,0).
        px += cx - originX_;
        py += cy - originY_;
    }
    long long rootX, rootY;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        clampToSpace(&px, &py);
        rootX = px + originX_;
        rootY = py + originY_;
    }
    if (window) {
        window->moveToRoot(int(rootX), int(rootY));
    } else {
        desktop_.moveTo(rootX, rootY);
    }
}

void Mouse::pressButton(Desktop::Button button, bool press) {
    {
        // The post and its bit change happen under one lock, so releaseAllButtons can neither miss
        // a held button nor release one twice.
        std::lock_guard<std::mutex> lock(buttonMutex_);
        desktop_.button(button, press);
        if (press) {
            heldButtons_ |= bitOf(button);
        } else {
            heldButtons_ &= ~bitOf(button);
        }
    }
    if (logFile_) {
        // Logging happens outside buttonMutex_, because Log takes its own mutex and does file I/O.
        Log(QString("%1 BUTTON %2").arg(buttonName(button), press ? "PRESSED" : "RELEASED").toUtf8().constData());
    }
    const int fx = press ? FxButtonPressed : FxButtonReleased;
    // The effect is handed to the desktop's afterWrite instead of being emitted here.
    desktop_.afterWrite([this, fx] { emit playEffect(fx); });
}

void Mouse::releaseAllButtons() {
    std::lock_guard<std::mutex> lock(buttonMutex_);
    for (Desktop::Button b : kButtons)
        if (heldButtons_ & bitOf(b)) desktop_.button(b, false);
    // Only the bits are cleared: no log line and no effect, unlike pressButton.
    heldButtons_ = 0;
}

void Mouse::buttonPress(actionType action) {
    Desktop::Button button;
    if (buttonOf(action, &button)) pressButton(button, true);
}

int Mouse::buttonRelease(actionType action) {
    Desktop::Button button;
    if (buttonOf(action, &button)) pressButton(button, false);
    // Always returns 0, including for actions that are not buttons.
    return 0;
}

void Mouse::rightPress() { pressButton(Desktop::Button::Right, true); }

void Mouse::rightRelease() { pressButton(Desktop::Button::Right, false); }

void Mouse::wheelMove(float delta, int forward) {
    // delta is the circle's progress in turns since it started turning the wheel; the accumulator
    // holds the notches already sent for this circle, so each call sends only the new ones.
    int notches = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // For example, delta 0.35 turns at factor 1.0 gives 3.5, which floors to 3. With 1 notch
        // already sent, 2 go out and the accumulator becomes 3.
        const double turns = double(delta) * double(wheelScaleFactor_) * double(kNotchesPerTurn);
        // NaN, infinity and negative progress all give a target of 0. The result can never be a
        // negative notch count, so a circle that goes backwards sends nothing.
        const double target = std::isfinite(turns) ? std::clamp(turns, 0.0, 1.0e6) : 0.0;
        // Notches above the cap of 20 are not lost. The accumulator grows only by what was sent,
        // so the remainder goes out on later calls.
        notches = std::clamp(int(std::floor(target)) - int(wheelAccumulator_), 0, kMaxNotchesPerCall);
        wheelAccumulator_ += notches;
    }
    if (notches == 0) return;
    // Notches are posted outside mutex_, one desktop call each.
    for (int i = 0; i < notches; ++i) desktop_.wheelNotch(forward != 0);
    const int fx = forward ? FxWheelForward : FxWheelDownward;
    desktop_.afterWrite([this, fx] { emit playEffect(fx); });
}
