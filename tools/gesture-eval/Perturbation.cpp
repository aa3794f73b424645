/*
 * Parses perturbation lists and applies one perturbation to a stream of simulator or recorded
 * outputs. around reads the unperturbed frames for the moments of the first pinch: mid-hold, when
 * the fingers start to open, and when the pinch had closed. perturb uses these to hide the hand,
 * start a sweep or cut the stream, and its other kinds rescale time, drop frames or move every
 * joint. Along the way perturb records in Truth, before noise is added, the thumb's distance to
 * each fingertip for every frame, and scoring reads it back through Truth::at.
 */
#include "Perturbation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>

namespace geval {

namespace {

struct Named {
    const char* word;
    Perturbation::Kind kind;
    bool valued;
};

// Each word, its kind, and whether it takes a ':value'; parsing and name both go through this
// table.
const Named kNames[] = {
    {"noise", Perturbation::Noise, true},
    {"scale", Perturbation::Scale, true},
    {"speed", Perturbation::Speed, true},
    {"drop-every", Perturbation::DropEvery, true},
    {"drop-random", Perturbation::DropRandom, true},
    {"height", Perturbation::Height, true},
    {"sweep", Perturbation::Sweep, true},
    {"gap", Perturbation::Gap, true},
    {"leave", Perturbation::Leave, false},
    {"leave-quiet", Perturbation::LeaveQuiet, false},
    {"enter", Perturbation::Enter, false},
};

// What the text "all" expands to.
const char kAll[] =
    "noise:0.1,noise:0.2,noise:0.3,noise:0.5,noise:1,scale:0.85,scale:1.15,speed:0.5,speed:2,drop-every:2,"
    "drop-random:0.1,height:80,height:-80,sweep:40,sweep:120,sweep:200,gap:0.2,leave,leave-quiet,enter";

// Ranges the value must fall in; kinds without a value always pass. drop-every needs a whole
// number of at least 2.
bool valid(const Perturbation& p) {
    switch (p.kind) {
    case Perturbation::Noise:
        return p.value >= 0.0 && p.value <= 20.0;
    case Perturbation::Scale:
        return p.value >= 0.5 && p.value <= 2.0;
    case Perturbation::Speed:
        return p.value >= 0.1 && p.value <= 10.0;
    case Perturbation::DropEvery:
        return p.value >= 2.0 && p.value == std::floor(p.value);
    case Perturbation::DropRandom:
        return p.value >= 0.0 && p.value < 1.0;
    case Perturbation::Height:
        return std::fabs(p.value) <= 300.0;
    case Perturbation::Sweep:
        return p.value > 0.0 && p.value <= 2000.0;
    case Perturbation::Gap:
        return p.value > 0.0 && p.value <= 5.0;
    default:
        return true;
    }
}

template <class Fn>
void eachPosition(Leap::RawHand& h, Fn fn) {
    fn(h.palmPosition);
    for (Leap::RawFinger& f : h.fingers)
        for (Leap::Vector& j : f.joints) fn(j);
}

// Distances from the first hand's thumb tip (finger 0, joint 4) to the tips of fingers 1 to 4,
// stored at 0 to 3; all -1 when there is no hand.
std::array<float, 4> thumbDistances(const Leap::RawFrame& f) {
    std::array<float, 4> d{-1.0f, -1.0f, -1.0f, -1.0f};
    if (f.hands.empty()) return d;
    const Leap::RawHand& h = f.hands.front();
    for (int k = 0; k < 4; ++k) d[k] = h.fingers[0].joints[4].distanceTo(h.fingers[k + 1].joints[4]);
    return d;
}

// The moments around the first intended pinch, from the unperturbed frames.
struct Around {
    double sweepFrom = -1.0;  // just before the fingers start to open
    double holdMiddle = -1.0;
    double enterAt = -1.0;  // the pinch well closed, still closing or held
    float sweepDirection = 1.0f;
};

// Without a press every moment stays -1, which turns off the perturbations that depend on it. A
// hold with no release is taken to last 0.6 s.
Around around(const Stream& in, const PinchTimes& p) {
    Around a;
    if (p.press < 0.0) return a;
    const double end = p.release >= 0.0 ? p.release : p.press + 0.6;
    a.holdMiddle = (p.press + end) / 2.0;
    float least = 1e9f;
    float atRelease = 0.0f;
    for (const handsim::Output& o : in) {
        if (o.kind != handsim::Output::Kind::Frame || o.frame.hands.empty()) continue;
        const double t = secondsOf(o.time);
        const float d = thumbDistances(o.frame)[p.finger];
        if (t >= p.press && t <= end) least = std::min(least, d);
        if (t <= end) atRelease = d;
    }
    // With 10 mm as the least distance during the hold and 30 mm at its end, opening is 15 mm; a
    // pressMm of 18 gives closed 12 mm.
    const float opening = least + 0.25f * (atRelease - least);
    const float closed = least + 0.25f * (p.pressMm - least);
    for (const handsim::Output& o : in) {
        if (o.kind != handsim::Output::Kind::Frame || o.frame.hands.empty()) continue;
        const double t = secondsOf(o.time);
        const float d = thumbDistances(o.frame)[p.finger];
        if (t >= p.press && t <= end && d <= opening) {
            // Overwritten for each later frame of the hold at or under opening, so the last such
            // frame wins; it is stepped back 0.1 s but never before the press.
            a.sweepFrom = std::max(p.press, t - 0.1);
            // Toward the middle of the view and on past it, so the pointer does not stop at an edge.
            a.sweepDirection = o.frame.hands.front().palmPosition.x > 0.0f ? -1.0f : 1.0f;
        }
        // The first frame from the press on that is at least as closed as closed.
        if (t >= p.press && a.enterAt < 0.0 && d <= closed) a.enterAt = t;
    }
    return a;
}

}  // namespace

std::string Perturbation::name() const {
    if (kind == None) return "none";
    for (const Named& n : kNames)
        if (n.kind == kind) {
            if (!n.valued) return n.word;
            std::ostringstream s;
            s << n.word << ':' << value;
            return s.str();
        }
    return "?";
}

// Items are separated by commas, and a value after ':' must parse in full as a number. An unknown
// word, a value given where none is taken or missing where one is needed, or a value out of range
// fails with the whole item in the message. out is appended to and never cleared, so items parsed
// before a failure stay in it.
bool parsePerturbations(const std::string& text, std::vector<Perturbation>& out, std::string& error) {
    std::istringstream in(text == "all" ? std::string(kAll) : text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const std::string word = item.substr(0, item.find(':'));
        const Named* named = nullptr;
        for (const Named& n : kNames)
            if (word == n.word) named = &n;
        Perturbation p;
        const bool hasValue = item.find(':') != std::string::npos;
        if (named) {
            p.kind = named->kind;
            if (hasValue) {
                char* end = nullptr;
                const std::string v = item.substr(item.find(':') + 1);
                p.value = std::strtod(v.c_str(), &end);
                if (v.empty() || *end != '\0') named = nullptr;
            }
        }
        if (!named || hasValue != named->valued || !valid(p)) {
            error = "not a perturbation: " + item +
                    " (noise:MM, scale:S, speed:F, drop-every:N, drop-random:P, "
                    "height:MM, sweep:MM/S, gap:S, leave, leave-quiet, enter)";
            return false;
        }
        out.push_back(p);
    }
    if (out.empty()) {
        error = "no perturbation given";
        return false;
    }
    return true;
}

// Binary search over t, which must be ascending, for the last sample at or before when, with a
// 1e-9 tolerance. With t at 0, 0.0083 and 0.0167, a when of 0.010 reads sample 1. Before the first
// sample, or for a finger outside 0..3, the result is -1.
float Truth::at(double when, int f) const {
    const auto it = std::upper_bound(t.begin(), t.end(), when + 1e-9);
    if (it == t.begin() || f < 0 || f > 3) return -1.0f;
    return mm[static_cast<size_t>(it - t.begin() - 1)][static_cast<size_t>(f)];
}

Stream perturb(const Stream& in, const Perturbation& p, const PinchTimes& pinch, uint32_t seed, Truth* truth) {
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, static_cast<float>(p.value));
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    const Around a = around(in, pinch);
    Stream out;
    long frameNo = 0;
    for (const handsim::Output& original : in) {
        handsim::Output o = original;
        // Speed divides every time's offset from the clock's start by value and multiplies the
        // rates by it, so at speed 2 an output at 1 s moves to 0.5 s.
        if (p.kind == Perturbation::Speed) {
            o.time = handsim::Player::CLOCK_START_US +
                     std::llround(double(o.time - handsim::Player::CLOCK_START_US) / p.value);
            o.device.nominalFps *= static_cast<float>(p.value);
        }
        if (o.kind != handsim::Output::Kind::Frame) {
            out.push_back(o);
            continue;
        }
        // frameNo counts frames before any drop, so drop-every:2 removes every second frame of the
        // original.
        ++frameNo;
        if (p.kind == Perturbation::DropEvery && frameNo % std::lround(p.value) == 0) continue;
        if (p.kind == Perturbation::DropRandom && chance(random) < p.value) continue;
        // The moments from around are on the unperturbed clock, so the tests use the original time
        // even when speed has moved the output.
        const double t = secondsOf(original.time);
        // Leave-quiet ends the stream at mid-hold and drops every later output, frames or not.
        if (p.kind == Perturbation::LeaveQuiet && a.holdMiddle >= 0.0 && t >= a.holdMiddle) break;
        o.frame.timestamp = o.time;
        if (p.kind == Perturbation::Speed) o.frame.frameRate *= static_cast<float>(p.value);
        const bool hidden =
            (p.kind == Perturbation::Leave && a.holdMiddle >= 0.0 && t >= a.holdMiddle) ||
            (p.kind == Perturbation::Enter && a.enterAt >= 0.0 && t < a.enterAt) ||
            (p.kind == Perturbation::Gap && a.holdMiddle >= 0.0 && t >= a.holdMiddle && t < a.holdMiddle + p.value);
        if (hidden) o.frame.hands.clear();
        for (Leap::RawHand& h : o.frame.hands) {
            const Leap::Vector palm = h.palmPosition;
            float dx = 0.0f;
            if (p.kind == Perturbation::Sweep && a.sweepFrom >= 0.0 && t > a.sweepFrom)
                dx = a.sweepDirection * static_cast<float>(p.value * std::min(t - a.sweepFrom, 1.0));
            eachPosition(h, [&](Leap::Vector& v) {
                // Scale stretches each point away from the palm, so the palm stays in place while
                // the hand grows or shrinks around it.
                if (p.kind == Perturbation::Scale) v = palm + (v - palm) * static_cast<float>(p.value);
                if (p.kind == Perturbation::Height) v.y += static_cast<float>(p.value);
                v.x += dx;
            });
            if (p.kind == Perturbation::Scale) {
                h.palmWidth *= static_cast<float>(p.value);
                for (Leap::RawFinger& f : h.fingers) f.width *= static_cast<float>(p.value);
            }
        }
        // Truth is taken after the geometric changes and the hiding but before noise, on the
        // perturbed clock; hidden frames record -1.
        if (truth) {
            truth->t.push_back(secondsOf(o.time));
            truth->mm.push_back(thumbDistances(o.frame));
        }
        // Each coordinate of the palm and of every joint gets its own normal draw, with value as
        // the standard deviation, from the same generator that decides random drops.
        if (p.kind == Perturbation::Noise)
            for (Leap::RawHand& h : o.frame.hands)
                eachPosition(h, [&](Leap::Vector& v) {
                    v.x += noise(random);
                    v.y += noise(random);
                    v.z += noise(random);
                });
        out.push_back(std::move(o));
    }
    return out;
}

}  // namespace geval
