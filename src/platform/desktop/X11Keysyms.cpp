/*
 * Maps a Qt key code to an X keysym in a fixed order: the named-key table first, then arithmetic
 * over the F-key, ASCII and Latin-1 ranges, with 0 when nothing matches.
 */
#include "X11Keysyms.h"

#include <Qt>

#define XK_MISCELLANY
#define XK_LATIN1
#define XK_XKB_KEYS
#include <X11/keysymdef.h>

namespace {

// Multimedia keysyms (XF86keysym.h).
constexpr unsigned long kAudioLowerVolume = 0x1008FF11;
constexpr unsigned long kAudioMute = 0x1008FF12;
constexpr unsigned long kAudioRaiseVolume = 0x1008FF13;

struct NamedKey {
    int qtKey;
    unsigned long keysym;
};

// Searched front to back, so the first entry with a matching Qt key wins; several Qt keys may
// share a keysym, as Return and Enter both give XK_Return.
const NamedKey kNamedKeys[] = {
    {Qt::Key_Escape, XK_Escape},
    {Qt::Key_Tab, XK_Tab},
    {Qt::Key_Backtab, XK_ISO_Left_Tab},
    {Qt::Key_Backspace, XK_BackSpace},
    {Qt::Key_Return, XK_Return},
    {Qt::Key_Enter, XK_Return},
    {Qt::Key_Insert, XK_Insert},
    {Qt::Key_Delete, XK_Delete},
    {Qt::Key_Pause, XK_Pause},
    {Qt::Key_Print, XK_Print},
    {Qt::Key_SysReq, XK_Sys_Req},
    {Qt::Key_Clear, XK_Clear},
    {Qt::Key_Home, XK_Home},
    {Qt::Key_End, XK_End},
    {Qt::Key_Left, XK_Left},
    {Qt::Key_Up, XK_Up},
    {Qt::Key_Right, XK_Right},
    {Qt::Key_Down, XK_Down},
    {Qt::Key_PageUp, XK_Page_Up},
    {Qt::Key_PageDown, XK_Page_Down},
    {Qt::Key_Shift, XK_Shift_L},
    {Qt::Key_Control, XK_Control_L},
    {Qt::Key_Meta, XK_Super_L},
    {Qt::Key_Alt, XK_Alt_L},
    {Qt::Key_CapsLock, XK_Caps_Lock},
    {Qt::Key_NumLock, XK_Num_Lock},
    {Qt::Key_ScrollLock, XK_Scroll_Lock},
    {Qt::Key_Super_L, XK_Super_L},
    {Qt::Key_Super_R, XK_Super_R},
    {Qt::Key_Menu, XK_Menu},
    {Qt::Key_Hyper_L, XK_Hyper_L},
    {Qt::Key_Hyper_R, XK_Hyper_R},
    {Qt::Key_Help, XK_Help},
    {Qt::Key_Space, XK_space},
    {Qt::Key_VolumeDown, kAudioLowerVolume},
    {Qt::Key_VolumeMute, kAudioMute},
    {Qt::Key_VolumeUp, kAudioRaiseVolume},
    {0x010000E1, XK_Shift_R},
};

}  // namespace

namespace X11Keysyms {

unsigned long forQtKey(int key) {
    for (const NamedKey& k : kNamedKeys) {
        if (k.qtKey == key) return k.keysym;
    }
    // Both sides number F1 to F35 contiguously, so an offset carries over: Qt::Key_F5 gives XK_F1
    // + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return XK_F1 + (key - Qt::Key_F1);
    // Qt names a letter by its upper-case code; adding 32 gives the lower-case code, which is the
    // letter's keysym: 'A' (65) gives 97, XK_a.
    if (key >= 'A' && key <= 'Z') return static_cast<unsigned long>(key + 32);
    // Checked after the letters, so only the rest of printable ASCII keeps its own code as its
    // keysym.
    if (key >= 0x21 && key <= 0x7E) return static_cast<unsigned long>(key);
    // Latin-1: upper-case letters as their lower-case keysyms (0xD7 is the multiplication sign).
    if (key >= 0xC0 && key <= 0xDE && key != 0xD7) return static_cast<unsigned long>(key + 0x20);
    // Left over here are 0xA0 to 0xBF, 0xD7 and 0xDF to 0xFF, each its own keysym.
    if (key >= 0xA0 && key <= 0xFF) return static_cast<unsigned long>(key);
    // Reached by 0x7F to 0x9F, by control codes other than those in the table, and by any other Qt
    // key not listed.
    return 0;
}

}  // namespace X11Keysyms
