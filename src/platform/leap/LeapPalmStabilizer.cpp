/*
 * An adaptive low-pass filter: each call smooths the palm's speed, and that speed raises the
 * cutoff used for the position.
 */
#include "LeapPalmStabilizer.h"

namespace Leap {
namespace detail {

namespace {
float smoothing(float cutoffHz, float dt) {
    const float tau = 1.0f / (2.0f * PI * cutoffHz);
    return 1.0f / (1.0f + tau / dt);
}
}  // namespace

Vector PalmStabilizer::filter(const Vector& raw, float dt) {
    if (!started_) {
        started_ = true;
        value_ = raw;
        speed_ = Vector();
        return value_;
    }
    const Vector speed = (raw - value_) / dt;
    speed_ += (speed - speed_) * smoothing(SPEED_CUTOFF_HZ, dt);
    // At dt 1/120 s, a 1 Hz cutoff gives a new sample a weight of about 0.05; at 200 mm/s the
    // cutoff is 11 Hz and the weight about 0.37.
    const float cutoff = MIN_CUTOFF_HZ + SPEED_COEFFICIENT * speed_.magnitude();
    value_ += (raw - value_) * smoothing(cutoff, dt);
    return value_;
}

}  // namespace detail
}  // namespace Leap
