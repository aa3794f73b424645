#pragma once
// Turns the service's raw frames into frame records: frame rate, stabilised palms, interaction
// box, circle gestures. One per stream; used on the callback thread only.

#include "LeapCircleRecognizer.h"
#include "LeapFrameData.h"
#include "LeapFramePool.h"
#include "LeapFrameRef.h"
#include "LeapPalmStabilizer.h"

#include <memory>
#include <utility>
#include <vector>

namespace Leap {
namespace detail {

class FrameBuilder {
public:
    // Frames further apart than this are a gap, not a rate.
    static constexpr int64_t MAX_FRAME_GAP_US = 250000;
    static constexpr float RATE_SMOOTHING = 0.25f;
    // Time constant with which the automatic box's height follows the hand.
    static constexpr float AUTO_BOX_SECONDS = 2.0f;
    // A hand's first frames report no velocity: trackers report spikes for a hand just found.
    static constexpr int FRAMES_WITHOUT_VELOCITY = 3;
    // Time constant of the smoothed palm velocity behind the translation probability.
    static constexpr float MOTION_SECONDS = 0.15f;

    // A new stream (device attached): the first frame reports the device's nominal rate.
    void reset(float nominalFps);
    FrameRef build(const RawFrame& raw, bool autoBox, bool circles);

private:
    int64_t nextId_ = 1;
    bool haveLast_ = false;
    int64_t lastTimestamp_ = 0;
    float nominalFps_ = 120.0f;
    float fps_ = 120.0f;
    struct Track {
        PalmStabilizer stabilizer;
        int frames = 0;
        Vector lastPalm;
        Vector smoothedVelocity;
    };
    // By hand id; the hands of the frame before, and this frame's while it is built (kept for its room).
    std::vector<std::pair<int, Track>> tracks_;
    std::vector<std::pair<int, Track>> live_;
    std::shared_ptr<FramePool> pool_ = FramePool::create();
    CircleRecognizer circles_;
    float autoCenterY_ = InteractionBox::DEFAULT_CENTER_Y;
};

}  // namespace detail
}  // namespace Leap
