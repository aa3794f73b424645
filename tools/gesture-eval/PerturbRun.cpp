/*
 * Scores each source's run under perturbations against its own unperturbed run. pinchesOf takes
 * the press and release times of the expected pinches from the unperturbed run. runPerturbed and
 * tracePerturbed then play the perturbed stream, and score matches its presses to the expectations
 * in order, sorts the rest into extra or stray, and checks each matched release against the
 * unperturbed one mapped onto the perturbed clock. The unperturbed run has to come first, because
 * perturb places its changes around that run's first pinch.
 */
#include "PerturbRun.h"

#include <algorithm>
#include <cstdio>

namespace geval {

namespace {

// A release this much before the unperturbed one lost the hold; this much after it is late.
constexpr double kLostBy = 0.15;
constexpr double kLateBy = 0.3;

// Keeps only Press expectations, in order. With controllerPos 2, an expected button 3 is compared
// as button 2.
std::vector<Expectation> pressesOf(const Source& s) {
    std::vector<Expectation> out;
    for (Expectation e : s.expectations)
        if (e.kind == Expectation::Press) {
            if (s.settings.controllerPos == 2 && e.button == 3) e.button = 2;
            out.push_back(e);
        }
    return out;
}

// The first later release of the same button, or null when it is never released.
const Action* releaseAfter(const RunResult& r, size_t press) {
    for (size_t k = press + 1; k < r.actions.size(); ++k)
        if (r.actions[k].kind == Action::Release && r.actions[k].button == r.actions[press].button)
            return &r.actions[k];
    return nullptr;
}

// The expected presses in order, each matched by the first fitting press after the last match;
// within counts where the thumb really was (truth), when known.
std::vector<int> match(const std::vector<Expectation>& expected, const RunResult& r, const Truth* truth,
                       float reachScale, float slackMm = 0.0f) {
    // Greedy: each press is tried only against the next unmatched expectation, and a press that
    // does not fit is skipped without consuming it, so score counts it later. The distance comes
    // from truth at the press time when truth and the finger are known, otherwise from the
    // engine's own reading, and an unknown -1 fails any withinMm limit. With withinMm 20,
    // reachScale 1.15 and no slack, the limit is 23 mm.
    std::vector<int> matched;
    for (size_t k = 0; k < r.actions.size(); ++k) {
        const Action& a = r.actions[k];
        if (a.kind != Action::Press || matched.size() >= expected.size()) continue;
        const Expectation& e = expected[matched.size()];
        const float mm = truth && a.finger >= 0 ? truth->at(a.t, a.finger) : a.thumbMm;
        if (e.button == a.button && (e.withinMm <= 0.0f || (mm >= 0.0f && mm <= e.withinMm * reachScale + slackMm)))
            matched.push_back(static_cast<int>(k));
    }
    return matched;
}

// Without truth and at reach scale 1, the engine's own reading judges the unperturbed presses. An
// unknown finger becomes 0, and release keeps its default when no release follows.
std::vector<PinchTimes> pinchesOf(const Source& s, const RunResult& r) {
    std::vector<PinchTimes> out;
    for (int k : match(pressesOf(s), r, nullptr, 1.0f)) {
        PinchTimes p;
        const Action& a = r.actions[static_cast<size_t>(k)];
        p.press = a.t;
        p.finger = std::max(0, a.finger);
        p.pressMm = a.thumbMm;
        if (const Action* rel = releaseAfter(r, static_cast<size_t>(k))) p.release = rel->t;
        out.push_back(p);
    }
    return out;
}

PerturbScore score(const Source& s, const std::vector<PinchTimes>& base, const Perturbation& p, const RunResult& r,
                   const Truth& truth, std::string* why) {
    PerturbScore sc;
    sc.runs = 1;
    std::vector<Expectation> expected = pressesOf(s);
    std::vector<PinchTimes> times = base;
    // base may hold fewer pinches than expected; the rest get default PinchTimes.
    times.resize(expected.size());
    if (p.kind == Perturbation::Enter && !expected.empty()) {
        // That pinch was never made in view.
        expected.erase(expected.begin());
        times.erase(times.begin());
    }
    // When the hand leaves during the first hold, only that pinch can be scored.
    if (p.leaves() && expected.size() > 1) {
        expected.resize(1);
        times.resize(1);
    }
    // The press level is measured on the noisy hand too: the thumb's distance less the two bones'
    // lengths, five noisy joints, varies by about 2.5 times the noise; three times that is slack.
    const float slack = p.kind == Perturbation::Noise ? 7.0f * float(p.value) : 0.0f;
    const std::vector<int> matched =
        match(expected, r, &truth, p.kind == Perturbation::Scale ? float(p.value) : 1.0f, slack);
    sc.intended = static_cast<int>(expected.size());
    sc.missed = sc.intended - static_cast<int>(matched.size());
    std::vector<bool> isMatched(r.actions.size(), false);
    for (int k : matched) isMatched[static_cast<size_t>(k)] = true;
    for (size_t k = 0; k < r.actions.size(); ++k) {
        const Action& a = r.actions[k];
        if (a.kind != Action::Press || isMatched[k]) continue;
        const bool intendedButton =
            std::any_of(expected.begin(), expected.end(), [&](const Expectation& e) { return e.button == a.button; });
        (intendedButton ? sc.extra : sc.stray) += 1;
    }
    for (size_t i = 0; i < matched.size(); ++i) {
        const size_t k = static_cast<size_t>(matched[i]);
        bool ok = true;
        // No release is compared when the hand leaves, since heldAfterGone covers that case, nor
        // when the unperturbed pinch had no release.
        if (!p.leaves() && times[i].release >= 0.0) {
            // mapTime puts the unperturbed release on the perturbed clock. With due at 2.00 s, a
            // release at 2.40 gives a delay of 0.40, which is late and not right, and a release at
            // 1.80 gives -0.20, which is lost. No release at all gives 1e9, which counts as late.
            const double due = p.mapTime(times[i].release);
            const Action* rel = releaseAfter(r, k);
            const double delay = rel ? rel->t - due : 1e9;
            sc.maxDelay = std::max(sc.maxDelay, delay);
            if (delay < -kLostBy) ++sc.lost;
            if (delay > kLateBy) ++sc.late;
            ok = delay >= -kLostBy && delay <= kLateBy;
            // A second press of the same button before the fingers opened: a double click.
            for (size_t j = k + 1; ok && j < r.actions.size() && r.actions[j].t <= due + kLateBy; ++j)
                if (r.actions[j].kind == Action::Press && r.actions[j].button == r.actions[k].button) ok = false;
        }
        sc.right += ok ? 1 : 0;
    }
    sc.heldAfterGone = static_cast<int>(r.heldAfterGone.size());
    // The explanation is built only when asked for and something scored wrong. It lists every
    // press, with truth's distance when the finger is known, and every release.
    if (why && (sc.right < sc.intended || sc.stray || sc.extra || sc.heldAfterGone)) {
        *why = "";
        for (const Action& a : r.actions) {
            if (a.kind != Action::Press && a.kind != Action::Release) continue;
            char buf[96];
            if (a.kind == Action::Press)
                std::snprintf(buf, sizeof buf, " press %d at %.2f (thumb %.1f mm)", a.button, a.t,
                              static_cast<double>(a.finger >= 0 ? truth.at(a.t, a.finger) : a.thumbMm));
            else
                std::snprintf(buf, sizeof buf, " release %d at %.2f", a.button, a.t);
            *why += buf;
        }
        if (!times.empty() && times[0].release >= 0.0) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "; unperturbed release at %.2f", p.mapTime(times[0].release));
            *why += buf;
        }
        if (sc.heldAfterGone) *why += "; held after the hand went";
    }
    return sc;
}

