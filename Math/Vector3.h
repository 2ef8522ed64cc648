// A position or a movement: three floats x, y, z.
#pragma once

// A plain value type, zero by default, usable in constant expressions. The operators work per
// component; `+` and `*` return new vectors, while `+=` changes its own object and returns it.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3 operator+(Vector3 other) const { return Vector3(x + other.x, y + other.y, z + other.z); }
    constexpr Vector3& operator+=(Vector3 other) {
        x += other.x;
        y += other.y;
        z += other.z;
        return *this;
    }
    constexpr Vector3 operator*(float scale) const { return Vector3(x * scale, y * scale, z * scale); }
};
