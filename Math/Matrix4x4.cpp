#include "Math/Matrix4x4.h"

#include <cmath>

// Every formula keeps its grouping, e.g. (1 - yy) - zz, so that the floats round the same
// way in every build.
Matrix4x4::Matrix4x4(Quaternion rotation, Vector3 translation) {
    const float x2 = rotation.x + rotation.x;
    const float y2 = rotation.y + rotation.y;
    const float z2 = rotation.z + rotation.z;

    const float xx = rotation.x * x2;
    const float yy = rotation.y * y2;
    const float zz = rotation.z * z2;
    const float xy = rotation.y * x2;
    const float xz = rotation.z * x2;
    const float yz = rotation.z * y2;
    const float wx = rotation.w * x2;
    const float wy = rotation.w * y2;
    const float wz = rotation.w * z2;

    e[0] = (1.0f - yy) - zz;
    e[1] = xy + wz;
    e[2] = xz - wy;
    e[3] = translation.x;

    e[4] = xy - wz;
    e[5] = (1.0f - xx) - zz;
    e[6] = yz + wx;
    e[7] = translation.y;

    e[8] = xz + wy;
    e[9] = yz - wx;
    e[10] = (1.0f - xx) - yy;
    e[11] = translation.z;

    e[12] = 0.0f;
    e[13] = 0.0f;
    e[14] = 0.0f;
    e[15] = 1.0f;
}

// Transposing the rotation block is its inverse only because the block is orthonormal;
// the bottom row of the input is never read, it is always 0 0 0 1 for a rigid transform.
Matrix4x4 InvertRigidTransform(Matrix4x4 m) {
    const float tx = m.e[3];
    const float ty = m.e[7];
    const float tz = m.e[11];

    Matrix4x4 inverse;
    inverse.e[0] = m.e[0];
    inverse.e[1] = m.e[4];
    inverse.e[2] = m.e[8];
    inverse.e[3] = -(m.e[0] * tx) - m.e[4] * ty - m.e[8] * tz;

    inverse.e[4] = m.e[1];
    inverse.e[5] = m.e[5];
    inverse.e[6] = m.e[9];
    inverse.e[7] = -(m.e[1] * tx) - m.e[5] * ty - m.e[9] * tz;

    inverse.e[8] = m.e[2];
    inverse.e[9] = m.e[6];
    inverse.e[10] = m.e[10];
    inverse.e[11] = -(m.e[2] * tx) - m.e[6] * ty - m.e[10] * tz;

    inverse.e[12] = 0.0f;
    inverse.e[13] = 0.0f;
    inverse.e[14] = 0.0f;
    inverse.e[15] = 1.0f;
    return inverse;
}

// The camera looks along -z: view-space z = -near lands on depth -1 and z = -far on +1
// after the division by w = -z, which e14 = -1 and e15 = 0 set up.
Matrix4x4 CreatePerspectiveProjection(float fieldOfView, float aspectRatio, float nearDistance,
                                      float farDistance) {
    const float halfAngle = fieldOfView / 2.0f;
    const float yScale = 1.0f / static_cast<float>(std::tan(static_cast<double>(halfAngle)));
    const float xScale = yScale / aspectRatio;

    Matrix4x4 projection;
    for (float& element : projection.e) {
        element = 0.0f;
    }
    projection.e[0] = xScale;
    projection.e[5] = yScale;
    projection.e[10] = (farDistance + nearDistance) / (nearDistance - farDistance);
    projection.e[11] = 2.0f * farDistance * nearDistance / (nearDistance - farDistance);
    projection.e[14] = -1.0f;
    return projection;
}
