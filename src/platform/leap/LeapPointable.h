#pragma once
#include "LeapFrameRef.h"
#include "LeapVector.h"

#include <utility>

namespace Leap {

// Something that points: here always a finger of a hand.
class Pointable {
public:
    Pointable() = default;

    bool isValid() const;
    int id() const;
    // Direction of the distal bone.
    Vector direction() const;
    Vector tipPosition() const;
    float length() const;
    float width() const;
    // As the source says; when it does not, a finger whose bones lie nearly in line.
    bool isExtended() const;

protected:
    friend class FingerList;
    friend class CircleGesture;
    Pointable(detail::FrameRef frame, int hand, int finger) : frame_(std::move(frame)), hand_(hand), finger_(finger) {}
    detail::FrameRef frame_;
    int hand_ = -1;
    int finger_ = -1;
};

}  // namespace Leap
