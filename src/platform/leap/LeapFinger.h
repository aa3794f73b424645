#pragma once
#include "LeapBone.h"
#include "LeapFrameData.h"
#include "LeapPointable.h"

namespace Leap {

class Finger : public Pointable {
public:
    enum Type { TYPE_THUMB = 0, TYPE_INDEX = 1, TYPE_MIDDLE = 2, TYPE_RING = 3, TYPE_PINKY = 4 };

    Finger() = default;
    explicit Finger(const Pointable& p) : Pointable(p) {}

    // Inline, as the handles below: a listener asks for bones and types many times a frame.
    Type type() const {
        const RawFinger* f = frame_ ? frame_->finger(hand_, finger_) : nullptr;
        return f ? static_cast<Type>(f->type) : TYPE_THUMB;
    }
    // type: 0 metacarpal .. 3 distal; an invalid finger or type gives an invalid bone.
    Bone bone(int type) const {
        const RawFinger* f = frame_ ? frame_->finger(hand_, finger_) : nullptr;
        if (!f || type < Bone::TYPE_METACARPAL || type > Bone::TYPE_DISTAL) return Bone();
        const size_t b = static_cast<size_t>(type);
        return Bone(static_cast<Bone::Type>(type), f->joints[b], f->joints[b + 1], f->width);
    }

private:
    friend class FingerList;
    using Pointable::Pointable;
};

}  // namespace Leap
