#include "LeapFrameBuilder.h"

#include <algorithm>

namespace Leap {
namespace detail {

void FrameBuilder::reset(float nominalFps) {
    m_haveLast = false;
    m_nominalFps = nominalFps > 0.0f ? nominalFps : 120.0f;
    m_fps = m_nominalFps;
    m_tracks.clear();
    m_circles.reset();
    m_autoCenterY = InteractionBox::DEFAULT_CENTER_Y;
}

FrameRef FrameBuilder::build(const RawFrame& raw, bool autoBox, bool circles) {
    const std::shared_ptr<FrameData> frame = m_pool->take();
    frame->id = m_nextId++;
    frame->timestamp = raw.timestamp;

    float dt = 1.0f / m_fps;
    if (m_haveLast) {
        const int64_t delta = raw.timestamp - m_lastTimestamp;
        if (delta > 0 && delta <= MAX_FRAME_GAP_US) {
            dt = static_cast<float>(delta) / 1e6f;
            m_fps += (1.0f / dt - m_fps) * RATE_SMOOTHING;
        }
    }
    m_haveLast = true;
    m_lastTimestamp = raw.timestamp;
    frame->fps = m_fps;

    m_live.clear();
    frame->hands.reserve(raw.hands.size());
    for (const RawHand& hand : raw.hands) {
        auto live = std::find_if(m_live.begin(), m_live.end(), [&](const auto& t) { return t.first == hand.id; });
        if (live == m_live.end()) live = m_live.emplace(m_live.end(), hand.id, Track());
        Track& track = live->second;
        auto before = std::find_if(m_tracks.begin(), m_tracks.end(), [&](const auto& t) { return t.first == hand.id; });
        if (before != m_tracks.end()) track = before->second;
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
    m_tracks.swap(m_live);

    if (autoBox) {
        if (!frame->hands.empty()) {
            const float y = frame->hands.front().raw.palmPosition.y;
            m_autoCenterY += (y - m_autoCenterY) * (dt / (AUTO_BOX_SECONDS + dt));
            m_autoCenterY = std::clamp(m_autoCenterY, 100.0f, 500.0f);
        }
        frame->box = InteractionBox(Vector(0.0f, m_autoCenterY, 0.0f), InteractionBox::DEFAULT_WIDTH,
                                    InteractionBox::DEFAULT_HEIGHT, InteractionBox::DEFAULT_DEPTH);
    } else {
        m_autoCenterY = InteractionBox::DEFAULT_CENTER_Y;
    }

    if (circles)
        m_circles.update(frame->hands, raw.timestamp, frame->gestures);
    else
        m_circles.reset();
    return frame;
}

}  // namespace detail
}  // namespace Leap
