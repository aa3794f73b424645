/*
 * Indexes the frame's gesture records; a missing frame counts as empty and an out-of-range index
 * gives an invalid gesture.
 */
#include "LeapGestureList.h"

#include "LeapFrameData.h"

namespace Leap {

int GestureList::count() const { return frame_ ? static_cast<int>(frame_->gestures.size()) : 0; }

Gesture GestureList::operator[](int index) const {
    if (index < 0 || index >= count()) return Gesture();
    return Gesture(frame_, index);
}

}  // namespace Leap
