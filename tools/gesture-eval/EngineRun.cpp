/*
 * Runs a stream of simulator or recorded outputs through the real gesture engine in-process, on a
 * clock the run sets instead of the wall's. Harness wires a listener, a test driver and EvalSink
 * together. runStream sets nowUs, pushes each output through the driver, then calls collect, which
 * waits for the controller's thread and turns the queued Decisions into Actions, wheel notches and
 * pointer travel in RunResult. After the stream comes a 1.5 s tail of hand-less frames or watch
 * calls, and the held buttons are noted at the stream's end and one second after the last hand.
 */
#include "EngineRun.h"

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "engine/api/EngineSink.h"
#include "platform/leap/Leap.h"
#include "platform/leap/LeapTestDriver.h"
#include "actions/Mouse.h"
#include "Player.h"
#include "engine/VelmoBox.h"
#include "engine/VelmoListener.h"

namespace geval {

namespace {

// The pointer space handed to the engine; Move decisions are in these pixels and pointerTravel
// sums them.
constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;

// Points the engine's settings directory at the given one, which in Harness is the run's temporary
// directory.
class EvalListener : public VelmoListener {
public:
    explicit EvalListener(const QString& dir) { gestures_.parameters().setSettingsDir(dir); }
    VelmoGestures& engine() { return gestures_; }
};

// What the engine decided that a destination acts on, in order.
struct Decision {
    enum Kind { Button, Wheel, WheelReset, Move };
    Kind kind = Button;
    int button = 0;  // Button: 1 left, 2 right, 3 middle, 4 keyboard action
    bool press = false;
    bool up = false;  // Wheel: forward
    float delta = 0.0f;
    int x = 0, y = 0;  // Move
};

// The engine's sink for a run: a source whose destination's screen is 1920 x 1080. The decisions
// come on the controller's thread and are taken on the run's.
class EvalSink : public EngineSink {
public:
    explicit EvalSink(std::function<void()> released) : released_(std::move(released)) {}

    // Hands over every decision queued so far and leaves the queue empty. add and take share the
    // lock, so a decision added on the controller's thread lands in this batch or the next one.
    std::vector<Decision> take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Decision> out;
        out.swap(decisions_);
        return out;
    }

    void beginFrame() override {}
    void endFrame() override {}
    void pointerSpace(int* width, int* height) override {
        *width = kScreenW;
        *height = kScreenH;
    }
    void MousePointerMove(int x, int y, int, int) override {
        Decision d;
        d.kind = Decision::Move;
        d.x = x;
        d.y = y;
        add(d);
    }
    void GenerateAction(actionType type, int press, int, int, const QString&, const QString&, bool) override {
        // Types outside LeftButton..KeyboardShortcut are dropped. Any type in that range other
        // than the three mouse buttons counts as button 4, and kind keeps its default, Button.
        if (type < LeftButton || type > KeyboardShortcut) return;
        Decision d;
        d.button = type == LeftButton ? 1 : type == RightButton ? 2 : type == MiddleButton ? 3 : 4;
        d.press = press != 0;
        add(d);
    }
    void ResetMouseWheel() override {
        Decision d;
        d.kind = Decision::WheelReset;
        add(d);
    }
    void MouseWheelMove(float delta, int forward, int, float) override {
        Decision d;
        d.kind = Decision::Wheel;
        d.delta = delta;
        d.up = forward != 0;
        add(d);
    }
    void GenerateFistDetected(bool) override {}
    void setAutoHeight(bool) override {}
    void setParam(int, float, int, int, int) override {}
    void SetMousePointer() override {}
    void announceSource() override {}
    void sendAudioGraphicParam(bool, bool, bool) override {}
    // When the engine asks for held input to be let go, Harness answers by resetting the engine's
    // pinch state.
    void releaseHeldInput() override { released_(); }

private:
    // Called on the controller's thread, under the same mutex that take uses.
    void add(const Decision& d) {
        std::lock_guard<std::mutex> lock(mutex_);
        decisions_.push_back(d);
    }

    std::function<void()> released_;
    std::mutex mutex_;
    std::vector<Decision> decisions_;
};

// Wheel notches as the destination's pointer device counts them: the circle's progress times the
// wheel scale, ten notches a turn, minus what this circle has already sent.
struct WheelCounter {
    // Harness overwrites this with the engine's wheelScaleFactor setting.
    float scale = 0.3f;
    int sent = 0;
    // delta is the circle's progress so far, so the notches owed are floor(progress × scale ×
    // notches per turn) less those already sent, clamped to 0..kMaxNotchesPerCall. With scale 0.3
    // and ten notches a turn, delta 1.5 gives 4.5, so 4 notches; a later delta 2.0 gives 6, so 2
    // more. Negative or non-finite progress owes nothing, a smaller delta sends 0, and what the
    // clamp holds back is left for later calls.
    int add(float delta) {
        const double turns = double(delta) * double(scale) * double(Mouse::kNotchesPerTurn);
        const double target = std::isfinite(turns) ? std::max(0.0, turns) : 0.0;
        const int n = std::max(0, std::min(int(std::floor(target)) - sent, Mouse::kMaxNotchesPerCall));
        sent += n;
        return n;
    }
};

}  // namespace

