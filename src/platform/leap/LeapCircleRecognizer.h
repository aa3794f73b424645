#pragma once
// Recognises forefinger circles from the path of each hand's index tip.

#include "LeapFrameData.h"
#include "LeapRing.h"

#include <map>
#include <vector>

namespace Leap {
namespace detail {

class CircleRecognizer {
public:
    static constexpr float MIN_RADIUS_MM = 5.0f;
    static constexpr float MAX_RADIUS_MM = 150.0f;
    // Half a turn of steady circling starts a circle; its progress counts from where it began.
    static constexpr float START_TURNS = 0.5f;
    // A curling finger also sweeps its tip round an arc; a circling one keeps its reach.
    static constexpr float MAX_REACH_CHANGE = 0.2f;
    // Slower than this over STOP_WINDOW_US ends it.
    static constexpr float MIN_TURNS_PER_SECOND = 0.3f;
    static constexpr int64_t STOP_WINDOW_US = 150000;
    // The tip's path is kept for 1.2 s, and never more samples than that is at 500 frames a second:
    // a service whose timestamps crawl must not make it grow without end.
    static constexpr size_t MAX_SAMPLES = 600;

    // Gestures for this frame's hands into out, which is emptied first (its room is kept); hand and
    // finger indices refer to the given list.
    void update(const std::vector<HandData>& hands, int64_t timestamp, std::vector<GestureData>& out);
    std::vector<GestureData> update(const std::vector<HandData>& hands, int64_t timestamp) {
        std::vector<GestureData> out;
        update(hands, timestamp, out);
        return out;
    }
    void reset();
    // Samples of a hand's tip path kept now (0 for a hand not seen).
    size_t pathLength(int handId) const;

private:
    // Sums over the path from its base sample up to and including this one, carried over from
    // frame to frame: a window's moments are the difference of two, and a window is fitted only
    // when they allow a circle. Positions are taken from the base sample's (q = p - origin).
    struct Sums {
        double q[3];
        double qq[6];     // xx xy xz yy yz zz
        double qqq[10];   // xxx xxy xxz xyy xyz xzz yyy yyz yzz zzz
        double cross[3];  // of each sample's q with the one before
        size_t still;     // steps shorter than the tip's stillness
    };
    struct Sample {
        int64_t t;
        Vector p;
        float reach;  // tip to palm: steady while a finger circles, shrinking while it curls
        Sums sums;
    };
    using Path = Ring<Sample>;
    struct Fit {
        Vector center;
        Vector normal;
        float radius = 0.0f;
        float swept = 0.0f;  // radians, positive about the normal
    };
    struct Track {
        Path samples;
        Vector origin;  // of the running sums
        size_t sinceBase = 0;
        bool active = false;
        bool started = false;
        int id = 0;
        int64_t start = 0;
        Fit fit;
        float angle = 0.0f;
        float reach = 0.0f;
        Vector lastRel;
        Ring<std::pair<int64_t, float>> steps;
    };

    static void append(Track& track, const Sample& s);
    static void rebase(Track& track);
    static bool fitWindow(const Path& samples, size_t first, Fit& out);
    // false when the moments of samples[first..] rule out every circle fitWindow could accept.
    static bool mayFit(const Track& track, size_t first);
    bool tryStart(Track& track, int64_t now);
    // false when the circle ends with this sample.
    bool advance(Track& track, const Sample& s);

    std::map<int, Track> tracks_;
    std::vector<int> seen_;  // hands of the current frame, kept to save an allocation per frame
    int nextId_ = 1;
};

}  // namespace detail
}  // namespace Leap
