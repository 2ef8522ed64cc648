// An orientation: four floats w, x, y, z with the scalar part first. Never normalised.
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

    // The Hamilton product; safe to store into either operand.
    Quaternion operator*(Quaternion other) const;
};

Quaternion Conjugate(Quaternion q);
