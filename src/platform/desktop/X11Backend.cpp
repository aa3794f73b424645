/*
 * Drives the X server through one Display that Impl opens on first use, with each operation taking
 * Impl's mutex and calling open() first, so whichever thread comes first makes the connection.
 * Pointer, button and key requests go out through XTest and are flushed by flushLocked, which
 * holds the flush back while the calling thread is in a write scope begun on this backend;
 * endWrite then flushes once and runs the callbacks that afterWrite queued. Keysym lookups are
 * cached in Impl and dropped when drainEvents reads a keymap change. Process-wide atomics record
 * which displays are ours, the error count and whether the server was lost, after which open()
 * refuses and no request goes out.
 */
#include "X11Backend.h"

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "X11Keysyms.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace {

// Xlib keeps one error handler per process; ours logs errors of our connections (one per backend:
// the program has one, a test may have a few) and hands the others to whoever was there before.
constexpr int kMaxBackends = 8;
// A null slot is free; when all slots are taken a display goes unrecorded and its errors are
// treated as another client's.
std::atomic<Display*> gOurDisplays[kMaxBackends];

bool isOurs(Display* dpy) {
    for (auto& d : gOurDisplays)
        if (d.load() == dpy) return true;
    return false;
}

// The compare-exchange claims the first null slot, so two backends registering at once never take
// the same one.
void registerDisplay(Display* dpy) {
    for (auto& d : gOurDisplays) {
        Display* none = nullptr;
        if (d.compare_exchange_strong(none, dpy)) return;
    }
}

void unregisterDisplay(Display* dpy) {
    for (auto& d : gOurDisplays) {
        Display* was = dpy;
        if (d.compare_exchange_strong(was, nullptr)) return;
    }
}
// These are shared by every backend of the process: one loss marks them all lost.
std::atomic<int> gErrors{0};
XErrorHandler gPreviousHandler = nullptr;
std::atomic<bool> gLost{false};
std::atomic<X11Backend::LostHandler> gLostHandler{nullptr};

// Xlib's I/O error handler, for every connection of the process; the warning is printed once, but
// the lost handler runs on each call.
int onConnectionBroken(Display* dpy) {
    const bool own = isOurs(dpy);
    const bool first = !gLost.exchange(true);
    if (first) qWarning("X11 BACKEND: THE X SERVER CONNECTION BROKE");
    if (X11Backend::LostHandler handler = gLostHandler.load()) handler(own);
    return 0;
}

// Returning lets the call that found the connection broken fail instead of ending the process.
void keepRunning(Display*, void*) {}

int logXError(Display* dpy, XErrorEvent* e) {
    // Errors of other clients' connections go to the handler that was installed before, when there
    // is one.
    if (!isOurs(dpy) && gPreviousHandler) return gPreviousHandler(dpy, e);
    char text[256] = {0};
    XGetErrorText(dpy, e->error_code, text, sizeof text - 1);
    qWarning("X ERROR: %s (request %d.%d, resource 0x%lx)", text, int(e->request_code), int(e->minor_code),
             e->resourceid);
    gErrors.fetch_add(1);
    return 0;
}

struct KeyEntry {
    int keycode;
    bool shifted;
};

// XTest's coordinates are 16-bit; the server clamps to the screen from there.
constexpr long long kMaxCoordinate = 32767;
constexpr std::chrono::milliseconds kPointerRecheck{250};

// This thread's write scope: its depth, the backend it was begun on (whose requests it holds
// back) and whether any are waiting.
thread_local int tBatchDepth = 0;
thread_local const void* tBatchBackend = nullptr;
thread_local bool tBatchPending = false;
thread_local std::vector<std::function<void()>> tAfterWrite;

}  // namespace

struct X11Backend::Impl {
    std::mutex mutex;
    // Set on the first attempt, so a failed open is not retried until shut() clears it.
    bool tried = false;
    Display* dpy = nullptr;
    Window root = 0;
    bool xtest = false;
    bool xfixes = false;
    bool xkb = false;
    int xkbEventBase = 0;
    XkbDescPtr keymap = nullptr;
    bool cursorHidden = false;
    // Where our last motion put the pointer (or a query found it), and when that was last checked.
    long long pointerX = -1, pointerY = -1;
    std::chrono::steady_clock::time_point pointerChecked;
    std::unordered_map<unsigned long, KeyEntry> keys;
    // Qt key -> the keycode its press put down, for its release.
    std::unordered_map<int, int> pressed;

