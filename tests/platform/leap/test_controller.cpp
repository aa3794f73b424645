// The controller's contract with its listeners, driven in-process through the test driver.

#include "platform/leap/Leap.h"
#include "platform/leap/LeapFrameBuilder.h"
#include "platform/leap/LeapHandBuilder.h"
#include "platform/leap/LeapTestDriver.h"
#include "TrackingSupport.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

using Leap::Controller;
using Leap::HandBuilder;
using Leap::TestDriver;
using Leap::Vector;
using tracking_test::RecordingListener;
using tracking_test::waitFor;

namespace {

constexpr int64_t kStep = 10000;  // 100 frames a second

// Owns an object made in onInit, like the engine's action manager with its timers.
class TimerListener : public RecordingListener {
public:
    // The timer is made and started with a 1 ms interval on the callback thread. ticks only
    // advance if that thread runs an event loop, and hadDispatcher records whether it has an event
    // dispatcher.
    void onInit(const Controller& c) override {
        RecordingListener::onInit(c);
        timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [this] { ticks++; });
        timer->start(1);
        initThread = QThread::currentThread();
        hadDispatcher = QAbstractEventDispatcher::instance() != nullptr;
        initDone = true;
    }
    // Deleting the timer here works only because onExit runs on the thread that created it in
    // onInit, which the first test checks.
    void onExit(const Controller& c) override {
        exitThread = QThread::currentThread();
        delete timer;
        timer = nullptr;
        RecordingListener::onExit(c);
    }
    QTimer* timer = nullptr;
    std::atomic<int> ticks{0};
    std::atomic<bool> initDone{false};
    QThread* initThread = nullptr;
    QThread* exitThread = nullptr;
    bool hadDispatcher = false;
};

}  // namespace

TEST(ControllerContract, InitCompletesOnTheCallbackThreadBeforeAddReturns) {
    TimerListener listener;
    Controller controller("");
    EXPECT_TRUE(controller.addListener(listener));
    EXPECT_TRUE(listener.initDone);
    EXPECT_NE(listener.initThread, QThread::currentThread());
    EXPECT_TRUE(listener.hadDispatcher);
    // addListener has already returned after onInit finished, so initDone is true. Adding the same
    // listener again is refused.
    EXPECT_FALSE(controller.addListener(listener));
    // The thread that ran onInit runs an event loop: a timer made there fires.
    EXPECT_TRUE(waitFor([&] { return listener.ticks >= 3; }));

    TestDriver driver(controller);
    driver.plugDevice();
    // One hand frame between plugging and unplugging, followed by sync, yields the exact sequence
    // checked below.
    driver.pushHand(HandBuilder::openHand(Vector(0, 200, 0)), kStep);
    driver.unplugDevice();
    driver.sync();
    EXPECT_TRUE(controller.removeListener(listener));
    // A second remove finds nothing to remove, and exit is heard only once.
    EXPECT_FALSE(controller.removeListener(listener));
    EXPECT_EQ(listener.exitThread, listener.initThread);
    // RecordingListener records a run of consecutive frames as a single "frame" entry. That is why
    // one pushed hand reads as one word here.
    EXPECT_EQ(listener.sequence(), "init connect frame disconnect exit");
    for (const auto& call : listener.callsCopy()) EXPECT_EQ(call.thread, listener.initThread) << call.name;
}

TEST(ControllerContract, ListenerAddedWhileConnectedHearsConnectAfterInit) {
    RecordingListener listener;
    Controller controller("");
    TestDriver driver(controller);
    driver.plugDevice(false, 90.0f);
    driver.sync();
    EXPECT_TRUE(controller.isConnected());
    // The device is already connected when the listener is added, so it hears connect right after
    // its own init.
    controller.addListener(listener);
    driver.pushHand(HandBuilder::openHand(Vector(0, 200, 0)), kStep);
    driver.sync();
    EXPECT_EQ(listener.sequence(), "init connect frame");
    // The destructor removes what is still added.
}

