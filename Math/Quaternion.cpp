#include "Math/Quaternion.h"

#include <cmath>

// The half-angle stays a float; only cos and sin run in double, each rounded back to
// float, so that every build turns objects by exactly the same amounts.
Quaternion::Quaternion(float angleRadians, Vector3 axis) {
    const float halfAngle = angleRadians / 2.0f;
    const float cosine = static_cast<float>(std::cos(static_cast<double>(halfAngle)));
    const float sine = static_cast<float>(std::sin(static_cast<double>(halfAngle)));
    w = cosine;
    x = axis.x * sine;
    y = axis.y * sine;
    z = axis.z * sine;
}
