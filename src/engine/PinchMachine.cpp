#include "PinchMachine.h"

#include <algorithm>
#include <cmath>

#include "engine/api/ActionTypes.h"
#include "EngineLog.h"
#include "engine/api/EngineSink.h"
#include "SampleHistory.h"
#include "keyboardAct.h"

namespace {

const char* const kOpenedText[4] = {
    "***THUMB-FORE GESTURE OPENED***\n",
    "***THUMB-MIDDLE GESTURE OPENED***\n",
    "***THUMB-RING GESTURE OPENED***\n",
    "***THUMB-PINKY GESTURE OPENED***\n",
};

enum { Rising = 0, Falling = 1 };

// How far from a fingertip the thumb can still be pinching it, in lengths of the index finger's
// last two bones (the side's start threshold): a learned threshold can lie far out when the
// learned range is narrow, and real pinches close to 12-25 mm while a relaxed open hand keeps
// the thumb 45-100 mm away.
constexpr float kPinchReach = 1.0f;

// The distance's filter: with a time constant of 20 ms the steps from frame to frame, on which the
// runs are judged, jitter half as much at 57 fps and a third as much at 114 fps, while the filtered
// distance trails the measured one by some 16 ms (1 mm where a thumb nears the tip).
constexpr float kFilterSeconds = 0.02f;
// Enough filtered samples for the longest run a frame rate of up to 1000 fps asks for.
constexpr size_t kRunSamples = 80;
// The release's hysteresis: above the closest the pinch came since its press.
constexpr float kOpenMargin = 5.0f;
// Past the release level this long, a pinch releases whatever the hand does.
constexpr std::int64_t kStayOpenUs = 100000;

}  // namespace

// Each pinch's press threshold sits at a fraction of the range of thumb-to-tip distances this
// user's hand has shown while held still enough. A fresh hand side starts from the index finger's
// bone lengths.

void PinchMachine::initDistance(int side, BoneLengths boneLengths, int fingers) {
    if (side != 0 && side != 1) return;
    for (int f = 0; f < 4; ++f) {
        sideMinDistance_[side][f] = 1000.0f;
        sideMaxDistance_[side][f] = -1000.0f;
    }
    if (fingers != 0 && boneLengths != nullptr) {
        const float start = boneLengths[0][0] + boneLengths[1][0];
        for (int f = 0; f < 4; ++f) sideDistTh_[side][f] = start;
    } else {
        sideDistTh_[side][0] = 60.0f;
        sideDistTh_[side][1] = 50.0f;
        sideDistTh_[side][2] = 50.0f;
        sideDistTh_[side][3] = 50.0f;
    }
}

void PinchMachine::initAdaptiveTh(int side) {
    if (side != 0 && side != 1) return;
    for (int f = 0; f < 4; ++f) {
        minDistance_[f] = sideMinDistance_[side][f];
        maxDistance_[f] = sideMaxDistance_[side][f];
        DistTh_[f] = sideDistTh_[side][f];
    }
}

void PinchMachine::computeFingerDistance(int f, float d, int fingers, float handMovement, BoneLengths boneLengths,
                                         std::deque<float>& history, int side, int historyLength) {
    if (!inPinch(f) || (side != 0 && side != 1)) return;

    // A hand on the move gives distances worth nothing.
    if (handMovement > static_cast<float>(cfg_.samplingHandMovementTh)) return;

    // An implausible distance repeats the newest sample instead.
    if (d < cfg_.maxDistance[f])
        history.push_back(d);
    else if (history.size() >= 2)
        history.push_back(history.back());

    const long long n = static_cast<long long>(history.size());
    if (n > historyLength) {
        distanceLast_[f] = static_cast<int>(n - 1);
        history.pop_front();
    } else {
        distanceLast_[f] += 1;
    }

    float min = minDistance_[f];
    float max = maxDistance_[f];
    float th = DistTh_[f];
    float mean = meanDistance_[f];
    float stdDev = stdDistance_[f];
    double sum = distanceSum_[f];
    double sumSq = distanceSquareSum_[f];

    const bool outlier = mean > 0.0f && stdDev > 0.0f && d > mean + cfg_.outlierStdDevTh * stdDev;

    // Extremes far from the recent mean: the side starts afresh (this finger keeps its own values).
    const float t = cfg_.outlierStdDevTh * stdDev;
    if ((std::fabs(max - mean) > t || std::fabs(min - mean) > t) && max != -1000.0f && min != 1000.0f) {
        if (logOn()) log_.write(side == 1 ? "Reset Right Hand Distances\n" : "Reset Left Hand Distances\n");
        initDistance(side, boneLengths, fingers);
        initAdaptiveTh(side);
    }

    const float pressP = cfg_.clickPressP[f];
    const float ratio = cfg_.minMaxDistanceRatioTh;
    if (d > max && !outlier && d != 0.0f) {
        max = d;
        if (min != 1000.0f && ratio * d > min) th = min + (d - min) * pressP;
    }
    if (min > d && d != 0.0f) {
        min = d;
        if (max != -1000.0f && ratio * max > d) th = d + (max - d) * pressP;
    }

    sideMinDistance_[side][f] = min;
    sideMaxDistance_[side][f] = max;
    sideDistTh_[side][f] = th;
    MeanStdDev(history, &sum, &sumSq, &mean, &stdDev, distanceLast_[f], historyLength);
    currentDistance_[f] = d;
    minDistance_[f] = min;
    maxDistance_[f] = max;
    DistTh_[f] = th;
    meanDistance_[f] = mean;
    stdDistance_[f] = stdDev;
    distanceSum_[f] = sum;
    distanceSquareSum_[f] = sumSq;
}

