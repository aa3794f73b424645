#pragma once
// Seeded changes to a run's frames, as other sensors, hands and users would make them: noise on every
// position, a bigger or smaller hand, another pace, frames lost, another height; and the cases that
// act around the first intended pinch: the hand sweeping sideways as the fingers open, a drop-out
// during the hold, the hand leaving the view pinched, the hand entering already pinched.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "EngineRun.h"

namespace geval {

struct Perturbation {
    enum Kind { None, Noise, Scale, Speed, DropEvery, DropRandom, Height, Sweep, Gap, Leave, LeaveQuiet, Enter };
    Kind kind = None;
    double value = 0.0;

    std::string name() const;
    // Drawn from the seed: worth several seeds.
    bool random() const { return kind == Noise || kind == DropRandom; }
    // Acts around the first intended pinch of the unperturbed run.
    bool aroundPinch() const { return kind >= Sweep; }
    // The hand leaves in the middle of the hold: the hold ends with it.
    bool leaves() const { return kind == Leave || kind == LeaveQuiet; }
    // A time of the unperturbed run as it falls in the perturbed one.
    double mapTime(double t) const { return kind == Speed ? t / value : t; }
};

// "noise:0.3,scale:1.15,leave,..."; "all" for the standard set.
bool parsePerturbations(const std::string& text, std::vector<Perturbation>& out, std::string& error);

// The first intended pinch of the unperturbed run.
struct PinchTimes {
    double press = -1.0;    // seconds since the run's start
    double release = -1.0;  // -1: never released
    int finger = 0;         // 0 index .. 3 pinky
    float pressMm = 0.0f;   // the thumb's distance to the tip at the press
};

// The thumb-to-tip distances without the noise, frame by frame, for judging where the thumb really
// was at a press.
struct Truth {
    std::vector<double> t;
    std::vector<std::array<float, 4>> mm;
    // The distance to finger f's tip at t (the last frame at or before it), -1 when none.
    float at(double when, int f) const;
};

Stream perturb(const Stream& in, const Perturbation& p, const PinchTimes& pinch, uint32_t seed, Truth* truth);

}  // namespace geval
