#pragma once

#include <functional>

// What the desktop does for the pointer device, the keyboard and the displays, in the program's
// words: pointer motion in desktop pixels (the whole desktop, origin at its top-left corner),
// buttons by name, wheel notches, keys as Qt key codes, the desktop's size and the cursor.
// DesktopFactory makes the one this session has; tests hand their own. Every call may come from
// any thread.
class Desktop {
public:
    enum class Button { Left, Middle, Right };
    // How the current keyboard layout types a key: not at all, alone, or with Shift held.
    enum class KeyReach { NoKey, Plain, Shifted };

    virtual ~Desktop() = default;

    // Size of the whole desktop (0 x 0 and false without one).
    virtual bool rootSize(int* width, int* height) = 0;

    // Pointer, desktop pixels; a motion beyond the desktop stops at its edge.
    virtual bool moveTo(long long x, long long y) = 0;
    virtual bool queryPointer(int* x, int* y) = 0;
    virtual bool button(Button button, bool press) = 0;
    // One wheel notch, forward (away from the user) or downward.
    virtual bool wheelNotch(bool forward) = 0;
    // Idempotent: a show without a hide asks nothing of the desktop.
    virtual bool setCursorHidden(bool hidden) = 0;
    virtual bool isCursorHidden() const = 0;

    // Keys by their Qt key code (Qt::Key_Control, Qt::Key_F9, Qt::Key_A, Qt::Key_Exclam), as Qt
    // names them in key events here: Qt::Key_Meta is the Super (logo) key. Qt::Key_A types a
    // lower-case a; Shift is a key of its own, and Shifted says when a key needs it.
    virtual KeyReach keyReach(int key) = 0;
    // A release lets go of what the key's press put down, whatever the layout did meanwhile.
    virtual bool key(int key, bool press) = 0;

    // A write scope on the calling thread: its pointer and key requests go out together when the
    // outermost scope ends, so a frame's motion and click arrive in the same turn. Other threads
    // are not held back.
    virtual void beginWrite() = 0;
    virtual void endWrite() = 0;
    // Runs fn once this thread's write scope has gone out, or now outside one: waking another
    // thread (a sound, a tray balloon) then does not put the frame's input behind its turn.
    virtual void afterWrite(std::function<void()> fn) = 0;

    // One write scope for the lifetime of the object.
    class Batch {
    public:
        explicit Batch(Desktop& desktop) : desktop_(desktop) { desktop_.beginWrite(); }
        ~Batch() { desktop_.endWrite(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Desktop& desktop_;
    };
};
