#pragma once
#include "LeapFinger.h"

namespace Leap {

// A hand's fingers in the service's order (five of them, each type once).
class FingerList {
public:
    FingerList() = default;

    int count() const { return frame_ && frame_->hand(hand_) ? 5 : 0; }
    bool isEmpty() const { return count() == 0; }
    // Out of range gives an invalid finger.
    Finger operator[](int index) const {
        if (index < 0 || index >= count()) return Finger();
        return Finger(frame_, hand_, index);
    }

    using const_iterator = detail::ListIterator<FingerList, Finger>;
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, count()); }

private:
    friend class Hand;
    FingerList(detail::FrameRef frame, int hand) : frame_(std::move(frame)), hand_(hand) {}
    detail::FrameRef frame_;
    int hand_ = -1;
};

}  // namespace Leap
