// Frame pipeline: frame rate and history lengths, pointer mapping, relative steps, the move gate
// and the fist, observed as the decisions a recording sink writes down in source mode.

#include <QCoreApplication>
#include <cstdio>

#include "test_recogniser_harness.h"

using rig::openHand;
using rig::setPalm;
using rig::SourceRig;

namespace {

// Builds the line the sink records for a pointer move: x, y, a fixed 0, then the relative flag, so
// move(500, 400) is "MOUSEMOVE 500 400 0 0" and relative steps pass 1.
std::string move(int x, int y, int relative = 0) {
    return "MOUSEMOVE " + std::to_string(x) + " " + std::to_string(y) + " 0 " + std::to_string(relative);
}

// ---------------------------------------------------------------------------------------------
// Frame rate and history lengths

TEST(FrameRate, FirstFrameSetsTheOptimalRateAndHistoryLengths) {
    // Across these tests the pointer history is half the optimal rate and the distance history
    // sixty times it: 90 gives 45 and 5400, 150 gives 75 and 9000, 54 gives 27 and 3240.
    SourceRig r;
    auto h = openHand();
    h.translationProbability = 0.0f;  // no moves needed here
    r.frame(h);
    EXPECT_FLOAT_EQ(r.g.optimalFrameRate(), 90.0f);
    EXPECT_EQ(r.g.pointerHistoryLength(), 45);
    EXPECT_EQ(r.g.distanceHistoryLength(), 5400);
    EXPECT_EQ(r.g.movementWindow(), 4);
    EXPECT_EQ(r.g.IsConnected(), 1);

    // A new maximum of 200 fps sets the optimal rate to 0.9 × 200 = 180, which is held at 150, and
    // the histories and movement window grow with it.
    h.fps = 200.0f;  // 180 is capped
    r.frame(h);
    EXPECT_FLOAT_EQ(r.g.optimalFrameRate(), 150.0f);
    EXPECT_EQ(r.g.pointerHistoryLength(), 75);
    EXPECT_EQ(r.g.distanceHistoryLength(), 9000);
    EXPECT_EQ(r.g.movementWindow(), 7);

    // Only a new maximum moves the optimal rate: the current rate follows this frame, while the
    // maximum stays 200.
    h.fps = 60.0f;  // a slower frame changes none of it
    r.frame(h);
    EXPECT_FLOAT_EQ(r.g.currentFrameRate(), 60.0f);
    EXPECT_FLOAT_EQ(r.g.maxFrameRate(), 200.0f);
    EXPECT_FLOAT_EQ(r.g.optimalFrameRate(), 150.0f);
    EXPECT_EQ(r.g.pointerHistoryLength(), 75);
    EXPECT_EQ(r.g.distanceHistoryLength(), 9000);
}

TEST(FrameRate, ASlowFirstFrameLowersTheSeed) {
    SourceRig r;
    auto h = openHand();
    h.fps = 60.0f;
    r.frame(h);
    // 0.9 × 60 = 54, below the seed of 90, so a slow first frame lowers the rate.
    EXPECT_FLOAT_EQ(r.g.optimalFrameRate(), 54.0f);
    EXPECT_EQ(r.g.pointerHistoryLength(), 27);
    EXPECT_EQ(r.g.distanceHistoryLength(), 3240);
}

TEST(FrameRate, RestoringDefaultsKeepsTheRunningRate) {
    SourceRig r;
    auto h = openHand();
    h.fps = 200.0f;
    r.frame(h);
    // The keyboard actions are emptied before the parameters are rebuilt from their defaults.
    r.g.GetKeyboardActions()->clear();
    r.g.InitParameters();  // the options dialog's restore of defaults
    r.g.EncodeParameters();
    r.g.DecodeParameters(1);
    // The defaults put NetworkMode back, so it is set again to keep the recogniser in source mode.
    r.user(NetworkMode, 1);
    h.fps = 120.0f;
    r.frame(h);
    // The admin seed is back at 90, but the running rate keeps the 150 from the earlier 200 fps
    // frame, and 120 fps is no new maximum.
    EXPECT_FLOAT_EQ(r.g.optimalFrameRate(), 150.0f);
    EXPECT_EQ(r.g.pointerHistoryLength(), 75);
    EXPECT_EQ(r.g.distanceHistoryLength(), 9000);
    EXPECT_FLOAT_EQ(r.g.GetAdminParam(OptimalFrameRateTh), 90.0f);
}

TEST(FrameRate, HistoriesStayAtTheirBounds) {
    SourceRig r;
    auto h = openHand();
    h.translationProbability = 0.0f;
    // DetectGestures is called directly, with no clock advance, for more frames than the
    // 5400-entry distance history holds; a translation probability of 0 stops the moves, not the
    // history updates.
    for (int i = 0; i < 5410; ++i) r.g.DetectGestures(h);
    EXPECT_EQ(r.g.pointer().pointerHistoryX().size(), 45u);
    EXPECT_EQ(r.g.pointer().pointerHistoryY().size(), 45u);
    for (int f = 0; f < 4; ++f) {
        // Each of the four fingers keeps its own palm-tip and distance history, and each stops at
        // its bound.
        EXPECT_EQ(r.g.pointer().palmTipHistory(f).size(), 45u);
        EXPECT_EQ(r.g.pinches().distanceHistory(f).size(), 5400u);
    }
}

// The engine's start-up puts the recogniser back to its start values; only there does
// OptimalFrameRateTh seed the running rate.
TEST(FrameRate, ResetStartsAfreshFromTheSeed) {
    SourceRig r;
    auto h = openHand();
    h.fps = 200.0f;
    h.fist = 1;
    r.frame(h);
    r.admin(OptimalFrameRateTh, 120.0f);
    // A new seed does not touch the running rate until the recogniser is reset.
    EXPECT_FLOAT_EQ(r.g.optimalFrameRate(), 150.0f);
    r.g.ResetRecogniser();
    EXPECT_FLOAT_EQ(r.g.optimalFrameRate(), 120.0f);
    EXPECT_EQ(r.g.IsConnected(), 0);
    EXPECT_EQ(r.g.isFist(), 0);
    EXPECT_EQ(r.g.pointer().pointerHistoryX().size(), 0u);
    EXPECT_EQ(r.g.pinches().distanceHistory(0).size(), 0u);
    // The reset clears the maximum to -1 and the previous pointer to (-1, -1), so the next frame
    // counts as the first.
    EXPECT_FLOAT_EQ(r.g.maxFrameRate(), -1.0f);
    float px, py;
    r.g.getPointerState(nullptr, nullptr, &px, &py);
    EXPECT_EQ(px, -1.0f);
    EXPECT_EQ(py, -1.0f);
    h.fps = 100.0f;  // a new maximum again
    // Against the seed of 120, 100 fps is a new maximum: 0.9 × 100 = 90.
    r.frame(h);
    EXPECT_FLOAT_EQ(r.g.optimalFrameRate(), 90.0f);
}

TEST(Pause, TwoHandsWithPause2HandsStopsEverything) {
    SourceRig r;
    r.user(Pause2Hands, 1);
    auto h = openHand();
    h.handsCount = 2;
    // While paused for two hands the frame is not even timed: the current rate stays -1 and the
    // recogniser is not connected.
    EXPECT_TRUE(r.frame(h).empty());
    EXPECT_FLOAT_EQ(r.g.currentFrameRate(), -1.0f);
    EXPECT_EQ(r.g.IsConnected(), 0);
    EXPECT_EQ(r.g.isTwoHandsPaused(), 1);

    // Three hands do not pause, and the flag clears on that frame.
    h.handsCount = 3;
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(500, 400)});
    EXPECT_EQ(r.g.isTwoHandsPaused(), 0);

    r.user(Pause2Hands, 0);
    h.handsCount = 2;
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(500, 400)});
}

