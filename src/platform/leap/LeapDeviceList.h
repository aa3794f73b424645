/*
 * Holds a snapshot of devices by value; begin and end walk indices 0 to count() through the shared
 * ListIterator, and each step calls operator[].
 */
#pragma once
#include "LeapDevice.h"
#include "LeapFrameRef.h"

#include <vector>

namespace Leap {

class DeviceList {
public:
    DeviceList() = default;
    explicit DeviceList(std::vector<Device> devices) : devices_(std::move(devices)) {}

    int count() const { return static_cast<int>(devices_.size()); }
    bool isEmpty() const { return devices_.empty(); }
    Device operator[](int index) const {
        // A negative or too large index gives a default Device, whose isValid() is false.
        return index >= 0 && index < count() ? devices_[static_cast<size_t>(index)] : Device();
    }

    using const_iterator = detail::ListIterator<DeviceList, Device>;
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, count()); }

private:
    std::vector<Device> devices_;
};

}  // namespace Leap
