/*
 * A value-type 3-vector with float components, providing arithmetic, dot and cross products,
 * length, normalisation and angles. Everything is inline and no state is shared.
 */
#pragma once
// 3-vector of float millimetres or unit directions, the tracking layer's basic value type.

#include <cmath>

namespace Leap {

constexpr float PI = 3.1415926536f;

struct Vector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector() = default;
    constexpr Vector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    float magnitudeSquared() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(magnitudeSquared()); }
    float distanceTo(const Vector& o) const { return (*this - o).magnitude(); }
    float dot(const Vector& o) const { return x * o.x + y * o.y + z * o.z; }
    // Right-handed: (1,0,0) cross (0,1,0) is (0,0,1).
    Vector cross(const Vector& o) const { return Vector(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x); }
    // Zero stays zero: a degenerate bone has no direction.
    Vector normalized() const {
        const float m = magnitude();
        // The threshold applies to the length, not its square: (3,4,0) has length 5 and becomes
        // (0.6,0.8,0).
        return m > 1e-12f ? Vector(x / m, y / m, z / m) : Vector();
    }
    // The angle rule callers depend on: near-zero vectors give 0, the cosine is clamped to [-1, 1].
    float angleTo(const Vector& o) const {
        // Multiplying both squared lengths lets one square root give the product of the lengths. A
        // tiny product means at least one vector is too short to have a direction.
        const float denom = magnitudeSquared() * o.magnitudeSquared();
        if (denom <= 1.1920929e-7f) return 0.0f;
        const float c = dot(o) / std::sqrt(denom);
        // Rounding can push the cosine just past ±1, where acos would return NaN. For example,
        // (1,0,0) against (0,1,0) gives cosine 0 and so π/2.
        if (c <= -1.0f) return PI;
        if (c >= 1.0f) return 0.0f;
        return std::acos(c);
    }
    // Rejects NaN and infinity in any component.
    bool isValid() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    Vector operator+(const Vector& o) const { return Vector(x + o.x, y + o.y, z + o.z); }
    Vector operator-(const Vector& o) const { return Vector(x - o.x, y - o.y, z - o.z); }
    Vector operator-() const { return Vector(-x, -y, -z); }
    Vector operator*(float s) const { return Vector(x * s, y * s, z * s); }
    Vector operator/(float s) const { return Vector(x / s, y / s, z / s); }
    Vector& operator+=(const Vector& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector& operator-=(const Vector& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Compares floats exactly, with no tolerance.
    bool operator==(const Vector& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector& o) const { return !(*this == o); }
    // Any index other than 0 or 1 reads z.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

inline Vector operator*(float s, const Vector& v) { return v * s; }

}  // namespace Leap
