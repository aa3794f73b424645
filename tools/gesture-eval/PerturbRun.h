#pragma once
// Every source (a recording, or a scenario played once) under each perturbation, scored against its
// own unperturbed run: the intended pinches pressed once and held until the fingers open, presses
// nobody made, and anything still held a second after the hand has gone.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "EngineRun.h"
#include "Perturbation.h"
#include "Scenario.h"

namespace geval {

struct Source {
    std::string name;
    Stream stream;
    std::vector<Expectation> expectations;
    RunSettings settings;
};

struct PerturbScore {
    int runs = 0;
    int intended = 0;
    int right = 0;   // pressed once and held until the fingers opened
    int missed = 0;  // not pressed (or not where the thumb was at the tip)
    int extra = 0;   // another press of an intended button: a double click, a repeat
    int stray = 0;   // a press of a button nobody meant
    int lost = 0;    // released well before the fingers opened
    int late = 0;    // released more than 0.3 s after the unperturbed run did, or not at all
    int heldAfterGone = 0;
    double maxDelay = 0.0;  // the latest release after the unperturbed one's (s)

    PerturbScore& operator+=(const PerturbScore& o);
};

struct PerturbOptions {
    std::vector<Perturbation> perturbations;
    int seeds = 20;  // runs of each random perturbation per source
    uint32_t seed = 1;
    double minRight = 95.0;  // percent, for every perturbation
    bool verbose = false;
};

// Prints a row per perturbation (the unperturbed runs first); true when every perturbation has no
// stray press, nothing held after the hand went, no late release and at least minRight % right.
bool runPerturbed(const std::vector<Source>& sources, const PerturbOptions& options);

// One source under one perturbation, frame by frame; true when it scored right.
bool tracePerturbed(const Source& source, const Perturbation& p, uint32_t seed, FILE* out);

}  // namespace geval