// Works on a copy. A positive pinchSeconds replaces the duration of every Pinch and Spread step.
// Mirroring swaps the side of Hand steps and of SecondHand steps whose side was given, and it
// negates x for Hand, SecondHand, MoveTo and MoveBy steps, so a SecondHand step without a given
// side keeps isRight but still has its x flipped.
handsim::Script vary(const handsim::Script& script, const RunSettings& settings) {
    handsim::Script out = script;
    for (handsim::Step& s : out.steps) {
        if (settings.pinchSeconds > 0.0 && (s.kind == handsim::StepKind::Pinch || s.kind == handsim::StepKind::Spread))
            s.duration = settings.pinchSeconds;
        if (!settings.mirror) continue;
        if (s.kind == handsim::StepKind::Hand || (s.kind == handsim::StepKind::SecondHand && s.sideGiven))
            s.isRight = !s.isRight;
        if (s.kind == handsim::StepKind::Hand || s.kind == handsim::StepKind::SecondHand ||
            s.kind == handsim::StepKind::MoveTo || s.kind == handsim::StepKind::MoveBy)
            s.vector.x = -s.vector.x;
    }
    return out;
}

namespace {

// The real listener and engine of one run, and what a destination would act on.
class Harness {
public:
    // Members are built in declaration order, so dir_ exists before listener_ takes its path. Each
    // user parameter is decoded right after it is set. The engine then gets this run's sink and
    // box, a fresh recogniser, and a clock that reads nowUs instead of real time.
    Harness(int controllerPos, RunResult& result)
        : listener_(dir_.path()), sink_([this] { listener_.engine().resetPinchState(); }), result_(result) {
        controller_.addListener(listener_);
        VelmoGestures& g = listener_.engine();
        auto user = [&](int index, float value) {
            g.SetUserParam(value, index);
            g.DecodeParameters(0);
        };
        // NetworkMode on and the automatic motion scale off; ControllerPos comes from the run's
        // settings, and pinchedTipDistance treats 2 as head mounted.
        user(NetworkMode, 1);
        user(AutoHandMotionScaleFactor, 0);
        user(ControllerPos, static_cast<float>(controllerPos));

        g.setEngineObjects(&sink_, &box_);
        g.ResetRecogniser();
        g.setMonotonicClock([this] { return nowUs.load(); });
        // Read after the parameters are decoded, so the counter uses the scale held in this run's
        // settings.
        wheel_.scale = g.parameters().settings().wheelScaleFactor;
    }

    // Clears the engine's pointers first, because sink_ and box_ are destroyed before listener_,
    // which holds the engine.
    ~Harness() {
        listener_.engine().setEngineObjects(nullptr, nullptr);
        controller_.removeListener(listener_);
    }

    Leap::TestDriver& driver() { return driver_; }

    // Waits for everything pushed so far, then takes in what the engine decided meanwhile (at t
    // seconds into the run).
    void collect(double t, FILE* trace) {
        // Returns only after the controller's thread has handled every pushed frame, so the
        // decisions taken next belong to outputs up to time t.
        driver_.sync();
        // Index of the first action this call adds, so the trace lists only the new ones.
        const size_t before = result_.actions.size();
        for (const Decision& d : sink_.take()) take(d, t);
        if (trace) traceFrame(trace, t, before);
    }

    // runStream calls this at the stream's end, before the tail, so the buttons recorded here may
    // still be released later.
    void finish() {
        for (int b = 1; b <= 4; ++b)
            if (held_[b]) result_.stuck.push_back(b);
    }

    // What the listener's watch does once frames stop.
    void handGoneWatch() { listener_.engine().releaseIfHandGone(); }

