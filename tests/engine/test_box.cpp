/*
 * Checks VelmoBox, which keeps the tracker's interaction box and maps points into it. Until a box
 * is captured the sizes are those of a default Leap::InteractionBox. SetInteractionBox captures
 * the first box that has volume and a non-zero centre height, and afterwards replaces it only when
 * its second argument is true. normalizePoint subtracts the box's low corner (centre minus half
 * the size) and divides by the size, per axis in float, without clamping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/VelmoBox.h"

namespace {

// Builds a box from its centre (x, y, z) and its three sizes.
genericBox makeBox(float x, float y, float z, float w, float h, float d) {
    genericBox b;
    b.x = x;
    b.y = y;
    b.z = z;
    b.width = w;
    b.height = h;
    b.depth = d;
    return b;
}

genericVector point(double x, double y, double z) {
    genericVector p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

TEST(VelmoBox, SizesComeFromTheTrackersDefaultBoxUntilCaptured) {
    VelmoBox box;
    const Leap::InteractionBox def;
    EXPECT_EQ(box.width(), def.width());
    EXPECT_EQ(box.height(), def.height());
    EXPECT_EQ(box.depth(), def.depth());
    EXPECT_GT(box.width(), 0.0f);
    // A centre height of 200 makes this a captured box; a height of 0 would not count, as a later
    // test shows.
    box.SetInteractionBox(makeBox(0, 200, 0, 80, 90, 70), false);
    EXPECT_FLOAT_EQ(box.width(), 80.0f);
    EXPECT_FLOAT_EQ(box.height(), 90.0f);
    EXPECT_FLOAT_EQ(box.depth(), 70.0f);
}

TEST(VelmoBox, BoundsAndNormalisationFollowTheCapturedBox) {
    VelmoBox box;
    box.SetInteractionBox(makeBox(0, 200, 0, 200, 150, 100), false);
    EXPECT_FLOAT_EQ(box.width(), 200.0f);
    EXPECT_FLOAT_EQ(box.height(), 150.0f);
    EXPECT_FLOAT_EQ(box.depth(), 100.0f);

    // The centre of the box maps to 0.5 on every axis.
    genericVector c = box.normalizePoint(point(0, 200, 0));
    EXPECT_DOUBLE_EQ(c.x, 0.5);
    EXPECT_DOUBLE_EQ(c.y, 0.5);
    EXPECT_DOUBLE_EQ(c.z, 0.5);

    // Outside the box the values are not clamped.
    genericVector o = box.normalizePoint(point(150, 100, 60));
    // The low corner is (-100, 125, -50), so x is (150 + 100) / 200 = 1.25, y is (100 - 125) / 150
    // ≈ -0.1667 and z is (60 + 50) / 100 = 1.1.
    EXPECT_DOUBLE_EQ(o.x, 1.25);
    EXPECT_NEAR(o.y, -0.1667, 1e-4);
    EXPECT_DOUBLE_EQ(o.y, static_cast<double>(-25.0f / 150.0f));  // float quotient, widened
    EXPECT_NEAR(o.z, 1.1, 1e-6);
    EXPECT_DOUBLE_EQ(o.z, static_cast<double>(110.0f / 100.0f));

    // Corners map to 0 and 1.
    genericVector lo = box.normalizePoint(point(-100, 125, -50));
    genericVector hi = box.normalizePoint(point(100, 275, 50));
    EXPECT_DOUBLE_EQ(lo.x, 0.0);
    EXPECT_DOUBLE_EQ(lo.y, 0.0);
    EXPECT_DOUBLE_EQ(lo.z, 0.0);
    EXPECT_DOUBLE_EQ(hi.x, 1.0);
    EXPECT_DOUBLE_EQ(hi.y, 1.0);
    EXPECT_DOUBLE_EQ(hi.z, 1.0);
}

TEST(VelmoBox, NormalisationRoundsTheDifferenceToFloat) {
    VelmoBox box;
    box.SetInteractionBox(makeBox(0, 200, 0, 300, 300, 300), true);
    // A coordinate finer than float resolution collapses to the float difference.
    const double px = 1.0 / 3.0;
    genericVector r = box.normalizePoint(point(px, 200, 0));
    // The low corner's x is -150, so px + 150 is rounded to float before the division, and the
    // result differs from the exact double quotient.
    const float d = static_cast<float>(px - static_cast<double>(-150.0f));
    EXPECT_EQ(r.x, static_cast<double>(d / 300.0f));
    EXPECT_NE(r.x, (px + 150.0) / 300.0);
}

TEST(VelmoBox, OnlyRefreshReplacesACapturedBox) {
    VelmoBox box;
    box.SetInteractionBox(makeBox(0, 200, 0, 200, 150, 100), false);
    // A box is already captured and refresh is false, so this second box is dropped.
    box.SetInteractionBox(makeBox(50, 300, 10, 400, 300, 200), false);
    EXPECT_FLOAT_EQ(box.width(), 200.0f);
    EXPECT_DOUBLE_EQ(box.normalizePoint(point(0, 200, 0)).x, 0.5);

    box.SetInteractionBox(makeBox(50, 300, 10, 400, 300, 200), true);
    EXPECT_FLOAT_EQ(box.width(), 400.0f);
    EXPECT_FLOAT_EQ(box.height(), 300.0f);
    EXPECT_FLOAT_EQ(box.depth(), 200.0f);
    genericVector c = box.normalizePoint(point(50, 300, 10));
    EXPECT_DOUBLE_EQ(c.x, 0.5);
    EXPECT_DOUBLE_EQ(c.y, 0.5);
    EXPECT_DOUBLE_EQ(c.z, 0.5);
}

TEST(VelmoBox, ABoxCentredAtHeightZeroCountsAsNotCaptured) {
    VelmoBox box;
    // The width is taken from this box even though its centre height of 0 leaves the box
    // uncaptured.
    box.SetInteractionBox(makeBox(0, 0, 0, 100, 100, 100), false);
    EXPECT_FLOAT_EQ(box.width(), 100.0f);
    // Without refresh the next box still captures.
    box.SetInteractionBox(makeBox(0, 200, 0, 250, 100, 100), false);
    EXPECT_FLOAT_EQ(box.width(), 250.0f);
    // The previous box was captured, so without refresh this one changes nothing.
    box.SetInteractionBox(makeBox(0, 100, 0, 120, 100, 100), false);
    EXPECT_FLOAT_EQ(box.width(), 250.0f);
}

TEST(VelmoBox, ABoxWithoutVolumeIsRefused) {
    VelmoBox box;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Nothing captured yet: a flat box is refused and normalisation stays finite.
    box.SetInteractionBox(makeBox(0, 200, 0, 0, 150, 100), false);
    genericVector r = box.normalizePoint(point(10, 20, 30));
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));

    box.SetInteractionBox(makeBox(0, 200, 0, 200, 150, 100), false);
    // Zero width, negative height, zero depth and a NaN width are each refused even with refresh.
    // The captured sizes stay, and the centre still maps to 0.5.
    for (const genericBox& bad : {makeBox(0, 300, 0, 0, 150, 100), makeBox(0, 300, 0, 200, -1, 100),
                                  makeBox(0, 300, 0, 200, 150, 0), makeBox(0, 300, 0, nan, 150, 100)}) {
        box.SetInteractionBox(bad, true);
        EXPECT_FLOAT_EQ(box.width(), 200.0f);
        EXPECT_FLOAT_EQ(box.height(), 150.0f);
        EXPECT_FLOAT_EQ(box.depth(), 100.0f);
        EXPECT_DOUBLE_EQ(box.normalizePoint(point(0, 200, 0)).y, 0.5);
    }
}

}  // namespace