TEST(Pause, ThePauseFlagStopsEverything) {
    SourceRig r;
    r.g.Pause(1);
    auto h = openHand();
    h.fist = 1;
    h.extendedCount = 0;
    // The pause also keeps the fist from being noticed, so isFist stays 0.
    EXPECT_TRUE(r.frame(h).empty());
    EXPECT_EQ(r.g.isFist(), 0);
    r.g.Pause(0);
    // Unpaused, the same fist frame signals once; with no extended fingers the move gate lets no
    // move through.
    EXPECT_EQ(r.frame(h), std::vector<std::string>{"FIST_DETECTED"});
}

// ---------------------------------------------------------------------------------------------
// Absolute mapping

TEST(AbsoluteMapping, NormalPositionWithTheGainMargin) {
    // The margin is (1 - 1 / gain) / 2, here (1 - 0.8) / 2 = 0.1, and a normalised n maps to (n -
    // margin) / (1 - 2 × margin), clamped to [0, 1]; y is flipped so the top of the box is row 0.
    SourceRig r;  // 1000 x 800, gain 1.25: margin 0.1
    auto h = openHand();
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(500, 400)});
    setPalm(&h, -85, 110, 0);  // nx 0.075, ny 0.05: left edge, bottom
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(0, 800)});
    setPalm(&h, 85, 290, 0);  // nx 0.925, ny 0.95: right edge, top
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(1000, 0)});
    // 0.25 maps to 0.15 / 0.8 = 0.1875, so x = 187.5 and the line shows 187; y = (1 - 0.8125) ×
    // 800 = 150.
    setPalm(&h, -50, 250, 0);  // nx 0.25 -> 0.1875, ny 0.75 -> 0.8125
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(187, 150)});
}

