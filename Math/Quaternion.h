// An orientation: four floats w, x, y, z with the scalar part first.
#pragma once

#include "Math/Vector3.h"

struct Quaternion {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}
    // The rotation by `angleRadians` about the unit axis `axis`.
    Quaternion(float angleRadians, Vector3 axis);

    // The Hamilton product. Every component is computed from both operands' values before
    // anything is stored, so `o = o * r` is safe.
    constexpr Quaternion operator*(Quaternion other) const {
        const Quaternion& a = *this;
        const Quaternion& b = other;
        return Quaternion(a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
                          a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w);
    }
};

constexpr Quaternion Conjugate(Quaternion q) { return Quaternion(q.w, -q.x, -q.y, -q.z); }
// q scaled to length 1 (the length summed in double); a zero quaternion stays as it is.
Quaternion Normalize(Quaternion q);
