/*
 * Builds the X11 desktop and, for that desktop only, the watch that ends the program when the X
 * server goes away.
 */
#include "DesktopFactory.h"

#include <QObject>

#include "X11Backend.h"
#include "XServerWatch.h"

bool DesktopFactory::reachable() { return X11Backend::serverReachable(); }

std::unique_ptr<Desktop> DesktopFactory::make() { return std::make_unique<X11Backend>(); }

std::unique_ptr<QObject> DesktopFactory::watchLoss(Desktop& desktop, std::function<void()> onGone) {
    // Only an X11Backend can be watched; a test's own Desktop gets null and no watch.
    auto* x11 = dynamic_cast<X11Backend*>(&desktop);
    if (x11 == nullptr) return nullptr;
    return std::make_unique<XServerWatch>(*x11, std::move(onGone));
}
