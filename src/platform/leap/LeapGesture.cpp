/*
 * Every accessor checks the frame and index first and returns a sentinel for an invalid gesture:
 * TYPE_INVALID, STATE_INVALID, id -1 or duration 0.
 */
#include "LeapGesture.h"

#include "LeapFrameData.h"

namespace Leap {

bool Gesture::isValid() const { return frame_ && frame_->gesture(index_); }

Gesture::Type Gesture::type() const { return isValid() ? frame_->gesture(index_)->type : TYPE_INVALID; }

Gesture::State Gesture::state() const { return isValid() ? frame_->gesture(index_)->state : STATE_INVALID; }

int Gesture::id() const { return isValid() ? frame_->gesture(index_)->id : -1; }

int64_t Gesture::duration() const { return isValid() ? frame_->gesture(index_)->duration : 0; }

}  // namespace Leap