    // Called with the lock held.
    bool open() {
        // After a loss the server is never touched again, not even to reopen.
        if (gLost.load()) return false;
        if (dpy) return true;
        if (tried) return false;
        tried = true;
        dpy = XOpenDisplay(nullptr);
        if (!dpy) {
            qWarning("X11 BACKEND: CANNOT OPEN DISPLAY");
            return false;
        }
        registerDisplay(dpy);
        XErrorHandler previous = XSetErrorHandler(logXError);
        // With a second backend the previous handler is already logXError; storing it would make
        // logXError forward to itself.
        if (previous != logXError) gPreviousHandler = previous;
        XSetIOErrorHandler(onConnectionBroken);
        // Makes Xlib return from the broken call instead of ending the process, for this
        // connection only.
        XSetIOErrorExitHandler(dpy, keepRunning, nullptr);
        root = DefaultRootWindow(dpy);
        int a, b, c, d;
        xtest = XTestQueryExtension(dpy, &a, &b, &c, &d);
        xfixes = XFixesQueryExtension(dpy, &a, &b);
        // major and minor go in as the compiled-in Xkb version and come back as the server's.
        int major = XkbMajorVersion, minor = XkbMinorVersion, opcode, error;
        xkb = XkbQueryExtension(dpy, &opcode, &xkbEventBase, &error, &major, &minor);
        if (xkb) {
            // Asks for map and keyboard changes so drainEvents learns when cached keycodes go
            // stale.
            const unsigned int events = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
            XkbSelectEvents(dpy, XkbUseCoreKbd, events, events);
        }
        // The connection still counts as open; every XTest operation then fails on its own check.
        if (!xtest) qWarning("X11 BACKEND: NO XTEST EXTENSION");
        return true;
    }

    void shut() {
        if (!dpy) {
            tried = false;
            return;
        }
        // The hidden cursor is shown again only while the server is still reachable.
        if (cursorHidden && xfixes && !gLost.load()) XFixesShowCursor(dpy, root);
        cursorHidden = false;
        if (keymap) XkbFreeKeyboard(keymap, 0, True);
        keymap = nullptr;
        keys.clear();
        unregisterDisplay(dpy);
        XCloseDisplay(dpy);
        dpy = nullptr;
        pointerX = pointerY = -1;
        tried = false;
    }

