#include "LeapHand.h"

#include "LeapFrame.h"
#include "LeapFrameData.h"

#include <cmath>

namespace Leap {

namespace {
// Smoothed palm speed (mm/s) at which a movement counts as deliberate with probability one half:
// a slow deliberate move (5 mm/s) is well above it, a hand held still or turning in place stays
// near zero.
constexpr float kHalfProbabilitySpeed = 3.0f;
}  // namespace

bool Hand::isValid() const { return frame_ && frame_->hand(index_); }

int Hand::id() const { return isValid() ? frame_->hand(index_)->raw.id : -1; }

FingerList Hand::fingers() const { return isValid() ? FingerList(frame_, index_) : FingerList(); }

Vector Hand::direction() const { return isValid() ? frame_->hand(index_)->raw.direction : Vector(); }

Vector Hand::palmNormal() const { return isValid() ? frame_->hand(index_)->raw.palmNormal : Vector(); }

Vector Hand::palmPosition() const { return isValid() ? frame_->hand(index_)->raw.palmPosition : Vector(); }

Vector Hand::stabilizedPalmPosition() const {
    return isValid() ? frame_->hand(index_)->stabilizedPalmPosition : Vector();
}

Vector Hand::palmVelocity() const { return isValid() ? frame_->hand(index_)->palmVelocity : Vector(); }

float Hand::palmWidth() const { return isValid() ? frame_->hand(index_)->raw.palmWidth : 0.0f; }

bool Hand::isRight() const { return isValid() && frame_->hand(index_)->raw.isRight; }

bool Hand::isLeft() const { return isValid() && !frame_->hand(index_)->raw.isRight; }

float Hand::translationProbability(const Frame& sinceFrame) const {
    if (!isValid() || !sinceFrame.isValid()) return 0.0f;
    const detail::HandData* now = frame_->hand(index_);
    for (const detail::HandData& then : sinceFrame.frame_->hands) {
        if (then.raw.id != now->raw.id) continue;
        const float sq = now->smoothedPalmVelocity.magnitudeSquared();
        if (!std::isfinite(sq)) return 0.0f;
        return sq / (sq + kHalfProbabilitySpeed * kHalfProbabilitySpeed);
    }
    // The hand was not there then: no evidence of a movement yet.
    return 0.0f;
}

}  // namespace Leap
