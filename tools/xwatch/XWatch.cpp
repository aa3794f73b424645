#include "XWatch.h"

#include <poll.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace xwatch {

Watcher::~Watcher() {
    if (dpy_) XCloseDisplay(dpy_);
}

bool Watcher::open(const char* display, std::string& error) {
    dpy_ = XOpenDisplay(display);
    if (!dpy_) {
        error = "cannot open the X display";
        return false;
    }
    int event = 0;
    int err = 0;
    if (!XQueryExtension(dpy_, "XInputExtension", &opcode_, &event, &err)) {
        error = "the X server has no input extension";
        return false;
    }
    // 2.2: raw events arrive even while another client grabs the pointer.
    int major = 2;
    int minor = 2;
    if (XIQueryVersion(dpy_, &major, &minor) != Success) {
        error = "the X server's input extension is older than 2.2";
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XISelectEvents(dpy_, DefaultRootWindow(dpy_), &mask, 1);
    XSync(dpy_, False);
    return true;
}

std::vector<ButtonEvent> Watcher::read(int timeoutMs) {
    std::vector<ButtonEvent> out;
    if (!dpy_) return out;
    XFlush(dpy_);
    if (XPending(dpy_) == 0 && timeoutMs > 0) {
        pollfd p = {ConnectionNumber(dpy_), POLLIN, 0};
        ::poll(&p, 1, timeoutMs);
    }
    while (XPending(dpy_) > 0) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        XGenericEventCookie* cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != opcode_ || !XGetEventData(dpy_, cookie)) continue;
        if (cookie->evtype == XI_RawButtonPress || cookie->evtype == XI_RawButtonRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            ButtonEvent e;
            e.press = cookie->evtype == XI_RawButtonPress;
            e.button = raw->detail;
            out.push_back(e);
        }
        XFreeEventData(dpy_, cookie);
    }
    return out;
}

bool Watcher::pointer(int* x, int* y, unsigned* mask) {
    if (!dpy_) return false;
    Window root = 0;
    Window child = 0;
    int wx = 0;
    int wy = 0;
    unsigned m = 0;
    if (!XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, x, y, &wx, &wy, &m)) return false;
    if (mask) *mask = m;
    return true;
}

std::vector<int> Watcher::keysDown() {
    std::vector<int> keys;
    if (!dpy_) return keys;
    char map[32] = {};
    XQueryKeymap(dpy_, map);
    for (int k = 0; k < 256; ++k)
        if (map[k / 8] & (1 << (k % 8))) keys.push_back(k);
    return keys;
}

void Watcher::warp(int x, int y) {
    if (!dpy_) return;
    XWarpPointer(dpy_, None, DefaultRootWindow(dpy_), 0, 0, 0, 0, x, y);
    XSync(dpy_, False);
}

int Watcher::screenWidth() const { return dpy_ ? DisplayWidth(dpy_, DefaultScreen(dpy_)) : 0; }

int Watcher::screenHeight() const { return dpy_ ? DisplayHeight(dpy_, DefaultScreen(dpy_)) : 0; }

int Watcher::fd() const { return dpy_ ? ConnectionNumber(dpy_) : -1; }

std::string describe(const ButtonEvent& e) {
    if (e.button == 4 || e.button == 5) {
        if (!e.press) return std::string();
        return e.button == 4 ? "wheel up" : "wheel down";
    }
    if (e.button == 6 || e.button == 7) {
        if (!e.press) return std::string();
        return e.button == 6 ? "wheel left" : "wheel right";
    }
    return std::string(e.press ? "press " : "release ") + std::to_string(e.button);
}

}  // namespace xwatch