    // Reads what the server sent us: only keymap changes matter.
    void drainEvents() {
        // XPending does not block; every queued event is read and all but keymap changes are
        // discarded.
        while (XPending(dpy) > 0) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MappingNotify) {
                // Xlib's own core mapping is refreshed too, so the fallback lookup sees the new
                // layout.
                XRefreshKeyboardMapping(&ev.xmapping);
                dropKeymap();
            } else if (xkb && ev.type == xkbEventBase) {
                dropKeymap();
            }
        }
    }

    void dropKeymap() {
        keys.clear();
        if (keymap) XkbFreeKeyboard(keymap, 0, True);
        keymap = nullptr;
    }

    // Level of the key type that Shift alone selects, -1 when Shift selects none.
    static int shiftLevel(XkbKeyTypePtr type) {
        // A two-level key type whose map entry is Shift alone gives level 1; a type with no such
        // entry gives -1.
        for (int i = 0; i < type->map_count; ++i) {
            const XkbKTMapEntryRec& e = type->map[i];
            if (e.active && e.mods.mask == ShiftMask) return e.level;
        }
        return -1;
    }

    // Caches misses as keycode 0 too, so an unknown keysym is not searched again until the keymap
    // changes.
    KeyEntry lookup(unsigned long keysym) {
        if (keysym == NoSymbol) return KeyEntry{0, false};
        drainEvents();
        auto found = keys.find(keysym);
        if (found != keys.end()) return found->second;
        KeyEntry result{0, false};
        // Fetched lazily and kept until dropKeymap frees it.
        if (!keymap && xkb) keymap = XkbGetMap(dpy, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
        if (keymap) {
            // Level 0 anywhere wins over a shifted level, lowest keycode first.
            for (int pass = 0; pass < 2 && result.keycode == 0; ++pass) {
                for (int kc = keymap->min_key_code; kc <= keymap->max_key_code; ++kc) {
                    if (XkbKeyNumGroups(keymap, kc) < 1) continue;
                    int level = 0;
                    if (pass == 1) {
                        level = shiftLevel(XkbKeyKeyType(keymap, kc, 0));
                        // Level 0 was covered in pass 0, and -1 means Shift selects nothing.
                        if (level <= 0) continue;
                    }
                    // Keys narrower than the level have no symbol there.
                    if (level >= XkbKeyGroupWidth(keymap, kc, 0)) continue;
                    if (XkbKeySymEntry(keymap, kc, level, 0) == keysym) {
                        result = KeyEntry{kc, pass == 1};
                        break;
                    }
                }
            }
        } else {
            // Without Xkb the core mapping is used, and only column 0 (plain) or 1 (shifted) of
            // group 0 is accepted.
            const KeyCode kc = XKeysymToKeycode(dpy, keysym);
            if (kc) {
                if (XkbKeycodeToKeysym(dpy, kc, 0, 0) == keysym) {
                    result = KeyEntry{kc, false};
                } else if (XkbKeycodeToKeysym(dpy, kc, 0, 1) == keysym) {
                    result = KeyEntry{kc, true};
                }
            }
        }
        keys.emplace(keysym, result);
        return result;
    }
};

// No connection is made yet; the first operation opens it.
X11Backend::X11Backend() : d_(new Impl) {}

// Uses its own short-lived connection, independent of any backend.
bool X11Backend::serverReachable() {
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return false;
    XCloseDisplay(dpy);
    return true;
}

X11Backend::~X11Backend() {
    // close() shows a hidden cursor before the connection goes.
    close();
    delete d_;
}

// May open the connection as a side effect.
bool X11Backend::isOpen() const {
    std::lock_guard<std::mutex> lock(d_->mutex);
    return d_->open();
}

bool X11Backend::rootSize(int* width, int* height) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    *width = 0;
    *height = 0;
    if (!d_->open()) return false;
    Window rootReturn;
    int x, y;
    unsigned int w, h, border, depth;
    if (!XGetGeometry(d_->dpy, d_->root, &rootReturn, &x, &y, &w, &h, &border, &depth)) return false;
    *width = int(w);
    *height = int(h);
    return true;
}

bool X11Backend::moveTo(long long x, long long y) {
    // Clamped before locking: -5 becomes 0 and 40000 becomes 32767.
    x = std::clamp(x, 0LL, kMaxCoordinate);
    y = std::clamp(y, 0LL, kMaxCoordinate);
    std::lock_guard<std::mutex> lock(d_->mutex);
    if (!d_->open() || !d_->xtest) return false;
    const auto now = std::chrono::steady_clock::now();
    // A repeated target sends nothing for up to 250 ms; after that one query decides, and a
    // pointer moved elsewhere by something else is sent back to the target.
    if (x == d_->pointerX && y == d_->pointerY) {
        // No motion to where the pointer already is. Something else may have moved it meanwhile: a
        // look now and then (one round trip) lets a still hand take it back.
        if (now - d_->pointerChecked < kPointerRecheck) return true;
        d_->pointerChecked = now;
        Window rootReturn, child;
        int rx = 0, ry = 0, wx, wy;
        unsigned int m = 0;
        if (XQueryPointer(d_->dpy, d_->root, &rootReturn, &child, &rx, &ry, &wx, &wy, &m) && rx == x && ry == y)
            return true;
    }
    // Screen -1 means the current screen.
    XTestFakeMotionEvent(d_->dpy, -1, int(x), int(y), CurrentTime);
    flushLocked();
    d_->pointerX = x;
    d_->pointerY = y;
    d_->pointerChecked = now;
    return true;
}

