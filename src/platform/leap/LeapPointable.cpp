/*
 * Each accessor looks up its finger again in the shared frame by hand and finger index. When the
 * frame is null or the finger is missing, it returns a neutral value: -1, a zero vector, 0 or
 * false.
 */
#include "LeapPointable.h"

#include "LeapFrameData.h"

namespace Leap {

bool Pointable::isValid() const { return frame_ && frame_->finger(hand_, finger_) != nullptr; }

int Pointable::id() const {
    const RawFinger* f = frame_ ? frame_->finger(hand_, finger_) : nullptr;
    // For hand id 3, the thumb gives 30 and the pinky 34.
    return f ? frame_->hands[static_cast<size_t>(hand_)].raw.id * 10 + f->type : -1;
}

Vector Pointable::direction() const {
    const RawFinger* f = frame_ ? frame_->finger(hand_, finger_) : nullptr;
    return f ? (f->joints[4] - f->joints[3]).normalized() : Vector();
}

Vector Pointable::tipPosition() const {
    const RawFinger* f = frame_ ? frame_->finger(hand_, finger_) : nullptr;
    return f ? f->joints[4] : Vector();
}

float Pointable::length() const {
    const RawFinger* f = frame_ ? frame_->finger(hand_, finger_) : nullptr;
    if (!f) return 0.0f;
    // This sums the proximal, intermediate and distal bones; the metacarpal, from joints[0] to
    // joints[1], is left out.
    return f->joints[1].distanceTo(f->joints[2]) + f->joints[2].distanceTo(f->joints[3]) +
           f->joints[3].distanceTo(f->joints[4]);
}

float Pointable::width() const {
    const RawFinger* f = frame_ ? frame_->finger(hand_, finger_) : nullptr;
    return f ? f->width : 0.0f;
}

bool Pointable::isExtended() const {
    const RawFinger* f = frame_ ? frame_->finger(hand_, finger_) : nullptr;
    if (!f) return false;
    // A value the source reported, 0 or 1, wins over the joint geometry.
    if (f->extended >= 0) return f->extended != 0;
    // Proximal against distal bone: a curled finger bends well past this.
    constexpr float kMaxBendRadians = 0.6f;
    return (f->joints[2] - f->joints[1]).angleTo(f->joints[4] - f->joints[3]) < kMaxBendRadians;
}

}  // namespace Leap
