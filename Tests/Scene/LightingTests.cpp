// The shipped shaders light every surface from one direction in world space. Drawn through
// the game's own Renderable with the shipped effects, a flat face takes the brightness that
// its normal, as the object's orientation turns it, has under that light; a sphere looks the
// same however it is turned, since its normals turn with it and the light does not.
#include "Graphics/Renderable.h"
#include "Math/Matrix4x4.h"
#include "RenderAssets/AssetBytes.h"
#include "Support/GraphicsTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

// The light of data/Shaders/Fragment.glsl: toward (-1, 1, 0.7), a quarter kept as ambient.
float LightShare(float nx, float ny, float nz) {
    const float towardLight = (-nx + ny + 0.7f * nz) / std::sqrt(2.49f) / std::sqrt(nx * nx + ny * ny + nz * nz);
    return 0.25f + 0.75f * std::max(towardLight, 0.0f);
}

constexpr float Degrees = 3.14159265f / 180.0f;
const Vector3 Up{0.0f, 1.0f, 0.0f};

// Each draw shows the object at the origin, seen from (0, 0, 10).
class Lighting : public GraphicsTest {};

// A white 4 by 4 square facing +z, so that the pixel at the frame's centre shows the light
// share of its normal alone. Written beside data/, in the build's own directory.
std::string WriteWhiteSquare() {
    const std::string path = "lighting-white-square.msh";
    WriteBytes(path, MeshBytes({{-2, -2, 0, 255, 255, 255, 255},
                                {2, -2, 0, 255, 255, 255, 255},
                                {2, 2, 0, 255, 255, 255, 255},
                                {-2, 2, 0, 255, 255, 255, 255}},
                               {0, 1, 2, 0, 2, 3}));
    return path;
}

TEST_F(Lighting, AFlatFaceTakesTheBrightnessOfItsTurnedNormal) {
    const std::string squarePath = WriteWhiteSquare();
    Renderable square;
    ASSERT_TRUE(square.Load(squarePath.c_str(), "data/OpaqueDefault.material"));

    // Turned about the vertical axis, toward the light and away from it, as Q and E turn
    // the pyramid; the face still shows its front to the camera.
    for (float angle : {0.0f, 30.0f, -30.0f, 60.0f, -60.0f}) {
        SCOPED_TRACE("turned by " + std::to_string(angle) + " degrees");
        const Quaternion orientation(angle * Degrees, Up);
        const Matrix4x4 turn(orientation, Vector3{0.0f, 0.0f, 0.0f});
        // The square's normal (0, 0, 1) as the turn carries it into the world.
        const int expected = static_cast<int>(std::lround(255.0f * LightShare(turn.e[2], turn.e[6], turn.e[10])));
        const std::array<int, 3> pixel = DrawAtOriginAndRead(square, orientation, 400, 300);
        for (int channel : pixel) {
            EXPECT_NEAR(channel, expected, 1);
        }
    }
    square.Release();
    std::filesystem::remove(squarePath);
}

TEST_F(Lighting, ASphereLooksTheSameHoweverItIsTurned) {
    Renderable sphere;
    ASSERT_TRUE(sphere.Load("data/sphere.msh", "data/OpaqueRed.material"));

    // Its centre faces the camera, straight along +z; its upper left faces the light more
    // than its lower right. Within a few levels, which its facets may change.
    const int centre = static_cast<int>(std::lround(255.0f * LightShare(0.0f, 0.0f, 1.0f)));
    const std::array<int, 3> centreUnturned = DrawAtOriginAndRead(sphere, Quaternion(), 400, 300);
    EXPECT_NEAR(centreUnturned[0], centre, 4);
    const int upperLeft = DrawAtOriginAndRead(sphere, Quaternion(), 370, 330)[0];
    const int lowerRight = DrawAtOriginAndRead(sphere, Quaternion(), 430, 270)[0];
    EXPECT_GT(upperLeft, lowerRight + 60);

    const Vector3 tilted{0.6f, 0.0f, 0.8f};
    for (const Quaternion& orientation : {Quaternion(90.0f * Degrees, Up), Quaternion(-40.0f * Degrees, tilted),
                                          Quaternion(180.0f * Degrees, tilted)}) {
        SCOPED_TRACE("turned by (" + std::to_string(orientation.w) + ", " + std::to_string(orientation.x) + ", " +
                     std::to_string(orientation.y) + ", " + std::to_string(orientation.z) + ")");
        EXPECT_NEAR(DrawAtOriginAndRead(sphere, orientation, 400, 300)[0], centreUnturned[0], 4);
        EXPECT_NEAR(DrawAtOriginAndRead(sphere, orientation, 370, 330)[0], upperLeft, 4);
        EXPECT_NEAR(DrawAtOriginAndRead(sphere, orientation, 430, 270)[0], lowerRight, 4);
    }
    sphere.Release();
}

}  // namespace
