// Forefinger circles from the simulator's scripted hand, through the controller's recogniser.

#include "platform/leap/Leap.h"
#include "platform/leap/LeapCircleRecognizer.h"
#include "platform/leap/LeapHandBuilder.h"
#include "platform/leap/LeapTestDriver.h"
#include "Player.h"
#include "TrackingSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using tracking_test::RecordingListener;

namespace {

// One run's tally. frames counts every delivered frame. circles and circleFrames grow together,
// one entry per gesture update, so circleFrames[i] is the frame that carried circles[i].
struct Seen {
    int frames = 0;
    std::vector<Leap::CircleGesture> circles;
    std::vector<Leap::Frame> circleFrames;
};

// Plays a script through the simulator's player into a controller and collects the circles.
Seen play(const std::string& text, bool enable = true, float fps = 120.0f) {
    handsim::Script script;
    std::string error;
    EXPECT_TRUE(handsim::parseScript(text, script, error)) << error;
    RecordingListener listener;
    listener.enableCircles = enable;
    // With a TestDriver attached, the only frames this controller receives are the ones pushed
    // below.
    Leap::Controller controller("");
    Leap::TestDriver driver(controller);
    controller.addListener(listener);
    driver.plugDevice(false, fps);
    handsim::Player player(script, fps);
    std::vector<handsim::Output> out;
    // Ticks the player at k/fps seconds until the script ends. The 100000 cap keeps a script that
    // never finishes from looping forever; at 120 fps that is about 833 seconds of script.
    for (int k = 0; !player.finished() && k < 100000; ++k) {
        out.clear();
        player.tick(k / static_cast<double>(fps), out);
        for (const handsim::Output& o : out)
            if (o.kind == handsim::Output::Kind::Frame) driver.pushFrame(o.frame);
    }
    // Waits until the driver's pushes have been handled, so the frame copy taken next holds every
    // pushed frame.
    driver.sync();
    Seen seen;
    for (const Leap::Frame& f : listener.framesCopy()) {
        ++seen.frames;
        for (const Leap::Gesture g : f.gestures()) {
            EXPECT_EQ(g.type(), Leap::Gesture::TYPE_CIRCLE);
            seen.circles.emplace_back(g);
            seen.circleFrames.push_back(f);
        }
    }
    controller.removeListener(listener);
    return seen;
}

// The rule the engine applies: clockwise when the pointing direction is within 45 degrees of the normal.
bool clockwise(const Leap::CircleGesture& c) { return c.pointable().direction().angleTo(c.normal()) <= Leap::PI / 4; }

// Checks that the circles form one gesture. There must be at least 20 updates with the same id,
// running from START to STOP, with progress and duration never falling. Each radius must be within
// 25% (18.75 to 31.25 for 25), each normal must be unit length, and the final progress must be
// within 0.15 turns of the scripted count.
void expectOneCircle(const Seen& seen, bool cw, float turns, float radius) {
    ASSERT_GE(seen.circles.size(), 20u);
    const int id = seen.circles.front().id();
    EXPECT_EQ(seen.circles.front().state(), Leap::Gesture::STATE_START);
    EXPECT_EQ(seen.circles.back().state(), Leap::Gesture::STATE_STOP);
    // Progress counts from where the circle began, so it starts at the half turn it took to see it.
    EXPECT_GE(seen.circles.front().progress(), 0.5f);
    EXPECT_LT(seen.circles.front().progress(), 0.8f);
    float last = 0.0f;
    int64_t lastDuration = -1;
    for (size_t i = 0; i < seen.circles.size(); ++i) {
        const Leap::CircleGesture& c = seen.circles[i];
        EXPECT_EQ(c.id(), id);
        EXPECT_EQ(clockwise(c), cw) << "progress " << c.progress();
        EXPECT_GE(c.progress(), last);
        EXPECT_GT(c.duration(), lastDuration);
        last = c.progress();
        lastDuration = c.duration();
        EXPECT_NEAR(c.radius(), radius, radius * 0.25f);
        EXPECT_NEAR(c.normal().magnitude(), 1.0f, 1e-4f);
        // The pointable is the forefinger of the circling hand.
        const Leap::Hand hand = seen.circleFrames[i].hands()[0];
        // bone(3).nextJoint() of finger 1 is the forefinger's tip, and this ties the gesture to
        // the first hand of its frame.
        EXPECT_EQ(c.pointable().tipPosition(), hand.fingers()[1].bone(3).nextJoint());
        EXPECT_TRUE(c.pointable().isValid());
    }
    EXPECT_NEAR(last, turns, 0.15f);
}

// Both openings curl every finger except the forefinger (the left hand curls the thumb too) and
// then hold for 0.3 s. This puts a pointing hand in place before the circle begins.
const char* kPointing = "hand right\ncurl middle ring pinky over 0.3s\nwait 0.3s\n";
const char* kPointingLeft = "hand left at 20 220 -10\ncurl middle ring pinky thumb over 0.3s\nwait 0.3s\n";

}  // namespace

TEST(CircleRecognition, ClockwiseCircleOfARightHand) {
    const Seen seen = play(std::string(kPointing) + "circle cw radius 25 turns 2 over 2s\nwait 0.5s\n");
    expectOneCircle(seen, true, 2.0f, 25.0f);
}