    // Read by the engine on the controller's thread and by the listener's watch.
    std::atomic<int64_t> nowUs{handsim::Player::CLOCK_START_US};

private:
    void take(const Decision& d, double t) {
        Action act;
        act.t = t;
        switch (d.kind) {
        case Decision::Button:
            act.button = d.button;
            act.kind = d.press ? Action::Press : Action::Release;
            // held_ follows the last press or release of each button, with button in 1..4, and
            // finish reads it.
            held_[act.button] = d.press;
            // Read after sync, from the engine's hand data once the frame behind this decision has
            // been handled.
            if (d.press) act.thumbMm = pinchedTipDistance(&act.finger);
            result_.actions.push_back(act);
            break;
        case Decision::Wheel:
            // A wheel decision worth zero notches adds no action.
            act.notches = wheel_.add(d.delta);
            if (act.notches > 0) {
                act.kind = Action::Wheel;
                act.up = d.up;
                result_.actions.push_back(act);
            }
            break;
        case Decision::WheelReset:
            // A new circle starts its notch count from zero.
            wheel_.sent = 0;
            break;
        case Decision::Move:
            // A negative lastX_ means no move has been seen yet, so the first move only sets the
            // start point. A move from (100, 100) to (103, 104) adds 5 pixels.
            if (lastX_ >= 0.0) result_.pointerTravel += std::hypot(d.x - lastX_, d.y - lastY_);
            lastX_ = d.x;
            lastY_ = d.y;
            break;
        }
    }

    // The thumb's distance to the tip of the finger whose pinch slot the frame closed (head
    // mounted, the ring pinch closes the middle finger's slot).
    float pinchedTipDistance(int* finger) {
        VelmoGestures& g = listener_.engine();
        const handTrackingData h = listener_.engine().getHandData();
        // The first fired slot of the four wins. With none fired the result is -1 and *finger is
        // left alone, so the Action's finger stays -1.
        for (int f = 0; f < 4; ++f) {
            if (!g.isGestureFired(f)) continue;
            // Head mounted, the ring pinch closes the middle finger's slot.
            *finger = f == 1 && g.GetControllerPos() == 2 && h.thumbTipDistance[2] < h.thumbTipDistance[1] ? 2 : f;
            return h.thumbTipDistance[*finger];
        }
        return -1.0f;
    }

    // Writes one line of hand data with the four slots' thresholds and fired flags, then one line
    // for each press or release taken since firstNew; wheel actions are left out.
    void traceFrame(FILE* trace, double t, size_t firstNew) {
        VelmoGestures& g = listener_.engine();
        const handTrackingData h = listener_.engine().getHandData();
        std::fprintf(trace,
                     "%7.3f hands %d ext %d%d%d%d%d fist %d tt %5.1f %5.1f %5.1f %5.1f th %5.1f %5.1f %5.1f %5.1f "
                     "pt %5.1f %5.1f %5.1f %5.1f mv %5.1f st %d%d%d%d tp %.2f\n",
                     t, h.handsCount, h.extendedFingers[0], h.extendedFingers[1], h.extendedFingers[2],
                     h.extendedFingers[3], h.extendedFingers[4], h.fist, h.thumbTipDistance[0], h.thumbTipDistance[1],
                     h.thumbTipDistance[2], h.thumbTipDistance[3], g.pinches().distanceThreshold(0),
                     g.pinches().distanceThreshold(1), g.pinches().distanceThreshold(2),
                     g.pinches().distanceThreshold(3), h.palmTipDistance[0], h.palmTipDistance[1], h.palmTipDistance[2],
                     h.palmTipDistance[3], g.handMovement(), g.isGestureFired(0), g.isGestureFired(1),
                     g.isGestureFired(2), g.isGestureFired(3), h.translationProbability);
        for (size_t i = firstNew; i < result_.actions.size(); ++i) {
            const Action& a = result_.actions[i];
            if (a.kind != Action::Wheel)
                std::fprintf(trace, "        %s %d\n", a.kind == Action::Press ? "PRESS" : "RELEASE", a.button);
        }
    }

    QTemporaryDir dir_;
    Leap::Controller controller_{std::string()};
    Leap::TestDriver driver_{controller_};
    EvalListener listener_;
    EvalSink sink_;
    VelmoBox box_;
    RunResult& result_;
    WheelCounter wheel_;
    bool held_[5] = {false, false, false, false, false};
    double lastX_ = -1.0, lastY_ = -1.0;
};

}  // namespace

Stream scriptStream(const handsim::Script& script, const RunSettings& settings) {
    // The script is varied before playing, so mirroring and pinch times reach the frames.
    handsim::Player player(vary(script, settings), settings.fps);
    handsim::Realism realism;
    realism.handScale = settings.handScale;
    realism.jitterMm = settings.jitterMm;
    realism.seed = settings.seed;
    player.setRealism(realism);
    Stream out;
    for (const auto& kv : player.config()) {
        handsim::Output o;
        o.kind = handsim::Output::Kind::Config;
        o.time = handsim::Player::CLOCK_START_US;
        o.key = kv.first;
        o.value = kv.second;
        out.push_back(o);
    }
    handsim::Output plug;
    plug.kind = handsim::Output::Kind::Device;
    plug.time = handsim::Player::CLOCK_START_US;
    plug.device = player.device();
    plug.device.nominalFps = settings.fps;
    out.push_back(plug);
    // Config and device outputs come first, at the clock's start. The player then ticks at k/fps
    // seconds, appending its outputs, until it reports finished.
    for (long k = 0; !player.finished(); ++k) player.tick(static_cast<double>(k) / settings.fps, out);
    return out;
}

