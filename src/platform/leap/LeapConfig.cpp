#include "LeapConfig.h"

#include <atomic>

namespace Leap {
namespace detail {
// The one key the layer knows, read every frame by the controller and its listeners: an atomic,
// no lock and no lookup.
struct ConfigData {
    std::atomic<bool> interactionBoxAuto{false};
};
}  // namespace detail

Config::Config() : data_(std::make_shared<detail::ConfigData>()) {}

bool Config::getBool(std::string_view key) const {
    return key == "interaction_box_auto" && data_->interactionBoxAuto.load(std::memory_order_relaxed);
}

bool Config::isKnownKey(const std::string& key) { return key == "interaction_box_auto"; }

bool Config::setBool(const std::string& key, bool value) {
    // Keys nobody reads are not kept.
    if (!isKnownKey(key)) return false;
    data_->interactionBoxAuto.store(value, std::memory_order_relaxed);
    return true;
}

bool Config::save() { return true; }

}  // namespace Leap