TEST(CircleRecognition, CounterClockwiseCircleOfARightHand) {
    const Seen seen = play(std::string(kPointing) + "circle ccw radius 20 turns 3 over 2.4s\nwait 0.5s\n");
    expectOneCircle(seen, false, 3.0f, 20.0f);
}

TEST(CircleRecognition, LeftHandBothWaysAndABigCircleWithThePalm) {
    expectOneCircle(play(std::string(kPointingLeft) + "circle cw radius 15 turns 1.5 over 1.5s\nwait 0.5s\n"), true,
                    1.5f, 15.0f);
    expectOneCircle(play(std::string(kPointingLeft) + "circle ccw radius 15 turns 1.5 over 1.5s\nwait 0.5s\n"), false,
                    1.5f, 15.0f);
    expectOneCircle(play(std::string(kPointing) + "circle cw radius 60 turns 1.25 over 1.5s\nwait 0.5s\n"), true, 1.25f,
                    60.0f);
}

TEST(CircleRecognition, TwoCirclesInARowAreTwoGestures) {
    const Seen seen = play(std::string(kPointing) +
                           "circle cw radius 25 turns 1 over 1s\nwait 0.5s\n"
                           "circle ccw radius 25 turns 1 over 1s\nwait 0.5s\n");
    ASSERT_FALSE(seen.circles.empty());
    // Updates with the first id must all be clockwise, and any other id counterclockwise. second
    // stays -1 when the reverse circle never arrived as a gesture of its own.
    const int first = seen.circles.front().id();
    int second = -1;
    for (const auto& c : seen.circles) {
        if (c.id() != first) {
            second = c.id();
            EXPECT_FALSE(clockwise(c));
        } else {
            EXPECT_TRUE(clockwise(c));
        }
    }
    EXPECT_NE(second, -1);
}

TEST(CircleRecognition, NoCircleUnlessEnabled) {
    const Seen seen = play(std::string(kPointing) + "circle cw radius 25 turns 2 over 2s\n", false);
    // 0.3 s + 0.3 s + 2 s at 120 fps gives about 312 frames. More than 200 shows that the hand was
    // tracked throughout, so an empty list means the recogniser stayed off.
    EXPECT_GT(seen.frames, 200);
    EXPECT_TRUE(seen.circles.empty());
}

TEST(CircleRecognition, OtherHandMovementsAreNoCircles) {
    const Seen seen = play(
        "hand right at -80 190 0\nwait 0.3s\nmove to 80 210 -10 over 1.5s\nmove by 0 40 0 over 0.5s\n"
        "pinch index over 0.15s\nwait 0.3s\nspread over 0.2s\npinch middle\nspread\npinch ring\n"
        "spread\npinch pinky over 0.5s\nspread over 0.5s\ncurl all over 0.3s\nextend all over 0.3s\n"
        "fist over 0.3s\nwait 0.3s\nopen over 0.3s\ncurl index over 1s\nextend index over 1s\n"
        "second hand\nwait 0.3s\nremove\nwait 0.3s\n");
    EXPECT_GT(seen.frames, 1000);
    // Every circle fails the test, and its duration, progress and radius are printed to show what
    // was mistaken for one.
    for (const auto& c : seen.circles)
        ADD_FAILURE() << "circle at " << c.duration() << " us, progress " << c.progress() << ", radius " << c.radius();
}

// A service whose timestamps crawl (1 us apart) keeps the tip's path bounded, and a circle drawn
// at a normal rate afterwards is still recognised.
TEST(CircleRecognition, PathBoundedByCountWhenTimestampsCrawl) {
    using Leap::detail::CircleRecognizer;
    CircleRecognizer recognizer;
    std::vector<Leap::detail::HandData> hands(1);
    // A pointing hand whose palm (and so the tip) runs round a 30 mm circle, one turn a second.
    auto at = [&](double turns) {
        const double a = 2.0 * Leap::PI * turns;
        hands[0].raw = Leap::HandBuilder::pointing(
            Leap::Vector(static_cast<float>(30.0 * std::cos(a)), 200.0f, static_cast<float>(30.0 * std::sin(a))));
    };
    int64_t t = 1000000;
    // The 50000 samples are 1 us apart and span only 50 ms of timestamps, while the palm goes
    // round about 417 times (50000/120). The path must still never exceed MAX_SAMPLES, and it must
    // end up full at exactly that count.
    for (int k = 0; k < 50000; ++k) {
        at(k / 120.0);
        recognizer.update(hands, t += 1);
        ASSERT_LE(recognizer.pathLength(1), CircleRecognizer::MAX_SAMPLES);
    }
    EXPECT_EQ(recognizer.pathLength(1), CircleRecognizer::MAX_SAMPLES);
    int starts = 0;
    // Then 240 samples 8333 us apart trace two turns over about two seconds. Exactly one START
    // must follow, so the crawled samples neither hide the new circle nor report it twice.
    for (int k = 0; k < 240; ++k) {
        at(k / 120.0);
        for (const Leap::detail::GestureData& g : recognizer.update(hands, t += 8333))
            starts += g.state == Leap::Gesture::STATE_START;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_LE(recognizer.pathLength(1), CircleRecognizer::MAX_SAMPLES);
}