bool X11Backend::queryPointer(int* x, int* y) { return queryPointer(x, y, nullptr); }

bool X11Backend::queryPointer(int* x, int* y, unsigned int* mask) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    if (!d_->open()) return false;
    Window rootReturn, child;
    int rx = 0, ry = 0, wx, wy;
    unsigned int m = 0;
    const bool ok = XQueryPointer(d_->dpy, d_->root, &rootReturn, &child, &rx, &ry, &wx, &wy, &m);
    if (!ok) return false;
    // Refreshing the cached position lets moveTo's repeated-target check compare against where the
    // pointer really is.
    d_->pointerX = rx;
    d_->pointerY = ry;
    d_->pointerChecked = std::chrono::steady_clock::now();
    *x = rx;
    *y = ry;
    if (mask) *mask = m;
    return true;
}

bool X11Backend::button(Button button, bool press) {
    switch (button) {
    case Button::Left:
        return xButton(1, press);
    case Button::Middle:
        return xButton(2, press);
    case Button::Right:
        return xButton(3, press);
    }
    return false;
}

bool X11Backend::xButton(int xButton, bool press) {
    // X button numbers fit in one byte, 1 to 255.
    if (xButton < 1 || xButton > 255) return false;
    std::lock_guard<std::mutex> lock(d_->mutex);
    if (!d_->open() || !d_->xtest) return false;
    XTestFakeButtonEvent(d_->dpy, unsigned(xButton), press ? True : False, CurrentTime);
    flushLocked();
    return true;
}

bool X11Backend::wheelNotch(bool forward) {
    const unsigned int b = forward ? 4 : 5;
    std::lock_guard<std::mutex> lock(d_->mutex);
    if (!d_->open() || !d_->xtest) return false;
    // Press and release share one flush, so the notch reaches the server as one tap.
    XTestFakeButtonEvent(d_->dpy, b, True, CurrentTime);
    XTestFakeButtonEvent(d_->dpy, b, False, CurrentTime);
    flushLocked();
    return true;
}

bool X11Backend::setCursorHidden(bool hidden) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    if (!d_->open() || !d_->xfixes) return false;
    // A repeated call sends nothing, so hides and shows never pile up at the server.
    if (d_->cursorHidden == hidden) return true;
    if (hidden) {
        XFixesHideCursor(d_->dpy, d_->root);
    } else {
        XFixesShowCursor(d_->dpy, d_->root);
    }
    // Flushed at once rather than through flushLocked, so a write scope does not hold it back.
    XFlush(d_->dpy);
    d_->cursorHidden = hidden;
    return true;
}

bool X11Backend::isCursorHidden() const {
    std::lock_guard<std::mutex> lock(d_->mutex);
    return d_->cursorHidden;
}

Desktop::KeyReach X11Backend::keyReach(int key) {
    bool shifted = false;
    // A keysym that no key types gives NoKey.
    if (keycodeForKeysym(X11Keysyms::forQtKey(key), &shifted) == 0) return KeyReach::NoKey;
    return shifted ? KeyReach::Shifted : KeyReach::Plain;
}

bool X11Backend::key(int key, bool press) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    if (!d_->open() || !d_->xtest) return false;
    int keycode = 0;
    const auto held = d_->pressed.find(key);
    // A release uses the keycode its press went down on, so a keymap change in between still
    // releases the same key; a release without a recorded press is looked up afresh.
    if (!press && held != d_->pressed.end()) {
        keycode = held->second;
        d_->pressed.erase(held);
    } else {
        keycode = d_->lookup(X11Keysyms::forQtKey(key)).keycode;
        if (press && keycode != 0) d_->pressed[key] = keycode;
    }
    // X keycodes run from 8 to 255; 0 means the lookup found no key.
    if (keycode < 8 || keycode > 255) return false;
    XTestFakeKeyEvent(d_->dpy, unsigned(keycode), press ? True : False, CurrentTime);
    flushLocked();
    return true;
}