// One frame of a pinch's open/closed machine: a closed pinch whose fingers have opened releases;
// then, the start-up rule applied, an open and armed pinch whose thumb has closed onto the tip
// presses.
int PinchMachine::check(int slot, int f, const Frame& frame) {
    if (!inPinch(slot) || !inPinch(f)) return -1;
    const int act = cfg_.pinchAction[slot];
    if (act < 0 || act > 4) return -1;  // not an action: nothing to hold or hand on
    logCheck(f, act, frame);

    int result = -1;
    if (pinchState_[slot].load() == 1 && isPastReleaseLevel(f)) {
        Run run;
        const bool opened = opens(f, frame, &run);
        logOpening(f, frame, run, opened);
        if (opened) {
            handOn(slot, act, 0, frame);
            result = 0;
        }
    }
    if (!isPastReleaseLevel(f)) openSinceUs_[f] = -1;

    // Arming: the fingers seen apart, the measured distance past the release level of the threshold
    // the press is judged by (one learned in this same frame could lie just above a thumb that never
    // left the tip; the filtered distance still trails a thumb that has just closed fast).
    const float pressTh = startUpThreshold(f, frame);
    if (currentDistance_[f] > cfg_.clickReleaseP[f] * pressTh) armed_[f] = 1;
    if (pinchState_[slot].load() == 0 && currentDistance_[f] <= pressTh) {
        Run run;
        if (result != 0 && closes(f, frame, &run)) {
            handOn(slot, act, 1, frame);
            armed_[f] = 0;
            result = 1;
        } else {
            logClosing(f, frame, run);
        }
    }
    return result;
}

// A pinch opens past the higher of its release level (a share of the press threshold) and the
// closest its filtered distance came since the press plus a margin: a pinch pressed just inside the
// threshold is not let go by the thumb's jitter right after.
float PinchMachine::releaseLevel(int f) const {
    return std::max(cfg_.clickReleaseP[f] * DistTh_[f], closest_[f] + kOpenMargin);
}

bool PinchMachine::stillEnough(const Frame& frame) const {
    return frame.handMovement <= static_cast<float>(cfg_.clickHandMovementTh) &&
           frame.fingers >= cfg_.clickMinFingersNumber;
}

// Past the release level, a still hand releases on an opening run fast enough; any hand releases
// once the distance has stayed past the level for a while, so fingers that open while the hand
// moves let go too.
bool PinchMachine::opens(int f, const Frame& frame, Run* run) {
    if (openSinceUs_[f] < 0) openSinceUs_[f] = frame.nowUs;
    if (stillEnough(frame)) {
        int length = 0;
        run->judged = true;
        run->speed = IsMonotonic(filteredRun_[f], cfg_.monotonicTimeTh, &length, nullptr, frame.fps, Rising, nullptr);
        if (run->speed >= cfg_.clickSpeedTh) return true;
    }
    return frame.nowUs - openSinceUs_[f] >= kStayOpenUs;
}

// Until a side's first press its thresholds go back to the bone-length start value, and the press
// is judged against that value: a threshold learned in this same frame lies above the distance that
// has just become the new minimum, so it would press as soon as the thumb began to close.
float PinchMachine::startUpThreshold(int f, const Frame& frame) {
    const int side = frame.side;
    if ((side != 0 && side != 1) || sideBootstrap_[side] != 1 || frame.boneLengths == nullptr) return DistTh_[f];
    const float start = frame.boneLengths[0][0] + frame.boneLengths[1][0];
    for (int k = 0; k < 4; ++k) sideDistTh_[side][k] = start;
    initAdaptiveTh(side);
    return start;
}

