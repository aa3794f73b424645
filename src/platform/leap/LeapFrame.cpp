/*
 * Each frame accessor reads the shared record, or returns a sentinel for an invalid frame: id -1,
 * timestamp 0, a default box and a rate of zero.
 */
#include "LeapFrame.h"

#include "LeapFrameData.h"

namespace Leap {

int64_t Frame::id() const { return frame_ ? frame_->id : -1; }

int64_t Frame::timestamp() const { return frame_ ? frame_->timestamp : 0; }

InteractionBox Frame::interactionBox() const { return frame_ ? frame_->box : InteractionBox(); }

float Frame::currentFramesPerSecond() const { return frame_ ? frame_->fps : 0.0f; }

}  // namespace Leap