int X11Backend::keycodeForKeysym(unsigned long keysym, bool* shifted) {
    // shifted is cleared first, so it is false on every early return.
    if (shifted) *shifted = false;
    if (keysym == NoSymbol) return 0;
    std::lock_guard<std::mutex> lock(d_->mutex);
    if (!d_->open()) return 0;
    const KeyEntry e = d_->lookup(keysym);
    if (shifted) *shifted = e.shifted;
    return e.keycode;
}

bool X11Backend::xKey(int keycode, bool press) {
    if (keycode < 8 || keycode > 255) return false;
    std::lock_guard<std::mutex> lock(d_->mutex);
    if (!d_->open() || !d_->xtest) return false;
    XTestFakeKeyEvent(d_->dpy, unsigned(keycode), press ? True : False, CurrentTime);
    flushLocked();
    return true;
}

bool X11Backend::queryKeymap(unsigned char bits[32]) {
    // Cleared first, so a failure reports no key down.
    std::fill(bits, bits + 32, 0);
    std::lock_guard<std::mutex> lock(d_->mutex);
    if (!d_->open()) return false;
    char keys[32];
    XQueryKeymap(d_->dpy, keys);
    std::copy(keys, keys + 32, bits);
    return true;
}

bool X11Backend::isXKeyDown(int keycode) {
    unsigned char bits[32];
    if (keycode < 0 || keycode > 255 || !queryKeymap(bits)) return false;
    // Keycode 38 reads bit 6 of byte 4.
    return (bits[keycode / 8] >> (keycode % 8)) & 1;
}

// Blocks for a full round trip.
void X11Backend::sync() {
    std::lock_guard<std::mutex> lock(d_->mutex);
    if (d_->open()) XSync(d_->dpy, False);
}

int X11Backend::connectionFd() {
    std::lock_guard<std::mutex> lock(d_->mutex);
    return d_->open() ? ConnectionNumber(d_->dpy) : -1;
}

// Returns false once lost, even when events were drained.
bool X11Backend::readEvents() {
    std::lock_guard<std::mutex> lock(d_->mutex);
    if (d_->open()) d_->drainEvents();
    return !gLost.load();
}

void X11Backend::setLostHandler(LostHandler handler) { gLostHandler.store(handler); }

// Process-wide: every backend stops sending from here on.
void X11Backend::abandon() { gLost.store(true); }

bool X11Backend::isLost() const { return gLost.load(); }

int X11Backend::errorCount() const { return gErrors.load(); }

void X11Backend::flushLocked() {
    // Only a scope begun on this backend defers; requests wait in Xlib's buffer until endWrite.
    if (tBatchDepth > 0 && tBatchBackend == this) {
        tBatchPending = true;
        return;
    }
    XFlush(d_->dpy);
}

void X11Backend::beginWrite() {
    // Nested begins only deepen the scope; the backend stays the one the outermost begin named.
    if (tBatchDepth++ == 0) tBatchBackend = this;
}

void X11Backend::endWrite() {
    // An end without a begin is ignored, and inner ends only count down.
    if (tBatchDepth <= 0 || --tBatchDepth > 0) return;
    tBatchBackend = nullptr;
    if (tBatchPending) {
        tBatchPending = false;
        // endWrite runs without the lock, so it takes it here; dpy may have been closed since the
        // requests were queued.
        std::lock_guard<std::mutex> lock(d_->mutex);
        if (d_->dpy && !gLost.load()) XFlush(d_->dpy);
    }
    if (tAfterWrite.empty()) return;
    std::vector<std::function<void()>> calls;
    // Swapping first lets a callback that calls afterWrite run it at once, since the depth is
    // already 0, without touching the vector being iterated.
    calls.swap(tAfterWrite);
    for (auto& fn : calls) fn();
}

void X11Backend::afterWrite(std::function<void()> fn) {
    // Outside a scope the callback runs at once on the calling thread.
    if (tBatchDepth > 0) {
        tAfterWrite.push_back(std::move(fn));
    } else {
        fn();
    }
}

void X11Backend::close() {
    // The next operation reopens the connection, since shut() clears tried.
    std::lock_guard<std::mutex> lock(d_->mutex);
    d_->shut();
}