Stream recordingStream(const std::vector<Leap::RawFrame>& frames, float fps) {
    Stream out;
    // An empty recording gives an empty stream, without even a device plug.
    if (frames.empty()) return out;
    handsim::Output plug;
    plug.kind = handsim::Output::Kind::Device;
    plug.time = handsim::Player::CLOCK_START_US;
    plug.device.attached = true;
    // The device's rate is the first frame's own rate when positive, otherwise fps.
    plug.device.nominalFps = frames.front().frameRate > 0.0f ? frames.front().frameRate : fps;
    out.push_back(plug);
    // The recording's own clock from the run's start: the engine's freeze after a press follows it
    // as it would follow the service's.
    const int64_t first = frames.front().timestamp;
    int64_t now = handsim::Player::CLOCK_START_US;
    for (const Leap::RawFrame& recorded : frames) {
        handsim::Output o;
        o.frame = recorded;
        // Each frame is moved to the clock's start plus its offset from the first frame, and never
        // back in time. If the first frame is at 5,000,000 µs and frames come at 5,000,000,
        // 5,008,333 and 5,004,000, they become start, start+8,333 and start+8,333; both the output
        // time and the frame's timestamp take that value.
        o.time = o.frame.timestamp = std::max(now, handsim::Player::CLOCK_START_US + (recorded.timestamp - first));
        now = o.time;
        out.push_back(std::move(o));
    }
    return out;
}

RunResult runStream(const Stream& stream, const RunSettings& settings) {
    RunResult result;
    Harness run(settings.controllerPos, result);
    int64_t last = handsim::Player::CLOCK_START_US;
    int64_t lastHand = -1;
    float rate = settings.fps;
    for (const handsim::Output& o : stream) {
        // The engine's clock is set to the output's time before the output is pushed, so the
        // engine's timing during that output follows stream time.
        run.nowUs = last = o.time;
        switch (o.kind) {
        case handsim::Output::Kind::Device:
            if (o.device.attached)
                run.driver().plugDevice(o.device.embedded, o.device.nominalFps);
            else
                run.driver().unplugDevice();
            break;
        case handsim::Output::Kind::Config:
            run.driver().setConfig(o.key, o.value);
            break;
        case handsim::Output::Kind::Frame:
            run.driver().pushFrame(o.frame);
            // Only frames are counted, but device and config outputs still trigger a collect.
            ++result.frames;
            if (!o.frame.hands.empty()) lastHand = o.time;
            // The tail uses the last positive frame rate seen, otherwise the settings' fps.
            if (o.frame.frameRate > 0.0f) rate = o.frame.frameRate;
            break;
        }
        run.collect(secondsOf(o.time), settings.trace);
    }
    run.finish();

    // What follows the hand: frames without one at the stream's rate, or silence, which only the
    // listener's watch can act on (here on the run's clock, as it would on the wall's).
    const int64_t period = static_cast<int64_t>(1e6 / std::max(1.0f, rate));
    for (int64_t t = last + period; t <= last + 1500000; t += period) {
        run.nowUs = t;
        if (settings.quietTail) {
            // With no frame at all, only the listener's watch, called on the run's clock, can let
            // go of what is held.
            run.handGoneWatch();
        } else {
            Leap::RawFrame empty;
            empty.timestamp = t;
            empty.frameRate = rate;
            run.driver().pushFrame(empty);
        }
        run.collect(secondsOf(t), settings.trace);
    }
    // Replays presses and releases up to one second after the last hand frame to find what was
    // still held then. Without any hand frame, heldAfterGone stays empty and lastHand stays -1.
    if (lastHand >= 0) {
        result.lastHand = secondsOf(lastHand);
        bool held[5] = {false, false, false, false, false};
        for (const Action& a : result.actions)
            if ((a.kind == Action::Press || a.kind == Action::Release) && a.t <= result.lastHand + 1.0)
                held[a.button] = a.kind == Action::Press;
        for (int b = 1; b <= 4; ++b)
            if (held[b]) result.heldAfterGone.push_back(b);
    }
    return result;
}

}  // namespace geval