TEST(AbsoluteMapping, ParallelPositionUsesTheHandsDepth) {
    SourceRig r;
    // ControllerPos 1 takes the vertical from the hand's depth, with no flip: a larger depth goes
    // further down the screen.
    r.user(ControllerPos, 1);
    auto h = openHand();
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(500, 400)});
    setPalm(&h, 0, 200, 100);  // at the box's near face: bottom
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(500, 800)});
    setPalm(&h, 0, 200, -150);  // beyond the far face: top
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(500, 0)});
    // v = 0.25 x 40 + 0.75 x -40 = -20: u 0.4 -> 0.375
    h.stabilizedPalmPosition[2] = 40.0;
    h.palmPosition[2] = -40.0;
    // u 0.375 × 800 gives row 300.
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(500, 300)});
}

TEST(AbsoluteMapping, HeadMountedMirrorsHorizontally) {
    SourceRig r;
    r.user(ControllerPos, 2);
    auto h = openHand();
    // x -85 gives nx 0.075, which clamps to the left edge and is then mirrored to x = 1000.
    setPalm(&h, -85, 200, -50);  // left of the box: right edge; v -50: u 0.25
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(1000, 150)});
    setPalm(&h, -50, 200, 0);
    // nx 0.25 maps to 0.1875, and the mirror gives 0.8125 × 1000 = 812.
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(812, 400)});
}

TEST(AbsoluteMapping, FingerModeShiftsByPalmWidthAndOffset) {
    SourceRig r;
    r.user(CursorPos, 1);
    r.user(CursorPosOffset, 10);
    auto h = openHand();
    // The shift is palm width plus offset, 40 + 10 = 50 mm, so the centred palm sits at x -50 or
    // +50, that is nx 0.25 or 0.75.
    h.palmWidth = 40.0f;                                              // shift 50 mm
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(187, 400)});  // right hand: -50
    h.isRight = 0;
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(812, 400)});  // left hand: +50
    r.user(ControllerPos, 2);                                         // head mounted swaps the sides, then mirrors
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(812, 400)});
    h.isRight = 1;
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(187, 400)});
}

TEST(AbsoluteMapping, OtherGain) {
    SourceRig r;
    // With gain 2 the margin is (1 - 0.5) / 2 = 0.25, so nx 0.3 maps to 0.05 / 0.5 = 0.1.
    r.user(HandMotionScaleFactor, 2.0f);  // margin 0.25
    auto h = openHand();
    setPalm(&h, -40, 200, 0);  // nx 0.3 -> 0.1
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(100, 400)});
    setPalm(&h, -55, 200, 0);  // nx 0.225: inside the margin
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(0, 400)});
}

