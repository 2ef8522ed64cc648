// Sixteen floats in the order handed to OpenGL, read row by row as a matrix that
// transforms column vectors; the translation lies in e[3], e[7] and e[11].
#pragma once

#include "Math/Quaternion.h"
#include "Math/Vector3.h"

struct Matrix4x4 {
    float e[16];

    // The identity.
    constexpr Matrix4x4()
        : e{1.0f, 0.0f, 0.0f, 0.0f,
            0.0f, 1.0f, 0.0f, 0.0f,
            0.0f, 0.0f, 1.0f, 0.0f,
            0.0f, 0.0f, 0.0f, 1.0f} {}
    // The rigid transform that rotates by `rotation` (not normalised first), then translates.
    Matrix4x4(Quaternion rotation, Vector3 translation);
};

// The inverse of a rigid transform: the rotation block transposed; the bottom row is not read.
Matrix4x4 InvertRigidTransform(Matrix4x4 m);
// Vertical field of view in radians, aspect ratio width over height, near and far distances.
Matrix4x4 CreatePerspectiveProjection(float fieldOfView, float aspectRatio, float nearDistance,
                                      float farDistance);