// With nothing intended, the rate counts as full.
double percent(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 100.0; }

}  // namespace

// Sums the counts; maxDelay keeps the larger of the two.
PerturbScore& PerturbScore::operator+=(const PerturbScore& o) {
    runs += o.runs;
    intended += o.intended;
    right += o.right;
    missed += o.missed;
    extra += o.extra;
    stray += o.stray;
    lost += o.lost;
    late += o.late;
    heldAfterGone += o.heldAfterGone;
    maxDelay = std::max(maxDelay, o.maxDelay);
    return *this;
}

bool runPerturbed(const std::vector<Source>& sources, const PerturbOptions& o) {
    std::vector<std::vector<PinchTimes>> base;
    // A default Perturbation leads the list and gives the row without perturbation.
    std::vector<Perturbation> all{Perturbation()};
    all.insert(all.end(), o.perturbations.begin(), o.perturbations.end());
    // Each source's unperturbed run sets the reference times once, before any perturbed run.
    for (const Source& s : sources) base.push_back(pinchesOf(s, runStream(s.stream, s.settings)));

    std::printf("%-14s %5s %8s %6s %7s %6s %5s %5s %5s %5s %5s %7s\n", "perturbation", "runs", "pinches", "right",
                "rate", "missed", "extra", "stray", "lost", "late", "held", "delay");
    bool ok = true;
    for (const Perturbation& p : all) {
        PerturbScore total;
        for (size_t i = 0; i < sources.size(); ++i) {
            const Source& s = sources[i];
            const PinchTimes first = base[i].empty() ? PinchTimes() : base[i].front();
            // Perturbations placed around a pinch are skipped for a source whose unperturbed run
            // had no matched press.
            if (p.aroundPinch() && first.press < 0.0) continue;
            // A drop-out in the middle of a hold too short to hold it says nothing.
            if (p.kind == Perturbation::Gap && (first.release < 0.0 || first.release - first.press < p.value + 0.2))
                continue;
            // Non-random perturbations run once per source. The seed mixes the options' seed, the
            // repeat number and the source index.
            const int seeds = p.random() ? o.seeds : 1;
            for (int k = 0; k < seeds; ++k) {
                const uint32_t seed = o.seed * 7919u + static_cast<uint32_t>(k) * 104729u + static_cast<uint32_t>(i);
                Truth truth;
                RunSettings rs = s.settings;
                // Only leave-quiet runs end without hand-less frames.
                rs.quietTail = p.kind == Perturbation::LeaveQuiet;
                const RunResult r = runStream(perturb(s.stream, p, first, seed, &truth), rs);
                std::string why;
                total += score(s, base[i], p, r, truth, o.verbose ? &why : nullptr);
                if (!why.empty())
                    std::printf("  %s %s seed %u:%s\n", p.name().c_str(), s.name.c_str(), seed, why.c_str());
            }
        }
        const double rate = percent(total.right, total.intended);
        std::printf("%-14s %5d %8d %6d %6.1f%% %6d %5d %5d %5d %5d %5d %6.2fs\n", p.name().c_str(), total.runs,
                    total.intended, total.right, rate, total.missed, total.extra, total.stray, total.lost, total.late,
                    total.heldAfterGone, std::min(total.maxDelay, 99.0));
        // Missed, extra and lost do not fail a row on their own; only stray, held-after-gone, late
        // and the right rate do.
        ok = ok && total.stray == 0 && total.heldAfterGone == 0 && total.late == 0 && rate >= o.minRight;
    }
    return ok;
}

// Same run and score as one cell of runPerturbed, with the run's trace written to out. It passes
// only when every intended pinch is right and there is no stray press, extra press, or button held
// after the hand went.
bool tracePerturbed(const Source& s, const Perturbation& p, uint32_t seed, FILE* out) {
    const std::vector<PinchTimes> base = pinchesOf(s, runStream(s.stream, s.settings));
    Truth truth;
    RunSettings rs = s.settings;
    rs.quietTail = p.kind == Perturbation::LeaveQuiet;
    rs.trace = out;
    const RunResult r = runStream(perturb(s.stream, p, base.empty() ? PinchTimes() : base.front(), seed, &truth), rs);
    std::string why;
    const PerturbScore sc = score(s, base, p, r, truth, &why);
    std::fprintf(out, "%s %s seed %u: %d of %d right, %d stray, %d held after the hand went%s\n", p.name().c_str(),
                 s.name.c_str(), seed, sc.right, sc.intended, sc.stray, sc.heldAfterGone, why.c_str());
    return sc.right == sc.intended && sc.stray == 0 && sc.extra == 0 && sc.heldAfterGone == 0;
}

}  // namespace geval