TEST(ControllerContract, NoCallbackOverlapsAndNoneFollowsRemove) {
    RecordingListener a, b;
    Controller controller("");
    TestDriver driver(controller);
    std::atomic<bool> removed{false};
    std::atomic<int> afterRemove{0};
    // The hook calls back into the controller from inside onFrame: history, devices, config,
    // policy flags and gestures. None of these may deadlock the callback thread. The 200 us sleep
    // widens the window in which the removal below races a running callback.
    a.frameHook = [&](const Controller& c, const Leap::Frame&) {
        if (removed) afterRemove++;
        // Calls back into the controller from inside a callback.
        (void)c.frame(5);
        (void)c.devices();
        (void)c.config().getBool("interaction_box_auto");
        c.setPolicyFlags(c.policyFlags() | Controller::POLICY_BACKGROUND_FRAMES);
        c.enableGesture(Leap::Gesture::TYPE_CIRCLE, true);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    controller.addListener(a);
    controller.addListener(b);
    driver.plugDevice();
    driver.sync();

    // Another thread feeds frames without pause while this one removes the listener.
    std::atomic<bool> stop{false};
    // Uses a second driver on the same controller from another thread, pushing a hand every 100 us
    // with timestamps 10000 us apart.
    std::thread feeder([&] {
        TestDriver feed(controller);
        int64_t t = kStep;
        while (!stop) {
            feed.pushHand(HandBuilder::openHand(Vector(0, 200, 0)), t);
            t += kStep;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    // Other threads read the shared state meanwhile.
    std::thread reader([&] {
        while (!stop) {
            (void)controller.isConnected();
            (void)controller.devices().count();
            (void)controller.policyFlags();
            (void)controller.frame(0).timestamp();
        }
    });
    ASSERT_TRUE(waitFor([&] { return a.frameCount > 20; }));
    EXPECT_TRUE(controller.removeListener(a));
    // Set only after removeListener returned, so any hook call that sees it counts as a callback
    // after removal.
    removed = true;
    const int framesAtRemove = a.frameCount;
    // b gaining 40 more frames shows that frames kept flowing after a left. Stopping earlier would
    // prove nothing about late callbacks to a.
    ASSERT_TRUE(waitFor([&] { return b.frameCount > framesAtRemove + 40; }));
    stop = true;
    feeder.join();
    reader.join();
    driver.sync();

    EXPECT_EQ(afterRemove, 0);
    // a's count is frozen at the moment of removal, and its last recorded call must be exit.
    EXPECT_EQ(a.frameCount, framesAtRemove);
    EXPECT_EQ(a.overlaps, 0);
    EXPECT_EQ(b.overlaps, 0);
    const auto calls = a.callsCopy();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().name, "exit");
}

TEST(ControllerContract, RemoveWaitsForTheCallbackInFlight) {
    RecordingListener listener;
    Controller controller("");
    TestDriver driver(controller);
    std::atomic<bool> inFrame{false};
    std::atomic<bool> frameFinished{false};
    std::atomic<bool> release{false};
    listener.frameHook = [&](const Controller&, const Leap::Frame&) {
        inFrame = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        frameFinished = true;
    };
    controller.addListener(listener);
    driver.plugDevice();
    driver.pushHand(HandBuilder::openHand(Vector(0, 200, 0)), kStep);
    ASSERT_TRUE(waitFor([&] { return inFrame.load(); }));
    std::atomic<bool> removeReturned{false};
    std::thread remover([&] {
        controller.removeListener(listener);
        removeReturned = true;
    });
    // 50 ms gives removeListener time to return if it did not wait. It must still be blocked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removeReturned);
    release = true;
    remover.join();
    // frameFinished being true once remove has returned shows that remove waited for the callback
    // to end. There is no disconnect because the device was never unplugged.
    EXPECT_TRUE(frameFinished);
    EXPECT_EQ(listener.sequence(), "init connect frame exit");
}

TEST(ControllerContract, FramesFlowOnlyWithTheBackgroundPolicy) {
    // Overriding onConnect skips RecordingListener's setting of POLICY_BACKGROUND_FRAMES, so the
    // controller starts without it.
    struct Quiet : RecordingListener {
        void onConnect(const Controller&) override {}
    } listener;
    Controller controller("");
    TestDriver driver(controller);
    controller.addListener(listener);
    driver.plugDevice();
    driver.pushHand(HandBuilder::openHand(Vector(0, 200, 0)), kStep);
    driver.sync();
    // Without the flag, the frame is neither delivered nor kept: frame(0) is invalid.
    EXPECT_EQ(listener.frameCount, 0);
    EXPECT_FALSE(controller.frame(0).isValid());
    // After the flags are set, they read back unchanged, and the next pushed frame is delivered.
    controller.setPolicyFlags(7);
    EXPECT_EQ(controller.policyFlags(), 7);
    driver.pushHand(HandBuilder::openHand(Vector(0, 200, 0)), 2 * kStep);
    driver.sync();
    EXPECT_EQ(listener.frameCount, 1);
}

TEST(ControllerContract, HistoryKeepsSixtyFramesAndFrameZeroIsTheOneDelivered) {
    RecordingListener listener;
    Controller controller("");
    TestDriver driver(controller);
    std::atomic<int> mismatches{0};
    listener.frameHook = [&](const Controller& c, const Leap::Frame& f) {
        // In every callback, frame(0) must be the frame just delivered and frame(1) strictly
        // older.
        if (c.frame(0).timestamp() != f.timestamp() || c.frame(1).timestamp() >= f.timestamp()) mismatches++;
    };
    controller.addListener(listener);
    driver.plugDevice();
    for (int i = 1; i <= 100; ++i) driver.pushHand(HandBuilder::openHand(Vector(0, 200, 0)), i * kStep);
    driver.sync();
    EXPECT_EQ(mismatches, 0);
    // After 100 frames, frame(n) has timestamp (100 - n) * 10000. For example, frame(0) is 1000000
    // and frame(59) is 410000. frame(60) and frame(-1) are out of range and read as invalid with
    // no hands.
    for (int n = 0; n < 60; ++n) {
        const Leap::Frame f = controller.frame(n);
        ASSERT_TRUE(f.isValid()) << n;
        EXPECT_EQ(f.timestamp(), (100 - n) * kStep);
    }
    EXPECT_FALSE(controller.frame(60).isValid());
    EXPECT_FALSE(controller.frame(-1).isValid());
    EXPECT_TRUE(controller.frame(60).hands().isEmpty());
    // A frame handed out stays readable after it left the history.
    const Leap::Frame old = listener.framesCopy().front();
    EXPECT_TRUE(old.isValid());
    EXPECT_EQ(old.hands().count(), 1);
    // Disconnecting forgets the history.
    driver.unplugDevice();
    driver.sync();
    EXPECT_FALSE(controller.frame(0).isValid());
}

TEST(ControllerContract, DeviceListAtDisconnectTellsEmbeddedFromExternal) {
    RecordingListener listener;
    Controller controller("");
    TestDriver driver(controller);
    controller.addListener(listener);
    EXPECT_FALSE(controller.isConnected());
    EXPECT_TRUE(controller.devices().isEmpty());

    // The first argument of plugDevice sets whether the device reads as embedded.
    driver.plugDevice(true);
    driver.sync();
    EXPECT_TRUE(controller.isConnected());
    ASSERT_EQ(controller.devices().count(), 1);
    EXPECT_TRUE(controller.devices()[0].isEmbedded());
    driver.unplugDevice();
    // A built-in device that is switched off stays listed.
    driver.pushMessage(R"({"v":1,"type":"device","t":5,"attached":false,"embedded":true,"fps":120})");
    driver.sync();
    EXPECT_FALSE(controller.isConnected());

    // An external device is plugged and unplugged. This is the second connect and disconnect, and
    // the list read inside onDisconnect holds no embedded device, so the flag is false and the
    // list ends empty.
    driver.plugDevice(false);
    driver.sync();
    EXPECT_EQ(listener.connects, 2);
    driver.unplugDevice();
    driver.sync();
    EXPECT_EQ(listener.disconnects, 2);
    EXPECT_FALSE(listener.embeddedAtDisconnect);
    EXPECT_TRUE(controller.devices().isEmpty());

    // The service going away disconnects a connected device, once.
    driver.plugDevice(true);
    // Stopping the service twice must report service-down once and disconnect the plugged device
    // once, making three disconnects in all.
    driver.stopService();
    driver.stopService();
    driver.sync();
    EXPECT_EQ(listener.disconnects, 3);
    EXPECT_EQ(listener.serviceDowns, 1);
    EXPECT_FALSE(controller.isServiceConnected());
}

TEST(ControllerContract, EmbeddedFlagIsReadInsideOnDisconnect) {
    RecordingListener listener;
    Controller controller("");
    TestDriver driver(controller);
    controller.addListener(listener);
    driver.plugDevice(true);
    // The message detaches the embedded device, and the listener reads the device list inside
    // onDisconnect, where it must still show the device as embedded.
    driver.pushMessage(R"({"v":1,"type":"device","t":5,"attached":false,"embedded":true,"fps":120})");
    driver.sync();
    EXPECT_EQ(listener.disconnects, 1);
    EXPECT_TRUE(listener.embeddedAtDisconnect);
}

TEST(FrameData, RateStartsAtTheNominalRateAndFollowsTimestamps) {
    RecordingListener listener;
    Controller controller("");
    TestDriver driver(controller);
    controller.addListener(listener);
    driver.plugDevice(false, 90.0f);
    driver.pushHand(HandBuilder::openHand(Vector(0, 200, 0)), 5000000);
    driver.sync();
    // With only one timestamp seen, the rate is the 90 given at plugging.
    EXPECT_FLOAT_EQ(controller.frame(0).currentFramesPerSecond(), 90.0f);
    // 50 frames a second; a repeated timestamp and a long gap change nothing.
    int64_t t = 5000000;
    // 60 frames 20000 us apart give 1e6 / 20000 = 50 frames a second.
    for (int i = 0; i < 60; ++i) driver.pushHand(HandBuilder::openHand(Vector(0, 200, 0)), t += 20000);
    driver.sync();
    EXPECT_NEAR(controller.frame(0).currentFramesPerSecond(), 50.0f, 0.5f);
    // A step of 0 us and a gap of 3 s would give an infinite rate and about 0.33 frames a second.
    // Both must leave the rate near 50.
    driver.pushHand(HandBuilder::openHand(Vector(0, 200, 0)), t);
    driver.pushHand(HandBuilder::openHand(Vector(0, 200, 0)), t += 3000000);
    driver.sync();
    EXPECT_NEAR(controller.frame(0).currentFramesPerSecond(), 50.0f, 0.5f);
    // Every frame lies between 49 and 90, so the rate moves from 90 toward 50 without overshooting
    // either.
    for (const Leap::Frame& f : listener.framesCopy()) {
        EXPECT_GE(f.currentFramesPerSecond(), 49.0f);
        EXPECT_LE(f.currentFramesPerSecond(), 90.0f);
    }
    // A new connection starts again from the device's rate.
    driver.unplugDevice();
    driver.plugDevice(false, 120.0f);
    driver.pushHand(HandBuilder::openHand(Vector(0, 200, 0)), t + 20000);
    driver.sync();
    // The first frame after reconnecting reports the new nominal 120, not the 50 measured before.
    EXPECT_FLOAT_EQ(controller.frame(0).currentFramesPerSecond(), 120.0f);
}

TEST(FrameData, StabilisedPalmHoldsStillOnJitterAndFollowsAMove) {
    RecordingListener listener;
    Controller controller("");
    TestDriver driver(controller);
    controller.addListener(listener);
    driver.plugDevice();
    int64_t t = 0;
    // A resting hand with 1.5 mm of jitter.
    float rawSpread = 0.0f, stableSpread = 0.0f;
    float lastRaw = 0.0f, lastStable = 0.0f;
    for (int i = 0; i < 120; ++i) {
        // The palm alternates between -1.5 and 1.5 mm, so the raw x jumps exactly 3 mm every
        // frame. Spreads are measured only after frame 60, once the stabiliser has settled.
        const float x = (i % 2 ? 1.5f : -1.5f);
        driver.pushHand(HandBuilder::openHand(Vector(x, 200, 0)), t += kStep);
        driver.sync();
        const Leap::Hand h = controller.frame(0).hands()[0];
        if (i > 60) {
            rawSpread = std::max(rawSpread, std::fabs(h.palmPosition().x - lastRaw));
            stableSpread = std::max(stableSpread, std::fabs(h.stabilizedPalmPosition().x - lastStable));
        }
        lastRaw = h.palmPosition().x;
        lastStable = h.stabilizedPalmPosition().x;
    }
    EXPECT_FLOAT_EQ(rawSpread, 3.0f);
    EXPECT_LT(stableSpread, 0.3f);

    // A quick move of 100 mm: the stabilised palm lags, then arrives.
    for (int i = 1; i <= 10; ++i) driver.pushHand(HandBuilder::openHand(Vector(10.0f * i, 200, 0)), t += kStep);
    driver.sync();
    const float during = controller.frame(0).hands()[0].stabilizedPalmPosition().x;
    // Right after the move, the stabilised x has covered more than 40 mm but not all 100.
    EXPECT_GT(during, 40.0f);
    EXPECT_LT(during, 100.0f);
    // One more second at rest brings it within 1 mm of 100. y stays exactly 200 because the hand
    // never moved vertically.
    for (int i = 0; i < 100; ++i) driver.pushHand(HandBuilder::openHand(Vector(100, 200, 0)), t += kStep);
    driver.sync();
    EXPECT_NEAR(controller.frame(0).hands()[0].stabilizedPalmPosition().x, 100.0f, 1.0f);
    EXPECT_FLOAT_EQ(controller.frame(0).hands()[0].stabilizedPalmPosition().y, 200.0f);
}

TEST(FrameData, TranslationProbabilityTellsMovingFromResting) {
    RecordingListener listener;
    Controller controller("");
    TestDriver driver(controller);
    controller.addListener(listener);
    driver.plugDevice();
    int64_t t = 0;
    for (int i = 0; i < 10; ++i) driver.pushHand(HandBuilder::openHand(Vector(0, 200, 0)), t += kStep);
    driver.sync();
    Leap::Hand h = controller.frame(0).hands()[0];
    // frame(5) is five steps (50 ms) back, and a hand at rest must read under 0.05 against it.
    EXPECT_LT(h.translationProbability(controller.frame(5)), 0.05f);
    // 300 mm/s.
    for (int i = 1; i <= 10; ++i) driver.pushHand(HandBuilder::openHand(Vector(3.0f * i, 200, 0)), t += kStep);
    driver.sync();
    h = controller.frame(0).hands()[0];
    const float p = h.translationProbability(controller.frame(5));
    EXPECT_GT(p, 0.95f);
    EXPECT_LE(p, 1.0f);
    // A hand that was not there then, or a frame no longer kept, gives no evidence of movement.
    EXPECT_FLOAT_EQ(h.translationProbability(Leap::Frame()), 0.0f);
    // The hand now has id 7, and frame(3) holds no hand with that id, so there is nothing to
    // compare against and the result is 0.
    driver.pushHand(HandBuilder::openHand(Vector(0, 200, 0), true, 7), t += kStep);
    driver.sync();
    EXPECT_FLOAT_EQ(controller.frame(0).hands()[0].translationProbability(controller.frame(3)), 0.0f);
}

// Slow deliberate movement opens the gate (0.5) after a moment; a hand held still or turning in
// place never does.
TEST(FrameData, TranslationProbabilityFollowsSteadySlowMovementOnly) {
    struct Row {
        const char* what;
        Vector velocity;  // mm/s
        float turn;       // radians per second about the palm
        bool moving;
    };
    const Row rows[] = {
        {"still", Vector(), 0.0f, false},
        {"turning in place", Vector(), 1.5f, false},
        {"5 mm/s sideways", Vector(5, 0, 0), 0.0f, true},
        {"5 mm/s toward the user", Vector(0, 0, 5), 0.0f, true},
        {"5 mm/s up while turning", Vector(0, 5, 0), 1.5f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RecordingListener listener;
        Controller controller("");
        TestDriver driver(controller);
        controller.addListener(listener);
        driver.plugDevice();
        int64_t t = 0;
        float lowest = 1.0f, highest = 0.0f;
        // s is the elapsed time in seconds, i * 10000 / 1e6. At i = 100, s = 1.0, and a 5 mm/s row
        // has moved the palm 5 mm.
        for (int i = 0; i < 200; ++i) {  // two seconds
            const float s = static_cast<float>(i) * kStep / 1e6f;
            Leap::HandPose pose;
            pose.palm = Vector(0, 200, 0) + row.velocity * s;
            // The direction starts at (0, 0, -1) and turns in the x-z plane at the row's rate. At
            // 1.5 rad/s it sweeps 3 radians over the run while the palm can stay put.
            pose.direction = Vector(std::sin(row.turn * s), 0, -std::cos(row.turn * s));
            driver.pushHand(HandBuilder::build(pose), t += kStep);
            driver.sync();
            if (i < 50) continue;  // the first half second: the movement is still being judged
            const float p = controller.frame(0).hands()[0].translationProbability(controller.frame(5));
            lowest = std::min(lowest, p);
            highest = std::max(highest, p);
        }
        // Moving rows must stay above 0.5 for the whole last 1.5 s, and resting or turning rows
        // must stay below 0.05 throughout.
        if (row.moving)
            EXPECT_GT(lowest, 0.5f);
        else
            EXPECT_LT(highest, 0.05f);
    }
}

TEST(FrameData, InteractionBoxIsFixedUnlessConfiguredAutomatic) {
    RecordingListener listener;
    Controller controller("");
    TestDriver driver(controller);
    controller.addListener(listener);
    driver.plugDevice();
    EXPECT_FALSE(controller.config().getBool("interaction_box_auto"));
    int64_t t = 0;
    for (int i = 0; i < 50; ++i) driver.pushHand(HandBuilder::openHand(Vector(0, 320, 0)), t += kStep);
    driver.sync();
    // With the setting off, a hand held at y 320 leaves the box equal to a default-constructed
    // one.
    const Leap::InteractionBox fixed = controller.frame(0).interactionBox();
    const Leap::InteractionBox deflt;
    EXPECT_EQ(fixed.center(), deflt.center());
    EXPECT_FLOAT_EQ(fixed.width(), deflt.width());
    EXPECT_FLOAT_EQ(fixed.height(), deflt.height());
    EXPECT_FLOAT_EQ(fixed.depth(), deflt.depth());
    EXPECT_GT(deflt.width(), 0.0f);

    // Over 600 frames (6 s) at y 320, the box centre must rise above 300 without passing the hand,
    // and its height must stay the default.
    driver.setConfig("interaction_box_auto", true);
    for (int i = 0; i < 600; ++i) driver.pushHand(HandBuilder::openHand(Vector(0, 320, 0)), t += kStep);
    driver.sync();
    EXPECT_TRUE(controller.config().getBool("interaction_box_auto"));
    const Leap::InteractionBox follows = controller.frame(0).interactionBox();
    EXPECT_GT(follows.center().y, 300.0f);
    EXPECT_LE(follows.center().y, 320.0f);
    EXPECT_FLOAT_EQ(follows.height(), deflt.height());
    // Later frames do not change a box already handed out.
    EXPECT_EQ(fixed.center(), deflt.center());

    // Turning the setting off through controller.config() rather than the driver takes effect on
    // the very next frame.
    controller.config().setBool("interaction_box_auto", false);
    driver.pushHand(HandBuilder::openHand(Vector(0, 320, 0)), t += kStep);
    driver.sync();
    EXPECT_EQ(controller.frame(0).interactionBox().center(), deflt.center());
}

// A frame's record goes round once every handle to it is gone: built again it reads as a new one,
// whatever the frames before it held, and a frame kept past its builder stays whole.
TEST(FrameData, RecordsUsedAgainReadAsNew) {
    using Leap::detail::FrameRef;
    // Declared outside the block so that it outlives the builder.
    FrameRef kept;
    {
        Leap::detail::FrameBuilder builder;
        builder.reset(120.0f);
        // Two hands, the box following them and a forefinger circling: every list of a record filled.
        Leap::RawFrame two;
        const void* record = nullptr;
        size_t gestures = 0;
        // 300 frames 8333 us apart, with the first hand's palm going round a 30 mm circle once
        // every 120 frames. gestures confirms that the circle was recognised.
        for (int k = 0; k < 300; ++k) {
            const double a = 2.0 * Leap::PI * k / 120.0;
            const Vector palm(static_cast<float>(30.0 * std::cos(a)), 250.0f, static_cast<float>(30.0 * std::sin(a)));
            two.hands = {HandBuilder::pointing(palm, true, 1), HandBuilder::openHand(Vector(-100, 200, 0), false, 2)};
            two.timestamp = 1000000 + k * 8333;
            const FrameRef f = builder.build(two, true, true);
            gestures += f->gestures.size();
            // f is released at the end of each pass, so the builder is free to reuse its record.
            // record keeps the address of the last one.
            record = f.get();
        }
        ASSERT_GT(gestures, 0u);
        const Leap::RawFrame one{two.timestamp + 8333, {HandBuilder::openHand(Vector(30, 180, 10), true, 7)}, 0.0f};
        kept = builder.build(one, false, false);
        // The next build returns that same record with id 301, one hand, no gestures and a default
        // box. Nothing from the two-hand frames survives.
        EXPECT_EQ(kept.get(), record);
        EXPECT_EQ(kept->id, 301);
        ASSERT_EQ(kept->hands.size(), 1u);
        EXPECT_EQ(kept->hands[0].raw.id, 7);
        EXPECT_TRUE(kept->gestures.empty());
        const Leap::InteractionBox fresh;
        EXPECT_EQ(kept->box.center(), fresh.center());
        EXPECT_FLOAT_EQ(kept->box.height(), fresh.height());
    }
    // The builder is destroyed, and the kept frame still reads its hand.
    EXPECT_EQ(kept->hands[0].raw.palmPosition, Vector(30, 180, 10));
}

TEST(FrameData, HandsFingersAndBonesReadBackAsSent) {
    RecordingListener listener;
    Controller controller("");
    TestDriver driver(controller);
    controller.addListener(listener);
    driver.plugDevice();
    Leap::RawFrame raw;
    raw.timestamp = 123456789;
    // The left hand, id 3, pinches finger 2 against the thumb, and the right hand, id 4, is a
    // fist.
    raw.hands.push_back(HandBuilder::pinch(2, Vector(10, 180, 5), false, 1.0f, 3));
    raw.hands.push_back(HandBuilder::fist(Vector(-150, 200, 0), true, 4));
    driver.pushFrame(raw);
    driver.sync();
    const Leap::Frame f = controller.frame(0);
    EXPECT_EQ(f.timestamp(), 123456789);
    ASSERT_EQ(f.hands().count(), 2);
    const Leap::Hand left = f.hands()[0];
    EXPECT_FALSE(left.isRight());
    EXPECT_EQ(left.id(), 3);
    EXPECT_EQ(left.palmPosition(), Vector(10, 180, 5));
    EXPECT_FLOAT_EQ(left.palmWidth(), raw.hands[0].palmWidth);
    ASSERT_EQ(left.fingers().count(), 5);
    int type = 0;
    for (const Leap::Finger finger : left.fingers()) {
        EXPECT_EQ(finger.type(), type);
        const Leap::Bone distal = finger.bone(Leap::Bone::TYPE_DISTAL);
        // joints[4] is the distal bone's far end and joints[3] its near end, so the centre is
        // their midpoint. Bone index 4 is past the last bone and reads invalid.
        EXPECT_EQ(distal.nextJoint(), raw.hands[0].fingers[type].joints[4]);
        EXPECT_EQ(distal.center(), (raw.hands[0].fingers[type].joints[3] + distal.nextJoint()) * 0.5f);
        EXPECT_NEAR(distal.direction().magnitude(), 1.0f, 1e-5f);
        EXPECT_FALSE(finger.bone(4).isValid());
        ++type;
    }
    EXPECT_EQ(type, 5);
    // The thumb tip (finger 0) and finger 2's tip must be within 4 mm for a pinch.
    const float pinchGap = left.fingers()[0].bone(3).nextJoint().distanceTo(left.fingers()[2].bone(3).nextJoint());
    EXPECT_LT(pinchGap, 4.0f);
    EXPECT_TRUE(f.hands()[1].isRight());
    // Index 2 past the two hands and index 5 past the five fingers read invalid rather than
    // failing.
    EXPECT_FALSE(f.hands()[2].isValid());
    EXPECT_FALSE(left.fingers()[5].isValid());
    EXPECT_TRUE(f.gestures().isEmpty());
}

TEST(ControllerContract, ListenersMayRemoveAndAddFromInsideACallback) {
    RecordingListener first, second;
    {
        Controller controller("");
        TestDriver driver(controller);
        int seen = 0;
        first.frameHook = [&](const Controller& c, const Leap::Frame&) {
            if (++seen == 2) {
                // The callback receives a const Controller, so removing and adding from inside it
                // needs the cast.
                auto& mutableController = const_cast<Controller&>(c);
                EXPECT_TRUE(mutableController.removeListener(first));
                EXPECT_TRUE(mutableController.addListener(second));
            }
        };
        controller.addListener(first);
        driver.plugDevice();
        for (int i = 1; i <= 5; ++i) driver.pushHand(HandBuilder::openHand(Vector(0, 200, 0)), i * kStep);
        driver.sync();
        // first saw two frames and then exit. second, added while connected, heard init and
        // connect and then the remaining three frames.
        EXPECT_EQ(first.frameCount, 2);
        EXPECT_EQ(first.sequence(), "init connect frame exit");
        EXPECT_EQ(second.frameCount, 3);
        // Destroying the controller removes the listener still added.
    }
    // second's exit comes from the controller's destructor at the end of the block above.
    EXPECT_EQ(second.sequence(), "init connect frame exit");
}

TEST(ControllerContract, ServicePathIsFixedPerUser) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    // With XDG_RUNTIME_DIR set, the socket lies directly under it. Without it, the path falls back
    // to a per-uid directory in /tmp.
    EXPECT_EQ(Controller::servicePath(), "/run/user/4242/velmo-tracking.sock");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(Controller::servicePath(), "/tmp/velmo-" + std::to_string(getuid()) + "/velmo-tracking.sock");
    // The variable is restored only if it existed before, so an unset environment stays unset.
    if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}
