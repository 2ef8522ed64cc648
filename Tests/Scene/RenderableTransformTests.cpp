/*
 * Checks the three matrices that UpdateTransforms leaves in a Renderable, by arithmetic alone and
 * without drawing. A new object is compared with identities. A known scene is then checked by
 * element and by carrying one point from object space to clip space, and last, two objects given
 * equal arguments are compared byte for byte.
 */
#include "Graphics/Renderable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Vector4 {
    float x, y, z, w;
};

// Row-by-row matrix times column vector, as the shaders apply the matrices.
Vector4 Transform(const Matrix4x4& m, Vector4 v) {
    const float* e = m.e;
    return {e[0] * v.x + e[1] * v.y + e[2] * v.z + e[3] * v.w, e[4] * v.x + e[5] * v.y + e[6] * v.z + e[7] * v.w,
            e[8] * v.x + e[9] * v.y + e[10] * v.z + e[11] * v.w,
            e[12] * v.x + e[13] * v.y + e[14] * v.z + e[15] * v.w};
}

// The identity with one element replaced (index -1: none).
void ExpectIdentityExcept(const Matrix4x4& m, int index, float value) {
    for (int i = 0; i < 16; ++i) {
        // Elements 0, 5, 10 and 15 lie on the diagonal of the row-by-row layout, so a multiple of
        // 5 means 1.
        const float identity = i % 5 == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(m.e[i], i == index ? value : identity) << "element " << i;
    }
}

const Vector3 PyramidPosition{0.0f, -2.0f, 0.0f};
const Vector3 CameraPosition{0.0f, 0.0f, 10.0f};
const float AspectRatio = 4.0f / 3.0f;

TEST(RenderableTransforms, NewRenderableHoldsIdentities) {
    const Renderable renderable;
    ExpectIdentityExcept(renderable.GetLocalToWorld(), -1, 0.0f);
    ExpectIdentityExcept(renderable.GetWorldToView(), -1, 0.0f);
    ExpectIdentityExcept(renderable.GetViewToScreen(), -1, 0.0f);
}

TEST(RenderableTransforms, PyramidOriginLandsWhereTheProjectionPutsIt) {
    Renderable renderable;
    renderable.UpdateTransforms(PyramidPosition, Quaternion(), CameraPosition, Quaternion(), AspectRatio);

    // Element 7 ends the second row and is the y translation; element 11 is the z translation, -10
    // because the view moves a camera at z = 10 to the origin.
    ExpectIdentityExcept(renderable.GetLocalToWorld(), 7, -2.0f);
    ExpectIdentityExcept(renderable.GetWorldToView(), 11, -10.0f);
    // The x scale is the y scale divided by the aspect ratio: 1.7320509 / (4/3) = 1.2990382.
    EXPECT_EQ(renderable.GetViewToScreen().e[0], 1.2990382f);
    EXPECT_EQ(renderable.GetViewToScreen().e[5], 1.7320509f);

    const Vector4 world = Transform(renderable.GetLocalToWorld(), {0.0f, 0.0f, 0.0f, 1.0f});
    const Vector4 view = Transform(renderable.GetWorldToView(), world);
    EXPECT_EQ(view.y, -2.0f);
    EXPECT_EQ(view.z, -10.0f);
    const Vector4 clip = Transform(renderable.GetViewToScreen(), view);
    EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-7f);
    // The y scale times view y, over a clip w of 10: 1.7320509 * -2 / 10 = -0.34641.
    EXPECT_NEAR(clip.y / clip.w, -0.34641018f, 1e-7f);
    EXPECT_NEAR(clip.z / clip.w, 0.98198193f, 1e-7f);
}

TEST(RenderableTransforms, SameArgumentsGiveTheSameMatricesBitForBit) {
    const Quaternion turned(0.3f, Vector3(0.0f, -1.0f, 0.0f));
    Renderable first;
    Renderable second;
    first.UpdateTransforms({1.5f, -2.0f, 0.25f}, turned, {0.5f, 0.0f, 7.0f}, Quaternion(), AspectRatio);
    // Other values go in first, so anything the second update fails to overwrite shows up as a
    // difference.
    second.UpdateTransforms({9.0f, 9.0f, 9.0f}, Quaternion(), {1.0f, 2.0f, 3.0f}, turned, 2.0f);
    second.UpdateTransforms({1.5f, -2.0f, 0.25f}, turned, {0.5f, 0.0f, 7.0f}, Quaternion(), AspectRatio);

    EXPECT_EQ(std::memcmp(&first.GetLocalToWorld(), &second.GetLocalToWorld(), sizeof(Matrix4x4)), 0);
    EXPECT_EQ(std::memcmp(&first.GetWorldToView(), &second.GetWorldToView(), sizeof(Matrix4x4)), 0);
    EXPECT_EQ(std::memcmp(&first.GetViewToScreen(), &second.GetViewToScreen(), sizeof(Matrix4x4)), 0);
}

}  // namespace
