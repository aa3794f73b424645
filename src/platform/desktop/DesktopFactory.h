#pragma once

#include <functional>
#include <memory>

class Desktop;
class QObject;

// The desktop this session has, for the program to hand to its devices: X11 is the one there is.
class DesktopFactory {
public:
    // Whether the session has a desktop to drive at all.
    static bool reachable();
    static std::unique_ptr<Desktop> make();
    // Ends the program in order, once, when the desktop that make() gave goes away: onGone runs on
    // whichever thread found out, then the process ends with status 1 (XServerWatch). The watch
    // lives as long as the returned object; null for a desktop that cannot go away.
    static std::unique_ptr<QObject> watchLoss(Desktop& desktop, std::function<void()> onGone);
};
