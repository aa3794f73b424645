/*
 * Turns each raw frame into a pooled record with an increasing id, a smoothed frame rate, per-hand
 * velocities and stabilised palms carried across frames by hand id, an optional automatic box and
 * circle gestures. reset restarts the rate, tracks, box and recognizer for a new stream.
 */
#include "LeapFrameBuilder.h"

#include <algorithm>

namespace Leap {
namespace detail {

void FrameBuilder::reset(float nominalFps) {
    haveLast_ = false;
    nominalFps_ = nominalFps > 0.0f ? nominalFps : 120.0f;
    fps_ = nominalFps_;
    tracks_.clear();
    circles_.reset();
    autoCenterY_ = InteractionBox::DEFAULT_CENTER_Y;
}

FrameRef FrameBuilder::build(const RawFrame& raw, bool autoBox, bool circles) {
    const std::shared_ptr<FrameData> frame = pool_->take();
    frame->id = nextId_++;
    frame->timestamp = raw.timestamp;

    // dt starts as one period at the current rate; a step of 1 to 250000 µs replaces it and moves
    // fps a quarter of the way toward the measured rate, e.g. 120 with an 8000 µs step gives
    // 121.25.
    float dt = 1.0f / fps_;
    if (haveLast_) {
        const int64_t delta = raw.timestamp - lastTimestamp_;
        if (delta > 0 && delta <= MAX_FRAME_GAP_US) {
            dt = static_cast<float>(delta) / 1e6f;
            fps_ += (1.0f / dt - fps_) * RATE_SMOOTHING;
        }
    }
    haveLast_ = true;
    lastTimestamp_ = raw.timestamp;
    frame->fps = fps_;

    live_.clear();
    frame->hands.reserve(raw.hands.size());
    for (const RawHand& hand : raw.hands) {
        // Each hand's track is copied from the previous frame's list, so a hand missing for one
        // frame starts over; the swap below makes this list the previous one.
        auto live = std::find_if(live_.begin(), live_.end(), [&](const auto& t) { return t.first == hand.id; });
        if (live == live_.end()) live = live_.emplace(live_.end(), hand.id, Track());
        Track& track = live->second;
        auto before = std::find_if(tracks_.begin(), tracks_.end(), [&](const auto& t) { return t.first == hand.id; });
        if (before != tracks_.end()) track = before->second;
        Vector velocity;
        if (track.frames >= FRAMES_WITHOUT_VELOCITY)
            velocity = hand.hasVelocity ? hand.palmVelocity : (hand.palmPosition - track.lastPalm) / dt;
        ++track.frames;
        track.lastPalm = hand.palmPosition;
        track.smoothedVelocity =
            track.smoothedVelocity + (velocity - track.smoothedVelocity) * (dt / (MOTION_SECONDS + dt));
        frame->hands.push_back(
            HandData{hand, track.stabilizer.filter(hand.palmPosition, dt), velocity, track.smoothedVelocity});
    }
    tracks_.swap(live_);

    if (autoBox) {
        if (!frame->hands.empty()) {
            const float y = frame->hands.front().raw.palmPosition.y;
            // Follows the first hand's palm height with a 2 s time constant, clamped to 100..500.
            autoCenterY_ += (y - autoCenterY_) * (dt / (AUTO_BOX_SECONDS + dt));
            autoCenterY_ = std::clamp(autoCenterY_, 100.0f, 500.0f);
        }
        frame->box = InteractionBox(Vector(0.0f, autoCenterY_, 0.0f), InteractionBox::DEFAULT_WIDTH,
                                    InteractionBox::DEFAULT_HEIGHT, InteractionBox::DEFAULT_DEPTH);
    } else {
        autoCenterY_ = InteractionBox::DEFAULT_CENTER_Y;
    }

    if (circles)
        circles_.update(frame->hands, raw.timestamp, frame->gestures);
    else
        circles_.reset();
    return frame;
}

}  // namespace detail
}  // namespace Leap
