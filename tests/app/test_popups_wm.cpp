// The program's popups on a desktop with a window manager and a panel (with-xvfb.sh --wm): the
// splash, the balloons, the gestures picture and the edge banner never take the keyboard from the
// window the user types in, and none enters the task list. That window is this test's; the keys
// typed meanwhile and a pinch's shortcut must reach it, the X server as witness.
#include "engine/api/ActionTypes.h"
#include "test_tray_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Last: Xlib's macros clash with gtest.
#include "test_hand_run.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using apptest::AppProcess;
using apptest::HandSim;
using apptest::waitFor;

// The settings make a thumb-index pinch post Esc and notify it in a balloon; the first pinch's
// balloon is still up at the second. Last the hand reaches the right edge and stays: the banner.
const char* const script = R"(
wait 1s
hand right at 0 200 0
wait 8s
pinch index over 0.15s
wait 0.3s
spread over 0.2s
wait 1.5s
pinch index over 0.15s
wait 0.3s
spread over 0.2s
wait 1s
move to 220 200 0 over 0.8s
wait 120s
)";

// The user's text field: a window of this test's own connection that keeps the keys it gets.
class TextField {
public:
    TextField() : dpy(XOpenDisplay(nullptr)) {
        // Windows come and go while the tree is read: a window gone meanwhile is no error here.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 100, 700, 400, 100, 0, 0, 0xffffff);
        XSelectInput(dpy, win, KeyPressMask);
        XMapWindow(dpy, win);
    }
    ~TextField() { XCloseDisplay(dpy); }

    bool takeFocus() {
        return waitFor([&] {
            XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
            XSync(dpy, False);
            return focused();
        });
    }
    bool focused() {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        return focus == win;
    }
    // A key typed as xdotool types it (XTEST), received here.
    bool typed(KeySym key) {
        const KeyCode code = XKeysymToKeycode(dpy, key);
        const long before = presses(code);
        XTestFakeKeyEvent(dpy, code, True, 0);
        XTestFakeKeyEvent(dpy, code, False, 0);
        return waitFor([&] { return presses(code) > before; }, 10000);
    }
    long presses(KeyCode code) {
        for (XEvent ev; XPending(dpy) > 0;)
            if (XNextEvent(dpy, &ev) == 0 && ev.type == KeyPress) keys.push_back(ev.xkey.keycode);
        return std::count(keys.begin(), keys.end(), code);
    }

    // A window's 32-bit list property (windows, atoms, a process id).
    std::vector<unsigned long> list(Window w, const char* name) {
        std::vector<unsigned long> out;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 4096, False, AnyPropertyType, &type, &format,
                           &count, &after, &data);
        const auto* items = reinterpret_cast<unsigned long*>(data);
        if (data && format == 32) out.assign(items, items + count);
        if (data) XFree(data);
        return out;
    }
    bool ownedBy(Window w, long pid) {
        return list(w, "_NET_WM_PID") == std::vector<unsigned long>{(unsigned long)pid};
    }
    // A viewable window of process pid of that size, anywhere in the tree (the window manager frames them).
    bool shows(long pid, int width, int height, Window top) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        bool found = false;
        if (!XQueryTree(dpy, top, &root, &parent, &children, &count)) return false;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
            found = (a.width == width && a.height == height && ownedBy(children[i], pid)) ||
                    shows(pid, width, height, children[i]);
        }
        if (children) XFree(children);
        return found;
    }
    // Windows of pid that the window manager lists without _NET_WM_STATE_SKIP_TASKBAR: the task list's.
    int inTaskList(long pid) {
        const unsigned long skip = XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", False);
        int n = 0;
        for (unsigned long w : list(DefaultRootWindow(dpy), "_NET_CLIENT_LIST")) {
            const auto states = list(w, "_NET_WM_STATE");
            n += ownedBy(w, pid) && std::count(states.begin(), states.end(), skip) == 0 ? 1 : 0;
        }
        return n;
    }

    Display* dpy;
    Window win = 0;
    std::vector<unsigned> keys;
};

TEST(PopupsUnderAWindowManager, NeverTakeTheKeyboardNorEnterTheTaskList) {
    TextField field;
    ASSERT_TRUE(field.takeFocus());
    AppProcess app;
    ASSERT_TRUE(app.ready());
    apptest::writeSettings({{NotifyClicks, 1.0f},
                            {ThumbForeAction, float(KeyboardShortcut)},
                            {ThumbForeKeyboardAction, 0.0f},  // "ESC KEY"
                            {EnableGraphicFx, 1.0f}},
                           app.settingsDir());
    HandSim sim;
    ASSERT_TRUE(sim.startFor(app, script));
    ASSERT_TRUE(app.start());
    const long pid = app.process.processId();
    const int height = DisplayHeight(field.dpy, DefaultScreen(field.dpy));

    // (popup, its size)
    const struct {
        const char* name;
        int width;
        int height;
    } popups[] = {
        {"splash", 800, 540}, {"balloon", 300, 80}, {"gestures", 980, 600}, {"edge banner", 50, height - 200}};
    for (const auto& popup : popups) {
        SCOPED_TRACE(popup.name);
        const Window root = DefaultRootWindow(field.dpy);
        const bool shown = waitFor([&] { return field.shows(pid, popup.width, popup.height, root); }, 60000);
        ASSERT_TRUE(shown) << app.output().constData();
        EXPECT_TRUE(field.typed(XK_a));
        EXPECT_TRUE(field.focused());
        EXPECT_EQ(field.inTaskList(pid), 0);
    }
    // Both pinches' Esc, the second while the first one's balloon was up.
    const KeyCode esc = XKeysymToKeycode(field.dpy, XK_Escape);
    EXPECT_TRUE(waitFor([&] { return field.presses(esc) == 2; }, 60000)) << app.output().constData();
    EXPECT_TRUE(app.output().contains("TRAY EVENT 10")) << app.output().constData();
    EXPECT_TRUE(field.focused());

    sim.process.kill();
    sim.process.waitForFinished(5000);
    EXPECT_EQ(app.quit(), 0) << app.output().constData();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
