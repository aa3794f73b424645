#pragma once
#include "LeapVector.h"

namespace Leap {

// A bone is a plain value: two joints and a width.
class Bone {
public:
    enum Type { TYPE_METACARPAL = 0, TYPE_PROXIMAL = 1, TYPE_INTERMEDIATE = 2, TYPE_DISTAL = 3 };

    Bone() = default;
    Bone(Type type, const Vector& prevJoint, const Vector& nextJoint, float width)
        : type_(type), prev_(prevJoint), next_(nextJoint), width_(width), valid_(true) {}

    bool isValid() const { return valid_; }
    Type type() const { return type_; }
    Vector prevJoint() const { return prev_; }
    // The end away from the palm; of the distal bone, the fingertip.
    Vector nextJoint() const { return next_; }
    Vector center() const { return (prev_ + next_) * 0.5f; }
    Vector direction() const { return (next_ - prev_).normalized(); }
    float length() const { return prev_.distanceTo(next_); }
    float width() const { return width_; }

private:
    Type type_ = TYPE_METACARPAL;
    Vector prev_;
    Vector next_;
    float width_ = 0.0f;
    bool valid_ = false;
};

}  // namespace Leap
