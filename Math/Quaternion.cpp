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

Quaternion Normalize(Quaternion q) {
    const double lengthSquared = static_cast<double>(q.w) * q.w + static_cast<double>(q.x) * q.x +
                                 static_cast<double>(q.y) * q.y + static_cast<double>(q.z) * q.z;
    if (lengthSquared == 0.0) {
        return q;
    }
    const double scale = 1.0 / std::sqrt(lengthSquared);
    return Quaternion(static_cast<float>(q.w * scale), static_cast<float>(q.x * scale), static_cast<float>(q.y * scale),
                      static_cast<float>(q.z * scale));
}