// Within the press threshold, a still hand (not in the circle posture) presses when the thumb's
// closing run is fast enough, the guard finger stays extended and still, the pinch is armed and the
// thumb is at this tip.
bool PinchMachine::closes(int f, const Frame& frame, Run* run) {
    if (!stillEnough(frame) || frame.posture != 0) return false;
    int length = 0;
    run->judged = true;
    run->speed = IsMonotonic(filteredRun_[f], cfg_.monotonicTimeTh, &length, nullptr, frame.fps, Falling, nullptr);
    // The guard finger: the pinky for the index and middle pinches, the index for the ring and pinky
    // pinches. A pinch judged waives the other guard for the later pinches of the frame.
    float guardChange = 0.0f;
    int guardRun = 0;
    IsMonotonic(frame.palmTips[f < 2 ? 3 : 0], cfg_.monotonicTimeTh, &guardRun, nullptr, frame.fps, Falling,
                &guardChange);
    (f < 2 ? indexGuard_ : pinkyGuard_) = 1;
    return run->speed >= cfg_.clickSpeedTh && pinkyGuard_ != 0 && indexGuard_ != 0 &&
           guardChange <= cfg_.guardFingerMovementTh && armed_[f] == 1 && thumbIsAt(f, frame);
}

// The action's press or release to the sink, and the machine's state after it. A press disarms the
// pinch, starts the release's hysteresis from here and ends the side's start-up.
void PinchMachine::handOn(int slot, int act, int press, const Frame& frame) {
    const keyboardAct::Entry key = frame.keys->at(cfg_.keyboardAction[slot]);
    if (EngineSink* sink = frame.sink)
        sink->GenerateAction(static_cast<actionType>(act), press, frame.suppress, cfg_.notifyClicks, key.keys, key.name,
                             key.osKey);
    actionPressed_[act].store(press);
    pinchState_[slot].store(press);
    if (press == 0) return;
    for (int k = 0; k < 4; ++k) {
        closest_[k] = filtered_[k];
        openSinceUs_[k] = -1;
    }
    if (frame.side == 0 || frame.side == 1) sideBootstrap_[frame.side] = 0;
}

// Whether a closing thumb is pinching finger f and not merely passing by or folding with the hand:
// it is within reach of f's tip, nearer to it than to any other tip (leaving a neighbouring pinch,
// or crossing over to a farther one, brings the thumb near a tip on the way), the thumb itself is
// not folded into the palm, the finger is not straightening, and the other fingers together do not
// fold toward the palm meanwhile (a hand closing to a fist brings every tip toward the thumb).
bool PinchMachine::thumbIsAt(int f, const Frame& frame) const {
    const float dist = currentDistance_[f];
    const BoneLengths bones = frame.boneLengths;
    if (bones != nullptr && dist > kPinchReach * (bones[0][0] + bones[1][0])) return false;
    if (frameThumbExtended_ == 0) return false;
    // A finger straightening out of a fist sweeps its tip past the thumb.
    float opening = 0.0f;
    int openRun = 0;
    IsMonotonic(frame.palmTips[f], cfg_.monotonicTimeTh, &openRun, nullptr, frame.fps, Rising, &opening);
    if (opening > cfg_.guardFingerMovementTh) return false;
    // The other fingers together: a fist folds them all a little at first, each alone too little.
    float folding = 0.0f;
    for (int k = 0; k < 4; ++k) {
        if (k == f) continue;
        if (frameTipDistance_[k] < dist) return false;
        float change = 0.0f;
        int run = 0;
        IsMonotonic(frame.palmTips[k], cfg_.monotonicTimeTh, &run, nullptr, frame.fps, Falling, &change);
        folding += change;
    }
    return folding <= cfg_.guardFingerMovementTh;
}

bool PinchMachine::logOn() const { return log_.isOpen() && cfg_.enableLog != 0; }

void PinchMachine::logCheck(int f, int act, const Frame& frame) const {
    if (!logOn()) return;
    log_.printf(
        "GESTURE %d CHECK\nDistTh: %f Dist: %f fingersTotNumb: %d clickReleaseP: %f "
        "handMovement: %f l_bClick: %d\n",
        f, DistTh_[f], currentDistance_[f], frame.fingers, cfg_.clickReleaseP[f], frame.handMovement,
        actionPressed_[act].load());
}

void PinchMachine::logOpening(int f, const Frame& frame, const Run& run, bool opened) const {
    if (!logOn()) return;
    if (run.judged && run.speed < cfg_.clickSpeedTh)
        log_.printf("***GESTURE %d OPENED MISSING - SPEED: %f\n", f, run.speed);
    if (frame.fingers < cfg_.clickMinFingersNumber)
        log_.printf("***GESTURE %d OPENED MISSING - FINGERS NUMBER: %d\n", f, frame.fingers);
    if (frame.handMovement > static_cast<float>(cfg_.clickHandMovementTh))
        log_.printf("***GESTURE %d OPENED MISSING  - HAND MOVEMENT: %f\n", f, frame.handMovement);
    if (opened) log_.write(kOpenedText[f]);
}

