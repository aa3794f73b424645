/*
 * Turns simulated frames into protocol-6 JSON text in either of two styles. A Writer appends JSON
 * tokens and inserts commas itself; frame writes the hand and finger objects field by field, and
 * basis adds each bone's orientation rows. frame keeps state between calls: frameId_ grows by one
 * per frame. seen_ remembers, per hand id, when the hand appeared and its last palm position and
 * time, which give timeVisible and palmVelocity. Only hands present in a frame carry over to the
 * next call.
 */
#include "V6Encoder.h"

#include <charconv>
#include <cstdio>

namespace handsim {

namespace {

using Leap::Vector;

// Appends JSON to one string. needComma_ says a value was just completed, so the next key, value
// or opening bracket at that level gets a comma first, while a value right after its key or
// opening bracket does not.
class Writer {
public:
    explicit Writer(bool printfStyle) : printf_(printfStyle) { s_.reserve(16384); }
    // The stand-alone server writes "key": value with printf's %f; the older one compact JSON.
    void key(const char* k) {
        if (needComma_) s_ += ',';
        s_ += '"';
        s_ += k;
        s_ += printf_ ? "\": " : "\":";
        needComma_ = false;
    }
    void num(double v) {
        sep();
        char buf[64];
        // Fixed form keeps six decimals, so 1.5 becomes "1.500000"; otherwise the shortest text
        // that reads back as the same float is written, "1.5".
        auto r = printf_ ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6)
                         : std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
        s_.append(buf, r.ptr);
        needComma_ = true;
    }
    void integer(int64_t v) {
        sep();
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        s_.append(buf, r.ptr);
        needComma_ = true;
    }
    void boolean(bool b) {
        sep();
        s_ += b ? "true" : "false";
        needComma_ = true;
    }
    void str(const char* v) {
        sep();
        s_ += '"';
        s_ += v;
        s_ += '"';
        needComma_ = true;
    }
    void vec(const Vector& v) {
        open('[');
        num(v.x);
        num(v.y);
        num(v.z);
        close(']');
    }
    void open(char c) {
        sep();
        s_ += c;
        needComma_ = false;
    }
    void close(char c) {
        s_ += c;
        needComma_ = true;
    }
    std::string take() { return std::move(s_); }

private:
    void sep() {
        if (needComma_) s_ += ',';
        needComma_ = false;
    }
    bool printf_;
    bool needComma_ = false;
    std::string s_;
};

// Rows x (side), y (top of the finger), z (along the bone toward the wrist); the older service
// mirrors a left hand's x.
void basis(Writer& w, const Vector& along, const Vector& palmNormal, bool mirror) {
    // z points back along the bone, and y is the negated palm normal with its z component removed
    // and renormalised. x = y × z then completes a right-handed set unless mirrored.
    Vector z = -along.normalized();
    Vector y = -palmNormal;
    y = (y - z * y.dot(z)).normalized();
    Vector x = y.cross(z);
    if (mirror) x = -x;
    w.open('[');
    w.vec(x);
    w.vec(y);
    w.vec(z);
    w.close(']');
}

}  // namespace

std::string V6Encoder::version() const {
    return style_ == Style::Standalone ? "{\"version\":6}" : "{\"serviceVersion\":\"velmo-handsim\",\"version\":6}";
}

std::string V6Encoder::deviceEvent(bool attached) const {
    if (style_ == Style::Standalone) return std::string();
    return std::string("{\"event\":{\"state\":{\"attached\":") + (attached ? "true" : "false") +
           ",\"id\":\"vh0001\",\"streaming\":" + (attached ? "true" : "false") +
           ",\"type\":\"peripheral\"},\"type\":\"deviceEvent\"}}";
}

