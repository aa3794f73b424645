// The recogniser on a tracking thread while the GUI thread reads its state and edits the settings
// and keyboard actions, as the tray window, the options dialog and the tutorial do. Run under
// ThreadSanitizer in CI.

#include <QCoreApplication>

#include <atomic>
#include <thread>

#include "test_recogniser_harness.h"

namespace {

// The recogniser is set up by hand, with both user parameters set before a single
// DecodeParameters(0).
TEST(RecogniserThreads, PinchesWhileTheGuiReadsAndEdits) {
    VelmoGestures g;
    g.InitParameters();
    g.SetUserParam(1, NetworkMode);
    g.SetUserParam(0, AutoHandMotionScaleFactor);
    g.DecodeParameters(0);
    rig::RecordingSink sink(1000, 800);
    VelmoBox box;
    g.setEngineObjects(&sink, &box);
    g.ResetRecogniser();

    // Each cycle is 43 frames of thumb distance: ten at 80, 75 down to 25, ten at 20, then 25 back
    // up to 80, and each cycle must give one press and one release.
    constexpr int kCycles = 40;
    std::atomic<bool> done{false};
    int presses = 0;
    int releases = 0;
    std::thread tracking([&] {
        std::int64_t clock = 0;
        // The tracking thread installs its own clock, which advances 10 ms per frame.
        g.setMonotonicClock([&clock] { return clock; });
        auto h = rig::openHand();
        int was = 0;
        for (int c = 0; c < kCycles; ++c) {
            std::vector<float> d(10, 80.0f);
            for (float v = 75.0f; v > 20.0f; v -= 5.0f) d.push_back(v);
            for (int i = 0; i < 10; ++i) d.push_back(20.0f);
            for (float v = 25.0f; v <= 80.0f; v += 5.0f) d.push_back(v);
            for (float v : d) {
                h.thumbTipDistance[0] = v;
                // The palm steps between -3 and 3 mm from cycle to cycle, so the pointer keeps
                // moving while the GUI thread reads it.
                h.stabilizedPalmPosition[0] = h.palmPosition[0] = (c % 7) - 3.0;
                g.DetectGestures(h);
                clock += 10000;
                const int now = g.isLeftPressed();
                // Presses and releases are counted from changes in isLeftPressed between frames,
                // not from its level.
                presses += now == 1 && was == 0;
                releases += now == 0 && was == 1;
                was = now;
            }
        }
        done.store(true);
    });

    int badReads = 0;
    int seenHeld = 0;
    while (!done.load()) {
        const int fired = g.whichGestureIsFired();
        badReads += fired < -1 || fired > 3;
        seenHeld += g.isLeftPressed();
        float ox, oy, px, py;
        g.getPointerState(&ox, &oy, &px, &py);
        badReads += ox < 0.0f || ox > 1000.0f || oy < 0.0f || oy > 800.0f;
        // Every value read must stay in range while the other thread writes: a fired index from -1
        // to 3, a pointer on the 1000 by 800 screen and an optimal rate of 90.
        badReads += g.optimalFrameRate() != 90.0f;
        g.SetUserParam(static_cast<float>(seenHeld % 2), NotifyClicks);
        g.DecodeParameters(0);
        // An append and a removal each round change the keyboard actions while the tracking thread
        // runs.
        g.GetKeyboardActions()->append("ONE MORE", "F5", false);
        g.GetKeyboardActions()->removeAt(3);
        (void)g.isFist();
        (void)g.isWheelMoving();
        (void)g.isTwoHandsPaused();
        (void)g.isGestureFired(0);
    }
    tracking.join();
    EXPECT_EQ(badReads, 0);
    EXPECT_EQ(presses, kCycles);
    EXPECT_EQ(releases, kCycles);
    // The sink is detached after the join, before its commands are read.
    g.setEngineObjects(nullptr, nullptr);
    // Each press and release reached the sink, in order.
    std::vector<std::string> buttons;
    for (const auto& c : sink.take())
        if (c.rfind("LEFT_BUTTON", 0) == 0) buttons.push_back(c);
    // Two button lines per cycle, with each press directly followed by its release.
    ASSERT_EQ(buttons.size(), 2u * kCycles);
    for (int c = 0; c < kCycles; ++c) {
        EXPECT_EQ(buttons[2 * c].compare(0, 13, "LEFT_BUTTON 1"), 0) << c;
        EXPECT_EQ(buttons[2 * c + 1].compare(0, 13, "LEFT_BUTTON 0"), 0) << c;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