TEST(AbsoluteMapping, AutomaticGainFromTheScreenHeight) {
    {
        SourceRig r(1440, 900);
        r.user(AutoHandMotionScaleFactor, 1);
        // The gain is worked out from the screen height on the first frame and written back to
        // both the user parameter and the decoded settings.
        r.frame(openHand());
        EXPECT_NEAR(r.g.GetUserParam(HandMotionScaleFactor), 1.1921, 1e-4);
        EXPECT_NEAR(r.g.parameters().settings().handMotionScaleFactor, 1.1921, 1e-4);
    }
    {
        SourceRig r(2560, 1440);
        r.user(AutoHandMotionScaleFactor, 1);
        r.frame(openHand());
        EXPECT_FLOAT_EQ(r.g.GetUserParam(HandMotionScaleFactor), 1.0f);
    }
    {
        SourceRig r(0, 0);  // destination not yet heard from: height 0 (the sender holds the move back)
        r.user(AutoHandMotionScaleFactor, 1);
        // A 0 by 0 screen maps every position to the origin, and its height gives the largest gain
        // of the three cases.
        EXPECT_EQ(r.frame(openHand()), std::vector<std::string>{move(0, 0)});
        EXPECT_NEAR(r.g.GetUserParam(HandMotionScaleFactor), 1.6150, 1e-4);
    }
}

TEST(AbsoluteMapping, NoDivisionByAZeroGainOrBox) {
    SourceRig r;
    auto h = openHand();
    setPalm(&h, -50, 250, 0);
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(187, 150)});
    r.user(HandMotionScaleFactor, 0.0f);
    setPalm(&h, 50, 150, 0);
    // A gain of zero or below maps nothing; the previous position is sent again.
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(187, 150)});  // previous position held
    r.user(HandMotionScaleFactor, -1.0f);
    EXPECT_EQ(r.frame(h), std::vector<std::string>{move(187, 150)});
}

TEST(AbsoluteMapping, ABoxWithoutVolumeKeepsThePointerOnTheScreen) {
    // All three controller positions are tried, each with a fresh rig.
    for (int pos = 0; pos <= 2; ++pos) {
        SourceRig r;
        r.user(ControllerPos, pos);
        auto h = openHand();
        h.interactionBox.width = h.interactionBox.height = h.interactionBox.depth = 0.0f;
        setPalm(&h, 30, 180, 20);
        const auto c = r.frame(h);
        ASSERT_EQ(c.size(), 1u) << pos;
        int x = -1, y = -1;
        ASSERT_EQ(std::sscanf(c[0].c_str(), "MOUSEMOVE %d %d", &x, &y), 2) << c[0];
        EXPECT_TRUE(x >= 0 && x <= 1000 && y >= 0 && y <= 800) << c[0];
        // After the zero-volume frame a real box is taken up again, and the centred hand maps to
        // the middle.
        h = openHand();  // a real box is captured from then on
        EXPECT_EQ(r.frame(h), std::vector<std::string>{move(500, 400)}) << pos;
    }
}