void PinchMachine::logClosing(int f, const Frame& frame, const Run& run) const {
    if (!logOn() || (f != 0 && f != 1)) return;
    const char* which = f == 0 ? "LEFT" : "RIGHT";
    if (run.judged && run.speed < cfg_.clickSpeedTh)
        log_.printf("***%s CLICK CLOSED MISSING - SPEED: %f\n", which, run.speed);
    if (frame.fingers < cfg_.clickMinFingersNumber)
        log_.printf("***%s CLICK CLOSED MISSING - FINGERS NUMBER: %d\n", which, frame.fingers);
    if (frame.handMovement > static_cast<float>(cfg_.clickHandMovementTh))
        log_.printf("***%s CLICK CLOSED MISSING - HAND MOVEMENT: %f\n", which, frame.handMovement);
}

void PinchMachine::noteFrame(const handTrackingData& hand) {
    indexGuard_ = hand.extendedFingers[1];
    pinkyGuard_ = hand.extendedFingers[4];
    frameThumbExtended_ = hand.extendedFingers[0];
    // A one-pole low-pass at the frame's rate: jitter a few times smaller, a steady closing or
    // opening run unbroken and a few milliseconds late.
    const float alpha = hand.fps > 0.0f ? 1.0f - std::exp(-1.0f / (hand.fps * kFilterSeconds)) : 1.0f;
    for (int f = 0; f < 4; ++f) {
        const float d = hand.thumbTipDistance[f];
        frameTipDistance_[f] = d;
        std::deque<float>& run = filteredRun_[f];
        // An implausible distance keeps the last value, as the calibration does.
        if (d > 0.0f && d < cfg_.maxDistance[f])
            filtered_[f] = run.empty() ? d : filtered_[f] + alpha * (d - filtered_[f]);
        else if (run.empty())
            continue;
        run.push_back(filtered_[f]);
        if (run.size() > kRunSamples) run.pop_front();
        closest_[f] = std::min(closest_[f], filtered_[f]);
    }
}

void PinchMachine::handAppeared() {
    for (int f = 0; f < 4; ++f) {
        armed_[f] = 0;
        filteredRun_[f].clear();
        openSinceUs_[f] = -1;
    }
}

bool PinchMachine::anyClosed() const {
    for (const auto& state : pinchState_)
        if (state.load() == 1) return true;
    return false;
}

int PinchMachine::isGestureFree(int gesture, int fist) const {
    if (fist == 1) return 0;
    for (int k = 0; k < 4; ++k)
        if (k != gesture && pinchState_[k].load() == 1) return 0;
    return 1;
}

void PinchMachine::releaseAll(EngineSink* sink, const keyboardAct* keys, int suppress) {
    for (int slot = 0; slot < 4; ++slot) {
        if (pinchState_[slot].load() != 1) continue;
        pinchState_[slot].store(0);
        const int act = cfg_.pinchAction[slot];
        if (act < LeftButton || act > KeyboardShortcut || actionPressed_[act].load() == 0) continue;
        actionPressed_[act].store(0);
        // Through the sink, so a destination hears the release too.
        const keyboardAct::Entry key = keys->at(cfg_.keyboardAction[slot]);
        if (sink != nullptr)
            sink->GenerateAction(static_cast<actionType>(act), 0, suppress, 0, key.keys, key.name, key.osKey);
    }
    for (auto& pressed : actionPressed_) pressed.store(0);
}

void PinchMachine::forget() {
    for (auto& state : pinchState_) state.store(0);
    for (auto& pressed : actionPressed_) pressed.store(0);
}

void PinchMachine::reset() {
    indexGuard_ = pinkyGuard_ = 0;
    const float fixedTh[4] = {60.0f, 50.0f, 50.0f, 50.0f};
    for (int side = 0; side < 2; ++side) {
        sideBootstrap_[side] = 1;
        for (int f = 0; f < 4; ++f) {
            sideMinDistance_[side][f] = 1000.0f;
            sideMaxDistance_[side][f] = -1000.0f;
            sideDistTh_[side][f] = fixedTh[f];
        }
    }
    for (int f = 0; f < 4; ++f) {
        pinchState_[f].store(0);
        distanceHistory_[f].clear();
        distanceLast_[f] = 0;
        currentDistance_[f] = 0.0f;
        minDistance_[f] = 1000.0f;
        maxDistance_[f] = -1000.0f;
        DistTh_[f] = fixedTh[f];
        meanDistance_[f] = stdDistance_[f] = 0.0f;
        distanceSum_[f] = distanceSquareSum_[f] = 0.0;
        filtered_[f] = closest_[f] = 0.0f;
    }
    handAppeared();
    for (auto& pressed : actionPressed_) pressed.store(0);
}
