/*
 * Forwards each Controller call to the ControllerImpl it owns, which runs the callback thread,
 * event queue and frame history. The constructors only turn their argument into a TrackingSource
 * before that impl is built. servicePath works out the default socket location from the
 * environment and the user id.
 */
#include "LeapController.h"

#include "LeapControllerImpl.h"

#include <unistd.h>

#include <cstdlib>

namespace Leap {

Controller::Controller() : Controller(TrackingSource::chosen()) {}

// An empty path maps to a default-constructed TrackingSource rather than a socket source; any
// other path becomes a ServiceSocket source.
Controller::Controller(const std::string& socketPath)
    : Controller(socketPath.empty() ? TrackingSource{}
                                    : TrackingSource{TrackingSource::Kind::ServiceSocket, socketPath}) {}

// The impl keeps this reference and hands it to every listener callback, so the controller has to
// stay at one address: copies are deleted and no move is declared.
Controller::Controller(const TrackingSource& source) : impl_(std::make_unique<detail::ControllerImpl>(*this, source)) {}

Controller::~Controller() = default;

bool Controller::addListener(Listener& listener) { return impl_->addListener(listener); }

bool Controller::removeListener(Listener& listener) { return impl_->removeListener(listener); }

Frame Controller::frame(int history) const { return impl_->frame(history); }

Config Controller::config() const { return impl_->config(); }

DeviceList Controller::devices() const { return impl_->devices(); }

bool Controller::isConnected() const { return impl_->isConnected(); }

bool Controller::isServiceConnected() const { return impl_->isServiceConnected(); }

int Controller::policyFlags() const { return impl_->policyFlags(); }

void Controller::setPolicyFlags(int flags) const { impl_->setPolicyFlags(flags); }

void Controller::enableGesture(Gesture::Type type, bool enable) const { impl_->enableGesture(type, enable); }

bool Controller::isGestureEnabled(Gesture::Type type) const { return impl_->isGestureEnabled(type); }

std::string Controller::servicePath() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    // An unset or empty XDG_RUNTIME_DIR falls through to a directory under /tmp named with the
    // real user id, so each user gets a separate socket.
    if (xdg && *xdg) return std::string(xdg) + "/velmo-tracking.sock";
    return "/tmp/velmo-" + std::to_string(getuid()) + "/velmo-tracking.sock";
}

}  // namespace Leap
