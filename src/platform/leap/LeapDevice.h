#pragma once

namespace Leap {

class Device {
public:
    Device() = default;
    Device(bool embedded, bool streaming) : valid_(true), embedded_(embedded), streaming_(streaming) {}

    bool isValid() const { return valid_; }
    // Built into the computer (and switched on or off by the user) rather than plugged in.
    bool isEmbedded() const { return embedded_; }
    bool isStreaming() const { return streaming_; }

private:
    bool valid_ = false;
    bool embedded_ = false;
    bool streaming_ = false;
};

}  // namespace Leap
