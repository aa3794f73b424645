/*
 * Indexes the frame's hands: without a frame the count is zero, and an out-of-range index gives a
 * default Hand.
 */
#include "LeapHandList.h"

#include "LeapFrameData.h"

namespace Leap {

int HandList::count() const { return frame_ ? static_cast<int>(frame_->hands.size()) : 0; }

Hand HandList::operator[](int index) const {
    if (index < 0 || index >= count()) return Hand();
    return Hand(frame_, index);
}

}  // namespace Leap
