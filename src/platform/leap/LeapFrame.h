#pragma once
#include "LeapGestureList.h"
#include "LeapHandList.h"
#include "LeapInteractionBox.h"

#include <cstdint>

namespace Leap {

namespace detail {
class ControllerImpl;
}

class Frame {
public:
    // An invalid frame: what frame(n) gives for a frame no longer kept.
    Frame() = default;

    bool isValid() const { return frame_ != nullptr; }
    int64_t id() const;
    // Microseconds on the service's clock.
    int64_t timestamp() const;
    HandList hands() const { return HandList(frame_); }
    GestureList gestures() const { return GestureList(frame_); }
    InteractionBox interactionBox() const;
    float currentFramesPerSecond() const;

private:
    friend class Hand;
    friend class Controller;
    friend class TestDriver;
    friend struct detail::FrameData;
    friend class detail::ControllerImpl;
    explicit Frame(detail::FrameRef frame) : frame_(std::move(frame)) {}
    detail::FrameRef frame_;
};

}  // namespace Leap
