/*
 * Exercises the border banner window. drawEffect with a side and screen size places a frameless,
 * stay-on-top window along that edge, hides it for NoSide and ignores values outside the sides.
 * The tests read back geometry and text anchor positions, then the rendered pixels. greenIn grabs
 * the widget into an RGB32 image, counts pixels near the banner's green and records their bounding
 * box, so painting is judged by how much green appears and where. The onOff slot toggles painting,
 * and closing the window deletes it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMetaObject>
#include <QPointer>

#include "effects/GraphicFX.h"

namespace {

// Pixels close to the banner's green, and their bounding box.
struct Green {
    int count = 0;
    // Grows by uniting one-pixel rects, so with no match it stays a null QRect.
    QRect box;
};

Green greenIn(GraphicFX* g) {
    // Converting to RGB32 gives pixel() one fixed layout whatever format the grab returns.
    const QImage img = g->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Green r;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c(img.pixel(x, y));
            // Red and green must each be within 40 of the target, blue low, and green above blue
            // by more than 80, which rejects greys whose channels sit close together.
            if (qAbs(c.red() - 158) < 40 && qAbs(c.green() - 187) < 40 && c.blue() < 110 && c.green() > c.blue() + 80) {
                ++r.count;
                r.box |= QRect(x, y, 1, 1);
            }
        }
    }
    return r;
}

}  // namespace

TEST(GraphicFX, GeometryAndTextPlacementPerSide) {
    GraphicFX g;
    EXPECT_FALSE(g.isVisible());
    EXPECT_TRUE(g.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(g.windowFlags() & Qt::WindowStaysOnTopHint);

    // On 1920x1080 the left banner is 50 wide at x 50 and runs from y 100 for 1080 - 200 = 880.
    g.drawEffect(LeftSide, 1920, 1080, true);
    EXPECT_TRUE(g.isVisible());
    EXPECT_EQ(g.geometry(), QRect(50, 100, 50, 880));
    // The vertical anchor is half the banner length minus 50: 880 / 2 - 50 = 390.
    EXPECT_EQ(g.sideTextPosition(), QPoint(390, -25));
    EXPECT_EQ(g.sideText(g.side()), "LEFT SIDE");

    g.drawEffect(RightSide, 1920, 1080, false);
    // The right banner sits at 1920 - 50 - 50 = 1820.
    EXPECT_EQ(g.geometry(), QRect(1820, 100, 50, 880));
    EXPECT_EQ(g.sideTextPosition(), QPoint(390, -25));

    g.drawEffect(BottomSide, 1920, 1080, true);
    // Bottom: y = 1080 - 100 - 50 = 930, width 1920 - 100 = 1820, text at 1820 / 2 - 50 = 860.
    EXPECT_EQ(g.geometry(), QRect(50, 930, 1820, 50));
    EXPECT_EQ(g.sideTextPosition(), QPoint(860, 25));
    // The note anchor is 175 before the side text start: 860 - 175 = 685.
    EXPECT_EQ(g.notePosition(), QPoint(685, 45));

    g.drawEffect(TopSide, 1920, 1080, true);
    EXPECT_EQ(g.geometry(), QRect(50, 100, 1820, 50));
    EXPECT_EQ(g.sideTextPosition(), QPoint(860, 25));
    EXPECT_EQ(g.notePosition(), QPoint(685, 45));
    EXPECT_EQ(g.sideText(g.side()), "TOP SIDE");

    // Leaving hides it; a later side shows it again.
    g.drawEffect(NoSide, 1920, 1080, true);
    EXPECT_FALSE(g.isVisible());
    // On 1280x1024 the right banner moves to 1280 - 100 = 1180 and is 1024 - 200 = 824 tall, so
    // the anchor becomes 824 / 2 - 50 = 362.
    g.drawEffect(RightSide, 1280, 1024, false);
    EXPECT_TRUE(g.isVisible());
    EXPECT_EQ(g.geometry(), QRect(1180, 100, 50, 824));
    EXPECT_EQ(g.sideTextPosition(), QPoint(362, -25));
}

TEST(GraphicFX, SidesOutsideTheRangeAreIgnored) {
    GraphicFX g;
    g.drawEffect(TopSide, 1920, 1080, true);
    // Values 5, 17 and -1 lie outside the sides; each must leave side, geometry and visibility as
    // the last TopSide call set them, even with a different screen size.
    for (int bad : {5, 17, -1}) {
        g.drawEffect(static_cast<screenBorder>(bad), 800, 600, false);
        EXPECT_TRUE(g.isVisible());
        EXPECT_EQ(g.side(), int(TopSide));
        EXPECT_EQ(g.geometry(), QRect(50, 100, 1820, 50));
    }
    EXPECT_GT(greenIn(&g).count, 0);  // still paints its own side
}

TEST(GraphicFX, PaintsSideTextNoteAndRotation) {
    GraphicFX g;
    g.drawEffect(TopSide, 1920, 1080, false);
    // A top banner with the side text only.
    const Green plain = greenIn(&g);
    ASSERT_GT(plain.count, 50);
    // Text starts at x = 860 along the banner.
    EXPECT_GE(plain.box.left(), 850);
    EXPECT_LT(plain.box.right(), 1100);

    g.drawEffect(TopSide, 1920, 1080, true);
    const Green withNote = greenIn(&g);
    // The note adds more than 100 green pixels.
    EXPECT_GT(withNote.count, plain.count + 100);
    EXPECT_LT(withNote.box.left(), 700);  // the note starts at x = 685

    // Bottom side draws the note too; left and right never do and run downward.
    g.drawEffect(LeftSide, 1920, 1080, true);
    const Green left = greenIn(&g);
    ASSERT_GT(left.count, 50);
    // A box over twice as tall as wide shows the text runs along the vertical banner; its top at
    // or below 380 fits the anchor at 390.
    EXPECT_GT(left.box.height(), 2 * left.box.width());
    EXPECT_GE(left.box.top(), 380);
    g.drawEffect(LeftSide, 1920, 1080, false);
    // Equal counts with and without the flag show side banners ignore the note.
    EXPECT_EQ(greenIn(&g).count, left.count);
}

TEST(GraphicFX, OnOffSwitchesPainting) {
    GraphicFX g;
    g.drawEffect(BottomSide, 1920, 1080, true);
    ASSERT_GT(greenIn(&g).count, 0);
    // Called by name, so onOff must be a slot or invokable; on the same thread it runs before the
    // next line.
    QMetaObject::invokeMethod(&g, "onOff");
    EXPECT_FALSE(g.isDrawing());
    // With drawing off, the grab holds no green at all.
    EXPECT_EQ(greenIn(&g).count, 0);
    QMetaObject::invokeMethod(&g, "onOff");
    EXPECT_TRUE(g.isDrawing());
    EXPECT_GT(greenIn(&g).count, 0);
}

TEST(GraphicFX, ClosingDeletesIt) {
    // QPointer turns null when the object is destroyed, so deletion can be observed without a
    // dangling pointer.
    QPointer<GraphicFX> g = new GraphicFX;
    g->drawEffect(TopSide, 1920, 1080, false);
    g->close();
    // The deletion is deferred, so posted DeferredDelete events are dispatched here before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(g.isNull());
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