std::string V6Encoder::frame(const Leap::RawFrame& f, float fps) {
    const bool standalone = style_ == Style::Standalone;
    const int64_t t = standalone ? f.timestamp + STANDALONE_EPOCH_US : f.timestamp;
    // Rebuilt on each call and swapped into seen_ at the end, so a hand that leaves and returns
    // starts over with timeVisible 0.
    std::map<int, Seen> seen;
    Writer w(standalone);
    w.open('{');
    w.key("currentFrameRate");
    w.num(fps);
    if (standalone) {
        w.key("devices");
        w.open('[');
        w.close(']');
    } else {
        w.key("gestures");
        w.open('[');
        w.close(']');
    }
    w.key("hands");
    w.open('[');
    for (const Leap::RawHand& h : f.hands) {
        Seen& s = seen[h.id];
        auto it = seen_.find(h.id);
        Vector velocity;
        if (it != seen_.end()) {
            s = it->second;
            // Timestamps are microseconds: a palm that moved 5 units in 10000 µs gives dt 0.01 and
            // a velocity of 500 per second. A non-positive dt leaves velocity default-constructed.
            const double dt = static_cast<double>(t - s.at) / 1e6;
            if (dt > 0) velocity = (h.palmPosition - s.palm) * static_cast<float>(1.0 / dt);
        } else {
            s.since = t;
            // The stand-alone server's first report of a hand: a velocity spike.
            if (standalone) velocity = h.direction * 20500.0f;
        }
        s.palm = h.palmPosition;
        s.at = t;
        // The wrist sits 60 units behind the palm along the hand direction, and the elbow a
        // further 250.
        const Vector wrist = h.palmPosition - h.direction * 60.0f;
        w.open('{');
        w.key("armBasis");
        w.open('[');
        w.vec(h.palmNormal.cross(h.direction).normalized());
        w.vec(-h.palmNormal);
        w.vec(-h.direction);
        w.close(']');
        w.key("armWidth");
        w.num(h.palmWidth * 0.7f);
        w.key("confidence");
        w.num(1.0);
        w.key("direction");
        w.vec(h.direction);
        w.key("elbow");
        w.vec(wrist - h.direction * 250.0f);
        w.key("grabStrength");
        w.num(0.0);
        w.key("id");
        w.integer(h.id);
        w.key("palmNormal");
        w.vec(h.palmNormal);
        w.key("palmPosition");
        w.vec(h.palmPosition);
        w.key("palmVelocity");
        w.vec(velocity);
        w.key("palmWidth");
        w.num(h.palmWidth);
        w.key("pinchStrength");
        w.num(0.0);
        if (standalone) {
            w.key("pinchDistance");
            // The distance between the last joints of the hand's first two fingers.
            w.num(h.fingers[0].joints[4].distanceTo(h.fingers[1].joints[4]));
        } else {
            w.key("sphereCenter");
            w.vec(h.palmPosition - h.palmNormal * 70.0f);
            w.key("sphereRadius");
            w.num(80.0);
            w.key("stabilizedPalmPosition");
            w.vec(h.palmPosition);
        }
        w.key("timeVisible");
        w.num(static_cast<double>(t - s.since) / 1e6);
        w.key("type");
        w.str(h.isRight ? "right" : "left");
        w.key("wrist");
        w.vec(wrist);
        w.close('}');
    }
    w.close(']');
    w.key("id");
    // Pre-incremented, so the first frame's id is 1001.
    w.integer(++frameId_);
    if (!standalone) {
        w.key("interactionBox");
        w.open('{');
        w.key("center");
        w.vec(Vector(0, 200, 0));
        w.key("size");
        w.vec(Vector(235.247f, 235.247f, 147.751f));
        w.close('}');
    }
    w.key("pointables");
    w.open('[');
    // The older service lists fingers out of type order; readers must not depend on it.
    static constexpr int legacyOrder[5] = {0, 1, 2, 4, 3};
    for (const Leap::RawHand& h : f.hands) {
        for (int k = 0; k < 5; ++k) {
            const Leap::RawFinger* finger = nullptr;
            // In legacy style k = 3 writes the pinky (type 4) and k = 4 the ring finger. The last
            // finger with that type wins, and a hand lacking it writes nothing for that slot.
            const int type = standalone ? k : legacyOrder[k];
            for (const Leap::RawFinger& x : h.fingers)
                if (x.type == type) finger = &x;
            if (!finger) continue;
            const auto& j = finger->joints;
            // Extended when the proximal bone (joints 1 to 2) and the distal bone (3 to 4) differ
            // in direction by less than 0.6 radians.
            const bool extended = (j[2] - j[1]).angleTo(j[4] - j[3]) < 0.6f;
            w.open('{');
            w.key("bases");
            w.open('[');
            for (int b = 0; b < 4; ++b) {
                const Vector along = j[b + 1] - j[b];
                // A bone shorter than 1e-3 takes the hand direction instead, so no basis is built
                // from a near-zero vector.
                basis(w, along.magnitude() > 1e-3f ? along : h.direction, h.palmNormal, !standalone && !h.isRight);
            }
            w.close(']');
            const Vector distal = (j[4] - j[3]).normalized();
            // Legacy style pulls the tip 4.8 units back from the end joint along the distal bone.
            const Vector tip = standalone ? j[4] : j[4] - distal * 4.8f;
            w.key("btipPosition");
            w.vec(j[4]);
            w.key("carpPosition");
            w.vec(j[0]);
            w.key("dipPosition");
            w.vec(j[3]);
            w.key("direction");
            // The stand-alone server: from the metacarpal's base to the tip; the older one: the
            // intermediate bone's.
            w.vec(standalone ? (j[4] - j[0]).normalized() : (j[3] - j[2]).normalized());
            w.key("extended");
            w.boolean(extended);
            w.key("handId");
            w.integer(h.id);
            w.key("id");
            // Hand 7's index finger gets id 71; ids stay distinct because types are 0..4.
            w.integer(static_cast<int64_t>(h.id) * 10 + type);
            const float p = j[1].distanceTo(j[2]);
            const float i = j[2].distanceTo(j[3]);
            const float d = j[3].distanceTo(j[4]);
            w.key("length");
            // The stand-alone server writes the distal bone's width here, and a mis-parenthesised
            // mean of the bone widths as the width.
            w.num(standalone ? finger->width : p + i + d);
            w.key("mcpPosition");
            w.vec(j[1]);
            w.key("pipPosition");
            w.vec(j[2]);
            w.key("tipPosition");
            w.vec(tip);
            if (!standalone) {
                w.key("tool");
                w.boolean(false);
                w.key("touchZone");
                w.str("none");
            }
            w.key("type");
            w.integer(type);
            w.key("width");
            const float bw = finger->width;
            // For bw = 20 this gives (20 + 20 + 20 + 5) / 10 = 6.5.
            w.num(standalone ? (bw + bw + bw + bw / 4.0f) / 10.0f : finger->width);
            w.close('}');
        }
    }
    w.close(']');
    w.key("timestamp");
    w.integer(t);
    w.close('}');
    seen_.swap(seen);
    return w.take();
}

}  // namespace handsim
