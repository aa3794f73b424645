// The GUI thread reads the hand record and pokes the listener while the callback thread writes.
#include <QCoreApplication>

#include <atomic>
#include <thread>

#include "test_listener_harness.h"

namespace {

using ListenerThreads = ListenerFixture;

// Frame k of the run below is stamped kBase + k × kStep microseconds (90 fps); at k = 300 that is
// 8333300, which fits the record's 32-bit timestamp, so the casts compare exactly.
constexpr int64_t kBase = 5000000;
constexpr int64_t kStep = 11111;

TEST_F(ListenerThreads, RecordCopiesAreNeverTorn) {
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread gui([&] {
        while (!done.load()) {
            const handTrackingData d = listener.engine().getHandData();
            if (d.handsCount != 1) continue;
            // Every frame's palm x names its frame: the copy must be of one frame only.
            const int k = static_cast<int>(d.palmPosition[0]);
            // Palm x, view x, palm y and timestamp are each derived from the one k; any mismatch
            // means the copy took fields from two frames.
            if (d.timestamp != static_cast<int32_t>(kBase + k * kStep) || d.palmPositionView[0] != k ||
                d.palmPosition[1] != 150.0 + k)
                torn.fetch_add(1);
            // Calls into the listener from this reading thread while the callback thread is
            // writing frames.
            listener.setIconStatusOk();
        }
    });
    std::thread options([&] {
        // The options dialog and the tray write settings while frames run.
        for (int k = 0; k < 400 && !done.load(); ++k) {
            // Alternating values make every decode change the working settings, so the options
            // thread keeps rewriting them while frames are decided.
            listener.engine().SetUserParam(k % 2 ? 0.4f : 0.6f, FistSensitivity);
            listener.engine().SetUserParam(static_cast<float>(k % 2), ControllerPos);
            listener.engine().DecodeParameters(0);
        }
    });

    for (int k = 1; k <= 300; ++k) {
        const float x = static_cast<float>(k);
        Leap::RawHand raw = Leap::HandBuilder::openHand(palmAt(x, 150.0f + x, 0.0f));
        // Palm width also varies per frame (60 to 109 mm), so the last check only needs it to be
        // at least 60.
        raw.palmWidth = 60.0f + static_cast<float>(k % 50);
        driver.pushHand(raw, kBase + k * kStep);
        // Every 50 frames the pushing thread restores working defaults, racing the options
        // thread's decodes.
        if (k % 50 == 0) listener.InitParameters();
    }
    // Waits until every pushed frame is delivered before the reader stops, so the record checked
    // below is frame 300's.
    driver.sync();
    done.store(true);
    gui.join();
    options.join();

    EXPECT_EQ(torn.load(), 0);
    const handTrackingData last = listener.engine().getHandData();
    EXPECT_EQ(last.palmPosition[0], 300.0);
    EXPECT_EQ(last.timestamp, static_cast<int32_t>(kBase + 300 * kStep));
    EXPECT_GE(last.palmWidth, 60.0f);
}

TEST_F(ListenerThreads, DisconnectFromTheGuiThreadWhileFramesRun) {
    std::thread gui([&] {
        for (int k = 0; k < 100; ++k) {
            // A hundred rounds of disconnect, viewer init and viewer close from another thread,
            // while the fixture thread pushes a hundred fist frames.
            listener.onDisconnect(controller);
            listener.initVRViewer(controller);
            listener.closeVRViewer(controller);
        }
    });
    for (int k = 1; k <= 100; ++k) push(Leap::HandBuilder::fist(palmAt()));
    gui.join();
    EXPECT_EQ(listener.engine().getHandData().fist, 1);
    EXPECT_EQ(controller.policyFlags(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    // The application object exists for the whole run, before any fixture builds its listener.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