// Without a sink the pointer space is unknown: the position of the previous frame stands (or the
// origin when there is none).
TEST(AbsoluteMapping, UnknownScreenRepeatsThePreviousPosition) {
    SourceRig r;
    auto h = openHand();
    setPalm(&h, -50, 250, 0);
    r.frame(h);
    // Dropping the sink leaves the pointer space unknown while the box stays.
    r.g.setEngineObjects(nullptr, &r.box);
    setPalm(&h, 50, 150, 0);
    r.g.DetectGestures(h);
    float ox, oy, px, py;
    // Both coordinate pairs hold the previous frame's 187.5 and 150.
    r.g.getPointerState(&ox, &oy, &px, &py);
    EXPECT_FLOAT_EQ(ox, 187.5f);
    EXPECT_FLOAT_EQ(oy, 150.0f);
    EXPECT_FLOAT_EQ(px, 187.5f);
    EXPECT_FLOAT_EQ(py, 150.0f);

    SourceRig fresh;
    // A fresh rig has no earlier position, so it reports the origin.
    fresh.g.setEngineObjects(nullptr, &fresh.box);
    fresh.g.DetectGestures(h);
    fresh.g.getPointerState(&ox, &oy, &px, &py);
    EXPECT_EQ(ox, 0.0f);
    EXPECT_EQ(oy, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Relative steps

// Gain 1 and a box 256 mm wide on a 1024 pixel screen: 4 px per mm, exactly.
SourceRig* relativeRig() {
    // The caller owns the returned rig; the tests hold it in a unique_ptr.
    auto* r = new SourceRig(1024, 1024);
    r->user(CursorMovement, 1);
    r->user(HandMotionScaleFactor, 1.0f);
    return r;
}

handTrackingData box256() {
    auto h = openHand();
    h.interactionBox.width = h.interactionBox.height = h.interactionBox.depth = 256.0f;
    return h;
}

TEST(RelativeMovement, FirstFrameStepsByNothing) {
    std::unique_ptr<SourceRig> r(relativeRig());
    auto h = box256();
    setPalm(&h, 30, 220, 0);
    // With no previous position the first relative step is (0, 0), whatever the palm position.
    EXPECT_EQ(r->frame(h), std::vector<std::string>{move(0, 0, 1)});
}

TEST(RelativeMovement, StepsRoundAwayFromZeroByThreeQuarters) {
    std::unique_ptr<SourceRig> r(relativeRig());
    auto h = box256();
    r->frame(h);
    struct Case {
        double dxMm;
        int step;
    };
    // 0.2 px -> 0, 0.3 px -> 1, -0.25 px -> -1, 0.25 px -> 1, -0.2 px -> 0, 10 px -> 10, 10.3 -> 11
    const Case cases[] = {{0.05, 0}, {0.075, 1}, {-0.0625, -1}, {0.0625, 1}, {-0.05, 0}, {2.5, 10}, {2.575, 11}};
    // x accumulates, so each case's dxMm is the change from the previous frame, and at 4 px per mm
    // 0.05 mm is a 0.2 px step.
    double x = 0.0;
    for (const Case& c : cases) {
        x += c.dxMm;
        setPalm(&h, x, 200, 0);
        // 0.75 is added to the size of the step, the sign is kept and the result is truncated: 0.2
        // + 0.75 = 0.95 gives 0, 0.25 + 0.75 = 1 gives 1, 10.3 + 0.75 = 11.05 gives 11.
        EXPECT_EQ(r->frame(h), std::vector<std::string>{move(c.step, 0, 1)}) << c.dxMm;
        // In relative mode the pointer history stores the step itself, not a screen position.
        EXPECT_FLOAT_EQ(r->g.pointer().pointerHistoryX().back(), static_cast<float>(c.step));
    }
    // Upward hand: the pointer goes up (y decreasing).
    setPalm(&h, x, 201, 0);
    // 1 mm up is 4 px, sent as -4.
    EXPECT_EQ(r->frame(h), std::vector<std::string>{move(0, -4, 1)});
}

TEST(RelativeMovement, OutsideTheBoxTheStepsGoOn) {
    std::unique_ptr<SourceRig> r(relativeRig());
    auto h = box256();
    setPalm(&h, 200, 200, 0);
    r->frame(h);
    setPalm(&h, 210, 200, 0);
    // 10 mm is 40 px, with no clamp to the box.
    EXPECT_EQ(r->frame(h), std::vector<std::string>{move(40, 0, 1)});
}

TEST(RelativeMovement, AFistForgetsThePreviousPosition) {
    std::unique_ptr<SourceRig> r(relativeRig());
    auto h = box256();
    r->frame(h);
    auto fist = h;
    fist.fist = 1;
    fist.extendedCount = 0;
    setPalm(&fist, 20, 200, 0);
    EXPECT_EQ(r->frame(fist), std::vector<std::string>{"FIST_DETECTED"});
    float px, py;
    r->g.getPointerState(nullptr, nullptr, &px, &py);
    // The fist clears the previous position to (-1, -1), so the next open frame has no step to
    // take.
    EXPECT_EQ(px, -1.0f);
    EXPECT_EQ(py, -1.0f);
    setPalm(&h, 40, 180, 0);  // opened elsewhere: continues from where the pointer stands
    EXPECT_EQ(r->frame(h), std::vector<std::string>{move(0, 0, 1)});
    setPalm(&h, 41, 180, 0);
    EXPECT_EQ(r->frame(h), std::vector<std::string>{move(4, 0, 1)});
}

// ---------------------------------------------------------------------------------------------
// The move gate

TEST(MoveGate, FingerCountTranslationWheelAndTutorial) {
    // In turn the gate needs at least two extended fingers, a translation probability above 0.5, a
    // still wheel and no interactive tutorial.
    SourceRig r;
    auto h = openHand();
    h.extendedCount = 1;
    EXPECT_TRUE(r.frame(h).empty());
    h.extendedCount = 2;
    EXPECT_EQ(r.frame(h).size(), 1u);
    h.extendedCount = 9;  // capped at 5, still enough
    EXPECT_EQ(r.frame(h).size(), 1u);

    h.translationProbability = 0.5f;  // equal to the threshold is not enough
    EXPECT_TRUE(r.frame(h).empty());
    h.translationProbability = 0.5001f;
    EXPECT_EQ(r.frame(h).size(), 1u);

    r.g.setWheelMoving(2);
    EXPECT_TRUE(r.frame(h).empty());
    r.g.setWheelMoving(0);

    r.g.SetInteractiveTutorial(1);
    EXPECT_TRUE(r.frame(h).empty());
    r.g.SetInteractiveTutorial(0);
    EXPECT_EQ(r.frame(h).size(), 1u);
}

TEST(MoveGate, HistoriesAdvanceWhileThePointerIsHeld) {
    SourceRig r;
    auto h = openHand();
    h.translationProbability = 0.0f;
    setPalm(&h, -50, 250, 0);
    // The gate holds back only the command: the position is still mapped and recorded.
    EXPECT_TRUE(r.frame(h).empty());
    float ox, oy;
    r.g.getPointerState(&ox, &oy, nullptr, nullptr);
    EXPECT_FLOAT_EQ(ox, 187.5f);
    EXPECT_FLOAT_EQ(oy, 150.0f);
    EXPECT_EQ(r.g.pointer().pointerHistoryX().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Fist

TEST(Fist, SignalsRecapturesTheBoxAndChecksNoPinch) {
    SourceRig r;
    auto h = openHand();
    r.frame(h);
    // A new tracker box without a fist is not taken.
    auto moved = h;
    moved.interactionBox.y = 300.0f;
    setPalm(&moved, 0, 300, 0);
    // Without a fist the old box is kept, so the palm at 300 is at its top edge and maps to row 0.
    EXPECT_EQ(r.frame(moved), std::vector<std::string>{move(500, 0)});

    // A fist re-captures the box around the hand; the pinch closing meanwhile is not checked.
    auto fist = moved;
    fist.fist = 1;
    fist.extendedCount = 0;
    std::vector<std::string> all;
    for (int i = 0; i < 12; ++i) {
        // The thumb distance closes from 80 to 25 over the 12 fist frames, which would otherwise
        // read as a pinch.
        fist.thumbTipDistance[0] = 80.0f - 5.0f * i;
        auto c = r.frame(fist);
        all.insert(all.end(), c.begin(), c.end());
        EXPECT_EQ(r.g.isFist(), 1);
    }
    // The fist signals only on its first frame, and no pinch gesture fires.
    EXPECT_EQ(all, std::vector<std::string>{"FIST_DETECTED"});
    EXPECT_EQ(r.g.whichGestureIsFired(), -1);

    // Opened: the hand at the new height is the middle of the new box.
    EXPECT_EQ(r.frame(moved), std::vector<std::string>{move(500, 400)});
    EXPECT_EQ(r.g.isFist(), 0);
    fist.thumbTipDistance[0] = 80.0f;
    // After an open frame a fist signals again; actions() drops any pointer move from the result.
    EXPECT_EQ(rig::actions(r.frame(fist)), std::vector<std::string>{"FIST_DETECTED"});
}

}  // namespace

int main(int argc, char** argv) {
    // A QCoreApplication exists for the whole run, before any test builds a recogniser.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
