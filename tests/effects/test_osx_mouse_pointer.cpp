/*
 * Runs the floating pointer window against a live X server. An Observer opens its own display
 * connection and reads map state, root position and root pixels the way another client sees them,
 * while testDesktop drives the real pointer and buttons. The tests check that OsxMousePointer
 * starts hidden and draws its picture where moved. They check that clicks and focus go to the
 * windows beneath, and that move, show and hide work from other threads. They also check that
 * Mouse, once given the pointer, moves and clamps that window instead of the system cursor. State
 * is checked through waitUntil rather than at once.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <memory>
#include <thread>

#include "actions/Mouse.h"
#include "actions/MultiMonitor.h"
#include "effects/OsxMousePointer.h"
#include "platform/desktop/X11Backend.h"
#include "desktop_test_util.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A second client looking at the server the way the user would.
struct Observer {
    // A separate connection reads state from the server rather than from Qt's widget flags; the
    // destructor closes it only if it opened.
    Display* dpy = XOpenDisplay(nullptr);
    ~Observer() {
        if (dpy) XCloseDisplay(dpy);
    }
    bool viewable(QWidget* w) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, Window(w->winId()), &a)) return false;
        // Only IsViewable counts; a mapped window under an unmapped parent reports IsUnviewable.
        return a.map_state == IsViewable;
    }
    QPoint origin(QWidget* w) {
        int x = 0, y = 0;
        Window child;
        // Translating the window's (0,0) to the root gives its on-screen position whatever its
        // parents are.
        XTranslateCoordinates(dpy, Window(w->winId()), DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
        return QPoint(x, y);
    }
    unsigned long pixel(int x, int y) {
        // A 1x1 grab of the root; masking to 24 bits leaves only colour so white compares equal to
        // 0xFFFFFF, and a failed grab returns a value no test expects.
        XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!img) return 0xDEADBEEF;
        const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
        XDestroyImage(img);
        return p;
    }
};

class ClickCatcher : public QWidget {
public:
    ClickCatcher() {
        // Covers x 900 to 1100 and y 500 to 600, so it lies under the pointer window placed at
        // (960,540).
        setGeometry(900, 500, 200, 100);
        show();
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class PointerTest : public ::testing::Test {
protected:
    // Each test starts from Qt's screens because the Mouse test replaces them with fixed
    // rectangles.
    void SetUp() override { MultiMonitor::useQtScreens(); }
    Observer x;
};

}  // namespace

TEST_F(PointerTest, HiddenAtFirstThenShownWhereMoved) {
    OsxMousePointer p(testDesktop());
    QWidget* w = p.window();
    settle(100);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(x.viewable(w));

    p.move(960.0f, 540.0f);
    p.show();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(w) && x.origin(w) == QPoint(960, 540); }));
    // The picture's tip is at the top-left corner: white inside, dark outline on its left edge.
    ASSERT_TRUE(waitUntil([&] { return x.pixel(960 + 3, 540 + 10) == 0xFFFFFF; }));
    // Only the low byte is checked; below 0x80 means a dark outline, not the white fill.
    EXPECT_LT(x.pixel(960 + 1, 540 + 10) & 0xFF, 0x80u);

    // Hidden, moved: stays invisible; shown again at the new place.
    p.hide();
    // Fractions are truncated: (100.7, 200.2) lands at (100, 200), as lastRootPosition reports.
    p.move(100.7f, 200.2f);
    ASSERT_TRUE(waitUntil([&] { return !x.viewable(w); }));
    // The pause gives a show wrongly triggered by the move time to appear before the second check.
    settle(50);
    EXPECT_FALSE(x.viewable(w));
    p.show();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(w) && x.origin(w) == QPoint(100, 200); }));
    int X, Y;
    p.lastRootPosition(&X, &Y);
    EXPECT_EQ(QPoint(X, Y), QPoint(100, 200));
}

TEST_F(PointerTest, ClicksAndFocusPassThroughIt) {
    ClickCatcher below;
    QLineEdit edit;
    edit.setGeometry(100, 800, 200, 30);
    edit.show();
    ASSERT_TRUE(waitUntil([&] { return below.isVisible() && edit.isVisible(); }));
    testDesktop().moveTo(150, 810);
    // The edit is made to hold keyboard focus before the pointer window appears.
    edit.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return edit.hasFocus(); }));

    OsxMousePointer p(testDesktop());
    p.move(960.0f, 540.0f);
    p.show();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(p.window()); }));
    settle(50);
    // Showing the pointer must neither take focus from the edit nor become the active window.
    EXPECT_TRUE(edit.hasFocus());
    EXPECT_FALSE(p.window()->isActiveWindow());

    // A click on the pointer window lands on the window below it.
    testDesktop().moveTo(965, 545);
    testDesktop().xButton(1, true);
    testDesktop().xButton(1, false);
    ASSERT_TRUE(waitUntil([&] { return below.presses == 1; }));
}

TEST_F(PointerTest, CallsFromOtherThreadsAreQueued) {
    OsxMousePointer p(testDesktop());
    // move and show come from a non-GUI thread; after the join only the GUI thread's share of the
    // work is left.
    std::thread t([&] {
        p.move(300.0f, 310.0f);
        p.show();
    });
    t.join();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(p.window()) && x.origin(p.window()) == QPoint(300, 310); }));
    std::thread t2([&] { p.hide(); });
    t2.join();
    ASSERT_TRUE(waitUntil([&] { return !x.viewable(p.window()); }));
}

TEST_F(PointerTest, MouseDrivesTheWindowInsteadOfTheCursor) {
    Mouse m(testDesktop(), 400, 0.3f, nullptr, 0, 0, 1, nullptr, 1, 0);
    OsxMousePointer p(testDesktop());
    QWidget* w = p.window();
    // Nothing held: setParam and DeleteMousePointer touch no window.
    m.setParam(400, 0.3f, 0, 1, 0);
    m.DeleteMousePointer();

    // One 1920x1080 screen; the size getters store it, and setParam with the show flag then
    // centres the window at (960,540).
    MultiMonitor::setScreens({QRect(0, 0, 1920, 1080)}, false);
    m.getWidthOfScreen();
    m.getHeightOfScreen();
    m.SetMousePointer(&p);
    EXPECT_EQ(m.mousePointer(), &p);
    m.setParam(400, 0.3f, 0, 1, 0);
    ASSERT_TRUE(waitUntil([&] { return x.viewable(w) && x.origin(w) == QPoint(960, 540); }));

    testDesktop().moveTo(5, 5);
    m.move(100.0f, 200.0f, 1, 0, 0);
    m.move(10.0f, -5.0f, 1, 1, 0);
    // The two moves end at (100 + 10, 200 - 5) = (110,195).
    ASSERT_TRUE(waitUntil([&] { return x.origin(w) == QPoint(110, 195); }));
    m.move(5000.0f, 5000.0f, 1, 0, 0);
    // 5000 clamps to the screen's last pixel: (1919,1079).
    ASSERT_TRUE(waitUntil([&] { return x.origin(w) == QPoint(1919, 1079); }));
    int cx, cy;
    testDesktop().queryPointer(&cx, &cy);
    // The real cursor stays where moveTo put it, so Mouse moved only the window.
    EXPECT_EQ(QPoint(cx, cy), QPoint(5, 5));

    m.setParam(400, 0.3f, 0, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return !x.viewable(w); }));
    m.setParam(400, 0.3f, 0, 1, 0);
    ASSERT_TRUE(waitUntil([&] { return x.viewable(w); }));
    // DeleteMousePointer hides the window but keeps the pointer held.
    m.DeleteMousePointer();
    ASSERT_TRUE(waitUntil([&] { return !x.viewable(w); }));
    EXPECT_EQ(m.mousePointer(), &p);

    // Centring uses the cached size: 3201 x 1081 puts it at (1600, 540).
    MultiMonitor::setScreens({QRect(0, 0, 3201, 1081)}, false);
    Mouse big(testDesktop(), 400, 0.3f, nullptr, 0, 0, 1, nullptr, 1, 1);
    big.SetMousePointer(&p);
    p.show();
    // Integer halves of the stored size: 3201 / 2 = 1600 and 1081 / 2 = 540.
    ASSERT_TRUE(waitUntil([&] { return x.origin(w) == QPoint(1600, 540); }));
    // nullptr releases the pointer, and Qt's screens are restored for later tests.
    m.SetMousePointer(nullptr);
    EXPECT_EQ(m.mousePointer(), nullptr);
    MultiMonitor::useQtScreens();
}

int main(int argc, char** argv) {
    // No OpenGL here: Mesa's GLX, loaded only for GL windows, leaks at exit.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
