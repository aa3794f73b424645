/*
 * Reads a circle's values from the shared frame data at the gesture's index. A gesture of another
 * type loses its frame and index, and each accessor then returns zero or an empty value.
 */
#include "LeapCircleGesture.h"

#include "LeapFrameData.h"

namespace Leap {

CircleGesture::CircleGesture(const Gesture& gesture) : Gesture(gesture) {
    if (gesture.type() != TYPE_CIRCLE) {
        frame_.reset();
        index_ = -1;
    }
}

float CircleGesture::progress() const { return isValid() ? frame_->gesture(index_)->progress : 0.0f; }

float CircleGesture::radius() const { return isValid() ? frame_->gesture(index_)->radius : 0.0f; }

Vector CircleGesture::center() const { return isValid() ? frame_->gesture(index_)->center : Vector(); }

Vector CircleGesture::normal() const { return isValid() ? frame_->gesture(index_)->normal : Vector(); }

// The recognizer stores hand and finger as positions in the frame's lists.
Pointable CircleGesture::pointable() const {
    if (!isValid()) return Pointable();
    const detail::GestureData* g = frame_->gesture(index_);
    return Pointable(frame_, g->hand, g->finger);
}

}  // namespace Leap
