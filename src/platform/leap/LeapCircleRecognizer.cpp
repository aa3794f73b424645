#include "LeapCircleRecognizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Leap {
namespace detail {

namespace {

constexpr int64_t kHistoryUs = 1200000;
constexpr int64_t kWindowsUs[] = {1200000, 1000000, 800000, 600000, 450000, 300000};
constexpr size_t kWindows = sizeof kWindowsUs / sizeof kWindowsUs[0];
constexpr size_t kMinSamples = 8;
constexpr float kMaxResidual = 0.15f;  // rms radius error relative to the radius
constexpr float kTwoPi = 2.0f * PI;
constexpr float kStillMm = 0.02f;
// The running sums start again from the path's oldest sample this often, so they stay small.
constexpr size_t kRebaseAfter = 4 * CircleRecognizer::MAX_SAMPLES;
// What the moments must show before a window is fitted, wide of what a fit accepts: the moments
// round differently from the fit's own sums. The normal's length is twice the area the path sweeps
// round its centroid; half a turn of the smallest circle sweeps some 23 mm^2.
constexpr double kMinNormal = 1.0;
constexpr double kMinRadius = 0.5 * CircleRecognizer::MIN_RADIUS_MM;
constexpr double kMaxRadius = 2.0 * CircleRecognizer::MAX_RADIUS_MM;

float signedAngle(const Vector& a, const Vector& b, const Vector& axis) {
    return std::atan2(axis.dot(a.cross(b)), a.dot(b));
}

Vector inPlane(const Vector& v, const Vector& n) { return v - n * v.dot(n); }

void relative(const Vector& p, const Vector& origin, double q[3]) {
    q[0] = static_cast<double>(p.x) - origin.x;
    q[1] = static_cast<double>(p.y) - origin.y;
    q[2] = static_cast<double>(p.z) - origin.z;
}

// A position's own terms of the moments.
template <typename S>
void addMoments(S& s, const double q[3]) {
    const double x = q[0], y = q[1], z = q[2];
    const double xx = x * x, yy = y * y, zz = z * z;
    const double two[6] = {xx, x * y, x * z, yy, y * z, zz};
    const double three[10] = {xx * x, xx * y, xx * z, x * yy, x * y * z, x * zz, yy * y, yy * z, y * zz, zz * z};
    for (int i = 0; i < 3; ++i) s.q[i] += q[i];
    for (int i = 0; i < 6; ++i) s.qq[i] += two[i];
    for (int i = 0; i < 10; ++i) s.qqq[i] += three[i];
}

// The sums of a path grown by one step, from before to p.
template <typename S>
void addStep(S& s, const Vector& before, const Vector& p, const Vector& origin) {
    double q[3], b[3];
    relative(p, origin, q);
    relative(before, origin, b);
    addMoments(s, q);
    s.cross[0] += b[1] * q[2] - b[2] * q[1];
    s.cross[1] += b[2] * q[0] - b[0] * q[2];
    s.cross[2] += b[0] * q[1] - b[1] * q[0];
    // As fitWindow tells a still step.
    if (p.distanceTo(before) < kStillMm) ++s.still;
}

double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross3(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// A window's moments about the origin: sum q, q q and q q q as symmetric forms.
struct Moments {
    double q[3] = {0, 0, 0};
    double qq[6] = {0, 0, 0, 0, 0, 0};
    double qqq[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

    double quadratic(const double v[3]) const {
        return qq[0] * v[0] * v[0] + qq[3] * v[1] * v[1] + qq[5] * v[2] * v[2] +
               2.0 * (qq[1] * v[0] * v[1] + qq[2] * v[0] * v[2] + qq[4] * v[1] * v[2]);
    }
    double cubic(const double v[3]) const {
        const double x = v[0], y = v[1], z = v[2];
        return qqq[0] * x * x * x + 3.0 * qqq[1] * x * x * y + 3.0 * qqq[2] * x * x * z + 3.0 * qqq[3] * x * y * y +
               6.0 * qqq[4] * x * y * z + 3.0 * qqq[5] * x * z * z + qqq[6] * y * y * y + 3.0 * qqq[7] * y * y * z +
               3.0 * qqq[8] * y * z * z + qqq[9] * z * z * z;
    }
};

}  // namespace

void CircleRecognizer::reset() { tracks_.clear(); }

size_t CircleRecognizer::pathLength(int handId) const {
    const auto it = tracks_.find(handId);
    return it == tracks_.end() ? 0 : it->second.samples.size();
}

void CircleRecognizer::append(Track& track, const Sample& sample) {
    Path& path = track.samples;
    Sample s = sample;
    s.sums = Sums{};
    if (path.empty()) {
        track.origin = s.p;
        track.sinceBase = 0;
    } else {
        s.sums = path.back().sums;
        addStep(s.sums, path.back().p, s.p, track.origin);
    }
    path.push_back(s);
    if (++track.sinceBase >= kRebaseAfter) rebase(track);
}

void CircleRecognizer::rebase(Track& track) {
    Path& path = track.samples;
    track.origin = path.front().p;
    track.sinceBase = 0;
    path.front().sums = Sums{};
    for (size_t i = 1; i < path.size(); ++i) {
        Sums sums = path[i - 1].sums;
        addStep(sums, path[i - 1].p, path[i].p, track.origin);
        path[i].sums = sums;
    }
}

bool CircleRecognizer::fitWindow(const Path& samples, size_t first, Fit& out) {
    const size_t count = samples.size() - first;
    if (count < kMinSamples) return false;
    float minReach = samples[first].reach, maxReach = samples[first].reach;
    for (size_t i = first; i < samples.size(); ++i) {
        minReach = std::min(minReach, samples[i].reach);
        maxReach = std::max(maxReach, samples[i].reach);
    }
    if (maxReach - minReach > MAX_REACH_CHANGE * maxReach) return false;
    // The whole window must be motion: a still stretch plus one arc fits all kinds of circles.
    size_t still = 0;
    for (size_t i = first + 1; i < samples.size(); ++i)
        if (samples[i].p.distanceTo(samples[i - 1].p) < kStillMm) ++still;
    if (still * 10 > count) return false;
    Vector c0;
    for (size_t i = first; i < samples.size(); ++i) c0 += samples[i].p;
    c0 = c0 / static_cast<float>(count);
    // The rotation axis by the right-hand rule of the motion.
    Vector w;
    for (size_t i = first + 1; i < samples.size(); ++i) w += (samples[i - 1].p - c0).cross(samples[i].p - c0);
    if (w.magnitude() < 1e-3f) return false;
    const Vector n = w.normalized();
    Vector e1 = inPlane(samples[first].p - c0, n).normalized();
    if (e1.magnitudeSquared() == 0.0f) return false;
    const Vector e2 = n.cross(e1);

    // Least-squares circle in the plane: x^2 + y^2 + D x + E y + F = 0.
    double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, sxz = 0, syz = 0, sz = 0;
    for (size_t i = first; i < samples.size(); ++i) {
        const Vector r = samples[i].p - c0;
        const double x = r.dot(e1), y = r.dot(e2), z = x * x + y * y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        sx += x;
        sy += y;
        sxz += x * z;
        syz += y * z;
        sz += z;
    }
    const double nn = static_cast<double>(count);
    const double a[3][3] = {{sxx, sxy, sx}, {sxy, syy, sy}, {sx, sy, nn}};
    const double b[3] = {-sxz, -syz, -sz};
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (std::fabs(det) < 1e-9) return false;
    auto solve = [&](int col) {
        double m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[r][c] = c == col ? b[r] : a[r][c];
        return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
               det;
    };
    const double D = solve(0), E = solve(1), F = solve(2);
    const double cx = -D / 2.0, cy = -E / 2.0;
    const double r2 = cx * cx + cy * cy - F;
    if (!(r2 > 0.0)) return false;
    const float radius = static_cast<float>(std::sqrt(r2));
    if (radius < MIN_RADIUS_MM || radius > MAX_RADIUS_MM) return false;
    const Vector center = c0 + e1 * static_cast<float>(cx) + e2 * static_cast<float>(cy);

    double err = 0.0;
    float swept = 0.0f;
    size_t backward = 0;
    for (size_t i = first; i < samples.size(); ++i) {
        const Vector rel = inPlane(samples[i].p - center, n);
        const double d = rel.magnitude() - radius;
        err += d * d;
        if (i > first) {
            const float step = signedAngle(inPlane(samples[i - 1].p - center, n), rel, n);
            swept += step;
            if (step < 0.0f) ++backward;
        }
    }
    if (std::sqrt(err / nn) > kMaxResidual * radius || backward * 10 > count) return false;
    out.center = center;
    out.normal = n;
    out.radius = radius;
    out.swept = swept;
    return true;
}

bool CircleRecognizer::mayFit(const Track& track, size_t first) {
    const Path& path = track.samples;
    const size_t count = path.size() - first;
    if (count < kMinSamples) return false;
    const Sums& from = path[first].sums;
    const Sums& to = path.back().sums;
    if ((to.still - from.still) * 10 > count) return false;
    // The window's moments: the running sums' difference, and the first sample's own terms.
    Moments m;
    double qFirst[3], qLast[3];
    relative(path[first].p, track.origin, qFirst);
    relative(path.back().p, track.origin, qLast);
    for (int i = 0; i < 3; ++i) m.q[i] = to.q[i] - from.q[i];
    for (int i = 0; i < 6; ++i) m.qq[i] = to.qq[i] - from.qq[i];
    for (int i = 0; i < 10; ++i) m.qqq[i] = to.qqq[i] - from.qqq[i];
    addMoments(m, qFirst);
    const double n = static_cast<double>(count);
    const double mean[3] = {m.q[0] / n, m.q[1] / n, m.q[2] / n};
    // fitWindow's normal: the sum of (q[i-1] - mean) x (q[i] - mean) over the window's steps.
    const double span[3] = {qLast[0] - qFirst[0], qLast[1] - qFirst[1], qLast[2] - qFirst[2]};
    double w[3];
    cross3(span, mean, w);
    for (int i = 0; i < 3; ++i) w[i] += to.cross[i] - from.cross[i];
    const double length = std::sqrt(dot3(w, w));
    if (!(length >= kMinNormal)) return false;
    const double normal[3] = {w[0] / length, w[1] / length, w[2] / length};
    // Any two axes across the normal: the circle does not depend on which.
    const int least = std::fabs(normal[0]) <= std::fabs(normal[1])
                          ? (std::fabs(normal[0]) <= std::fabs(normal[2]) ? 0 : 2)
                          : (std::fabs(normal[1]) <= std::fabs(normal[2]) ? 1 : 2);
    double axis[3] = {0, 0, 0};
    axis[least] = 1.0;
    double e1[3], e2[3];
    cross3(normal, axis, e1);
    const double e1Length = std::sqrt(dot3(e1, e1));
    for (double& c : e1) c /= e1Length;
    cross3(normal, e1, e2);
    // Moments about the centroid along a direction: sum (r.v)^2 and sum (r.v)^3, r = q - mean.
    auto second = [&](const double v[3]) {
        const double a = dot3(mean, v);
        return m.quadratic(v) - n * a * a;
    };
    auto third = [&](const double v[3]) {
        const double a = dot3(mean, v);
        return m.cubic(v) - 3.0 * a * m.quadratic(v) + 2.0 * n * a * a * a;
    };
    const double sum[3] = {e1[0] + e2[0], e1[1] + e2[1], e1[2] + e2[2]};
    const double difference[3] = {e1[0] - e2[0], e1[1] - e2[1], e1[2] - e2[2]};
    // In the plane, x along e1 and y along e2: the sums of fitWindow's least squares.
    const double sxx = second(e1), syy = second(e2), sxy = (second(sum) - sxx - syy) / 2.0;
    const double xxx = third(e1), yyy = third(e2), plus = third(sum), minus = third(difference);
    const double xxy = (plus - minus - 2.0 * yyy) / 6.0, xyy = (plus + minus - 2.0 * xxx) / 6.0;
    const double sxz = xxx + xyy, syz = xxy + yyy, sz = sxx + syy;
    const double det = sxx * syy - sxy * sxy;
    if (!(det > 0.0)) return false;
    const double d = (-sxz * syy + syz * sxy) / det, e = (-syz * sxx + sxz * sxy) / det;
    const double r2 = (d * d + e * e) / 4.0 + sz / n;
    return r2 >= kMinRadius * kMinRadius && r2 <= kMaxRadius * kMaxRadius;
}

bool CircleRecognizer::tryStart(Track& track, int64_t now) {
    const Path& s = track.samples;
    if (s.empty()) return false;
    // The windows nest (longest first). Only those whose moments allow a circle are fitted, and
    // while there is none, nothing else is looked at.
    size_t first[kWindows];
    bool fit[kWindows];
    bool any = false;
    for (size_t k = 0; k < kWindows; ++k) {
        // Enough history for this window, and where it begins.
        fit[k] = s.front().t <= now - kWindowsUs[k] + 20000;
        if (!fit[k]) continue;
        size_t lo = 0, hi = s.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (s[mid].t < now - kWindowsUs[k])
                lo = mid + 1;
            else
                hi = mid;
        }
        first[k] = lo;
        fit[k] = mayFit(track, lo);
        any = any || fit[k];
    }
    if (!any) return false;
    // A tip that stayed in too small a box over the longest window cannot have swept half of the
    // smallest circle in any of them.
    bool roomy = false;
    for (size_t k = 0; k < kWindows; ++k) {
        if (s.front().t > now - kWindowsUs[k] + 20000) continue;
        if (!roomy) {
            const float inf = std::numeric_limits<float>::infinity();
            Vector lo(inf, inf, inf), hi(-inf, -inf, -inf);
            for (size_t i = first[k]; i < s.size(); ++i) {
                const Vector& p = s[i].p;
                lo = Vector(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = Vector(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            }
            // 1.5 x the smallest radius: the fit tolerates some radius error, so leave a margin.
            if (hi.distanceTo(lo) < 1.5f * MIN_RADIUS_MM) return false;
            roomy = true;
        }
        Fit f;
        if (!fit[k] || !fitWindow(s, first[k], f) || f.swept < START_TURNS * kTwoPi) continue;
        track.active = true;
        track.started = false;
        track.id = nextId_++;
        track.start = s[first[k]].t;
        track.fit = f;
        track.angle = f.swept;
        track.reach = s.back().reach;
        track.lastRel = inPlane(s.back().p - f.center, f.normal);
        track.steps.clear();
        track.steps.push_back({now, f.swept});
        return true;
    }
    return false;
}

bool CircleRecognizer::advance(Track& track, const Sample& s) {
    const Vector rel = inPlane(s.p - track.fit.center, track.fit.normal);
    const float r = rel.magnitude();
    if (r < 0.4f * track.fit.radius || r > 2.0f * track.fit.radius) return false;
    if (std::fabs(s.reach - track.reach) > MAX_REACH_CHANGE * track.reach) return false;
    const float step = signedAngle(track.lastRel, rel, track.fit.normal);
    track.lastRel = rel;
    if (step > 0.0f) track.angle += step;
    track.steps.push_back({s.t, step});
    while (!track.steps.empty() && track.steps.front().first < s.t - STOP_WINDOW_US) track.steps.pop_front();
    float recent = 0.0f;
    for (size_t i = 0; i < track.steps.size(); ++i) recent += track.steps[i].second;
    if (s.t - track.start > STOP_WINDOW_US &&
        recent < MIN_TURNS_PER_SECOND * kTwoPi * (static_cast<float>(STOP_WINDOW_US) / 1e6f))
        return false;
    // Follow a slowly drifting circle; keep the sense of rotation.
    size_t first = 0;
    while (first < track.samples.size() && track.samples[first].t < s.t - 1000000) ++first;
    Fit fit;
    if (fitWindow(track.samples, first, fit) && fit.normal.dot(track.fit.normal) > 0.7f) {
        track.fit.center = fit.center;
        track.fit.normal = fit.normal;
        track.fit.radius = fit.radius;
        track.lastRel = inPlane(s.p - fit.center, fit.normal);
    }
    return true;
}

void CircleRecognizer::update(const std::vector<HandData>& hands, int64_t now, std::vector<GestureData>& out) {
    out.clear();
    // Tracks are updated where they are; those of hands gone from the frame are dropped at the end.
    seen_.clear();
    for (size_t h = 0; h < hands.size(); ++h) {
        const RawHand& hand = hands[h].raw;
        int indexPos = -1;
        for (int f = 0; f < 5; ++f)
            if (hand.fingers[static_cast<size_t>(f)].type == 1) indexPos = f;
        if (indexPos < 0) continue;
        seen_.push_back(hand.id);
        Track& track = tracks_[hand.id];
        const Vector tip = hand.fingers[static_cast<size_t>(indexPos)].joints[4];
        const Sample sample{now, tip, tip.distanceTo(hand.palmPosition), Sums{}};
        if (!track.samples.empty() && now <= track.samples.back().t)
            continue;  // a repeated or out-of-order timestamp says nothing about motion
        append(track, sample);
        while (!track.samples.empty() && track.samples.front().t < now - kHistoryUs) track.samples.pop_front();
        while (track.samples.size() > MAX_SAMPLES) track.samples.pop_front();

        GestureData g;
        bool emit = false;
        if (track.active) {
            emit = true;
            if (advance(track, sample)) {
                g.state = Gesture::STATE_UPDATE;
            } else {
                g.state = Gesture::STATE_STOP;
                track.active = false;
            }
        } else if (tryStart(track, now)) {
            emit = true;
            g.state = Gesture::STATE_START;
        }
        if (emit) {
            g.id = track.id;
            g.type = Gesture::TYPE_CIRCLE;
            g.duration = now - track.start;
            g.hand = static_cast<int>(h);
            g.finger = indexPos;
            g.progress = track.angle / kTwoPi;
            g.radius = track.fit.radius;
            g.center = track.fit.center;
            g.normal = track.fit.normal;
            out.push_back(g);
            if (g.state == Gesture::STATE_STOP) {
                // The finished path must not start a new circle.
                const Sample last = track.samples.back();
                track.samples.clear();
                append(track, last);
            }
        }
    }
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        if (std::find(seen_.begin(), seen_.end(), it->first) == seen_.end())
            it = tracks_.erase(it);
        else
            ++it;
    }
}

}  // namespace detail
}  // namespace Leap
