#pragma once
#include "LeapVector.h"

namespace Leap {

// The box of space above the device that maps onto the screen. Default-constructed it is the
// layer's fixed box, so code that reads it before any frame still gets usable sizes.
class InteractionBox {
public:
    static constexpr float DEFAULT_CENTER_Y = 200.0f;
    static constexpr float DEFAULT_WIDTH = 235.0f;
    static constexpr float DEFAULT_HEIGHT = 235.0f;
    static constexpr float DEFAULT_DEPTH = 147.0f;

    InteractionBox() = default;
    InteractionBox(const Vector& center, float width, float height, float depth)
        : center_(center), width_(width), height_(height), depth_(depth) {}

    bool isValid() const { return width_ > 0.0f && height_ > 0.0f && depth_ > 0.0f; }
    Vector center() const { return center_; }
    float width() const { return width_; }
    float height() const { return height_; }
    float depth() const { return depth_; }

private:
    Vector center_{0.0f, DEFAULT_CENTER_Y, 0.0f};
    float width_ = DEFAULT_WIDTH;
    float height_ = DEFAULT_HEIGHT;
    float depth_ = DEFAULT_DEPTH;
};

}  // namespace Leap
