/*
 * Plays a Script as simulated sensor output. tick walks the steps by time. Each step is begun
 * once: begin emits device or config changes and copies both hands into from_. Then apply moves
 * the first hand's pose from that copy by eased progress, and a finished step is applied at
 * progress 1 before the next one begins. After the walk, noisy builds each visible hand's joints
 * and adds jitter that drifts over time. The frame is stamped on a device clock offset by
 * CLOCK_START_US. One mt19937 feeds both the finger timings and the noise, so the seed given to
 * setRealism makes a run repeatable.
 */
#include "Player.h"

#include <algorithm>
#include <cmath>

namespace handsim {

using Leap::Vector;

namespace {

constexpr float kTwoPi = 2.0f * Leap::PI;
// The finger swings at most this share of its length off its rest line; a bigger circle moves
// the palm too.
constexpr float kMaxSwingShare = 0.45f;

// Smoothstep on the clamped progress, with zero slope at both ends so a move starts and stops
// gently. For example 0.25 gives 0.0625 × 2.5 = 0.15625, while 0.5 stays 0.5.
float ease(double p) {
    const float x = static_cast<float>(std::clamp(p, 0.0, 1.0));
    return x * x * (3.0f - 2.0f * x);
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Where a hand appears when its step gives no position: 200 up the y axis.
Vector defaultPalm() { return Vector(0.0f, 200.0f, 0.0f); }

}  // namespace

Player::Player(Script script, float fps) : script_(std::move(script)), fps_(fps) {
    device_.attached = true;
    device_.embedded = false;
    device_.nominalFps = fps;
    // As a sensor's service offers it: the box follows the hand's height, so a fist at a new
    // height re-centres it. A script's `config interaction_box_auto off` fixes it.
    config_.emplace_back("interaction_box_auto", true);
}

// Reseeding here means the same seed gives the same finger timings and the same noise on every
// run.
void Player::setRealism(const Realism& realism) {
    realism_ = realism;
    random_.seed(realism.seed);
}

// One step of the drift. With dt equal to tau the old offset keeps e^-1 ≈ 0.37 of itself, and the
// fresh kick is sigma × sqrt(1 − 0.135) ≈ 0.93 sigma. That balance keeps the spread at sigma
// whatever the tick spacing.
Vector Player::wander(const Vector& v, double dt) {
    // Ornstein-Uhlenbeck: pulled back toward zero over tau, driven so that its spread is sigma.
    constexpr double tau = 0.04;
    const double sigma = realism_.jitterMm;
    const double a = std::exp(-dt / tau);
    const double b = sigma * std::sqrt(1.0 - a * a);
    // Each axis takes its own standard normal draw from the shared random_.
    std::normal_distribution<double> n(0.0, 1.0);
    return Vector(static_cast<float>(v.x * a + b * n(random_)), static_cast<float>(v.y * a + b * n(random_)),
                  static_cast<float>(v.z * a + b * n(random_)));
}

Leap::RawHand Player::noisy(const HandState& h, Noise& noise, double dt) {
    Leap::HandPose pose = h.pose;
    // A scale of zero or below falls back to 1.
    pose.scale = realism_.handScale > 0.0f ? realism_.handScale : 1.0f;
    pose.jointLag = 1.0f;
    Leap::RawHand hand = Leap::HandBuilder::build(pose, h.id);
    // With no jitter the hand is returned as built and no random numbers are drawn, so the noise
    // state stays untouched.
    if (realism_.jitterMm <= 0.0f) return hand;
    noise.palm = wander(noise.palm, dt);
    hand.palmPosition = hand.palmPosition + noise.palm;
    for (size_t k = 0; k < 5; ++k) {
        // Each finger is fitted as a whole: its bones keep their lengths.
        noise.fingers[k] = wander(noise.fingers[k], dt);
        // The palm's offset moves every finger joint too, and each finger's own offset adds on top
        // of it.
        for (Vector& j : hand.fingers[k].joints) j = j + noise.palm + noise.fingers[k];
    }
    return hand;
}

// Seconds to device microseconds, rounded: t = 0.5 gives 1,000,000 + 500,000 = 1,500,000.
int64_t Player::clock(double t) const { return CLOCK_START_US + static_cast<int64_t>(std::llround(t * 1e6)); }

void Player::emitDevice(double at, std::vector<Output>& out) {
    Output o;
    o.kind = Output::Kind::Device;
    o.time = clock(at);
    o.device = device_;
    out.push_back(o);
}

// Runs when a looping script wraps. The steps start over at time at and the hands vanish until a
// step shows them again. A device left unplugged or embedded is restored with one Device output.
// Hand ids and config_ carry on from before.
void Player::restart(double at, std::vector<Output>& out) {
    index_ = 0;
    stepStart_ = at;
    begun_ = false;
    finished_ = false;
    for (HandState& h : hands_) h.visible = false;
    if (!device_.attached || device_.embedded) {
        device_.attached = true;
        device_.embedded = false;
        emitDevice(at, out);
    }
}

// Runs once per step, at its start time. Hand steps replace the hand with a fresh state and a new
// id. Device steps emit only on a real change, while Config stores the value (adding a new key)
// and always emits it. Curl-type steps draw new finger timings.
void Player::begin(const Step& s, double at, std::vector<Output>& out) {
    HandState& first = hands_[0];
    switch (s.kind) {
    case StepKind::Hand:
        first = HandState();
        first.visible = true;
        first.id = nextHandId_++;
        first.pose.isRight = s.isRight;
        first.pose.palm = s.hasPosition ? s.vector : defaultPalm();
        break;
    case StepKind::SecondHand: {
        HandState& second = hands_[1];
        // With no first hand visible, the second is placed as if a right hand stood at the default
        // palm: a left hand 160 toward −x.
        const bool firstRight = first.visible ? first.pose.isRight : true;
        second = HandState();
        second.visible = true;
        second.id = nextHandId_++;
        second.pose.isRight = s.sideGiven ? s.isRight : !firstRight;
        const Vector base = first.visible ? first.pose.palm : defaultPalm();
        second.pose.palm = s.hasPosition ? s.vector : base + Vector(firstRight ? -160.0f : 160.0f, 0.0f, 0.0f);
        break;
    }
    case StepKind::Remove:
        hands_[0].visible = hands_[1].visible = false;
        break;
    case StepKind::RemoveSecond:
        hands_[1].visible = false;
        break;
    case StepKind::Unplug:
        if (device_.attached) {
            device_.attached = false;
            emitDevice(at, out);
        }
        break;
    case StepKind::Plug:
        if (!device_.attached) {
            device_.attached = true;
            emitDevice(at, out);
        }
        break;
    case StepKind::Embedded:
        if (device_.embedded != s.flag) {
            device_.embedded = s.flag;
            emitDevice(at, out);
        }
        break;
    case StepKind::Config: {
        auto it = std::find_if(config_.begin(), config_.end(), [&](const auto& kv) { return kv.first == s.key; });
        if (it == config_.end())
            config_.emplace_back(s.key, s.flag);
        else
            it->second = s.flag;
        Output o;
        o.kind = Output::Kind::Config;
        o.time = clock(at);
        o.key = s.key;
        o.value = s.flag;
        out.push_back(o);
        break;
    }
    case StepKind::Curl:
    case StepKind::Extend:
    case StepKind::Fist:
    case StepKind::Open: {
        // Fingers start a little apart and take a little more or less time.
        std::uniform_real_distribution<float> start(0.0f, 0.15f);
        std::uniform_real_distribution<float> span(0.75f, 1.0f);
        for (size_t f = 0; f < 5; ++f) {
            fingerStart_[f] = start(random_);
            // The span is cut so each finger still arrives by the step's end: a start of 0.1 with
            // a drawn span of 0.95 becomes 0.9.
            fingerSpan_[f] = std::min(span(random_), 1.0f - fingerStart_[f]);
        }
        break;
    }
    default:
        break;
    }
    // The copy is taken after the changes above, so a hand that just appeared moves from where it
    // appeared.
    from_ = hands_;
}

float Player::fingerEase(int f, double progress) const {
    const size_t k = static_cast<size_t>(f);
    if (progress >= 1.0 || fingerSpan_[k] <= 0.0f) return progress >= 1.0 ? 1.0f : 0.0f;
    return ease((progress - fingerStart_[k]) / fingerSpan_[k]);
}

// Sets only hands_[0]'s pose, and always from the copy in from_. The same progress therefore gives
// the same pose however many ticks came before.
void Player::apply(const Step& s, double progress) {
    const HandState& from = from_[0];
    Leap::HandPose& pose = hands_[0].pose;
    const float e = ease(progress);
    switch (s.kind) {
    case StepKind::MoveTo:
        pose.palm = from.pose.palm + (s.vector - from.pose.palm) * e;
        break;
    case StepKind::MoveBy:
        pose.palm = from.pose.palm + s.vector * e;
        break;
    case StepKind::Pinch: {
        // A pinch by the finger already pinching continues from its current amount; a new finger
        // starts from 0.
        const float start = from.pose.pinchFinger == s.finger ? from.pose.pinch : 0.0f;
        pose.pinchFinger = s.finger;
        pose.pinch = lerp(start, 1.0f, e);
        break;
    }
    case StepKind::Spread:
        pose.pinch = lerp(from.pose.pinch, 0.0f, e);
        // The pinch finger is cleared only once the spread is complete.
        if (progress >= 1.0) pose.pinchFinger = 0;
        break;
    case StepKind::Curl:
    case StepKind::Extend:
        for (int f : s.fingers)
            pose.curl[f] = lerp(from.pose.curl[f], s.kind == StepKind::Curl ? 1.0f : 0.0f, fingerEase(f, progress));
        break;
    case StepKind::Fist:
    case StepKind::Open:
        for (int f = 0; f < 5; ++f)
            pose.curl[f] = lerp(from.pose.curl[f], s.kind == StepKind::Fist ? 1.0f : 0.0f, fingerEase(f, progress));
        pose.pinch = lerp(from.pose.pinch, 0.0f, e);
        if (progress >= 1.0) pose.pinchFinger = 0;
        break;
    case StepKind::Circle: {
        // The tip runs round a circle through its rest position, in the plane across the finger;
        // clockwise as seen along the finger.
        const float phi = progress >= 1.0 ? 0.0f : kTwoPi * s.turns * static_cast<float>(progress);
        const float sense = (s.clockwise ? 1.0f : -1.0f) * (pose.isRight ? 1.0f : -1.0f);
        // side is 0 at phi = 0 and −2r at half a turn, so the circle passes through the rest
        // point. down is the perpendicular part, and its sign follows the direction and the hand's
        // side.
        const float side = s.radius * (std::cos(phi) - 1.0f);
        const float down = s.radius * std::sin(phi) * sense;
        const float reach = Leap::HandBuilder::indexLength(pose.scale) * kMaxSwingShare;
        // The finger's part of the circle: a reach of 30 against a radius of 20 (diameter 40)
        // gives share 0.75, and the palm moves the remaining quarter.
        const float share = std::min(1.0f, reach / (2.0f * s.radius));
        pose.indexSideways = side * share;
        pose.indexDown = down * share;
        // What the finger cannot reach, the palm does.
        const Vector d = pose.direction.normalized();
        // n is the palm normal with its component along the finger removed. u is perpendicular to
        // both, so u and n span the plane across the finger.
        const Vector n = (pose.palmNormal - d * pose.palmNormal.dot(d)).normalized();
        const Vector u = pose.isRight ? -d.cross(n) : d.cross(n);
        pose.palm = from.pose.palm + (u * side + n * down) * (1.0f - share);
        break;
    }
    default:
        break;
    }
}

// Finishes every step that ends by t at progress 1, so one late tick still emits all device and
// config changes in order. It then stops at the step that contains t. A step of zero duration ends
// as soon as it begins, so it is never divided by.
void Player::tick(double t, std::vector<Output>& out, bool loop) {
    for (;;) {
        if (index_ >= script_.steps.size()) {
            // Without loop, or when a loop would never advance (no steps, or a duration that is
            // not positive), the player finishes instead of spinning.
            if (!loop || script_.steps.empty() || script_.duration() <= 0.0) {
                finished_ = true;
                break;
            }
            // Restarts at the end time of the last step, so the next pass keeps the same spacing.
            restart(stepStart_, out);
        }
        const Step& s = script_.steps[index_];
        if (!begun_) {
            begin(s, stepStart_, out);
            begun_ = true;
        }
        const double end = stepStart_ + s.duration;
        if (t >= end) {
            apply(s, 1.0);
            ++index_;
            stepStart_ = end;
            begun_ = false;
            continue;
        }
        apply(s, (t - stepStart_) / s.duration);
        break;
    }
    // While unplugged no frame is sent, but steps still advance.
    if (!device_.attached) return;
    Output o;
    o.kind = Output::Kind::Frame;
    o.time = clock(t);
    o.frame.timestamp = o.time;
    // On the first tick, or one no later than the previous, the noise uses one frame period: 1/120
    // s at 120 fps.
    const double dt = lastTick_ < 0.0 || t <= lastTick_ ? 1.0 / fps_ : t - lastTick_;
    lastTick_ = t;
    for (size_t k = 0; k < hands_.size(); ++k)
        if (hands_[k].visible) o.frame.hands.push_back(noisy(hands_[k], noise_[k], dt));
    out.push_back(o);
}

}  // namespace handsim
