#include "Application/MainWindowHandle.h"
#include "Game/DemoScene.h"
#include "Game/FrameTimer.h"
#include "Math/Matrix4x4.h"
#include "Platform/Testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <thread>

namespace {

constexpr SHORT Held = static_cast<SHORT>(0x8000);
constexpr float MaxMotionSeconds = 0.1f;
// The controls ask only whether the main window is the foreground window; no window is made.
const HWND GameWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5A5A0));
const HWND OtherWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5A5B0));

// The scene as BuildDemoScene places it, without loading anything: the controls touch
// only positions and orientations.
DemoScene MakeUnloadedScene() {
    DemoScene scene;
    for (int i = 0; i < 6; ++i) {
        scene.objects.push_back(std::make_unique<GameObject>());
    }
    scene.objects[0]->position = Vector3(0.0f, -2.0f, 0.0f);
    scene.camera.position = Vector3(0.0f, 0.0f, 10.0f);
    return scene;
}

// The part of the game's frame that the controls act in: the timer sample and the update,
// without the transforms and the drawing.
void AdvanceFrame(DemoScene& scene) {
    FrameTimer::OnNewFrame();
    UpdateDemoScene(scene);
}

class DemoSceneControls : public testing::Test {
protected:
    void SetUp() override {
        g_mainWindow = GameWindow;
        Testing::SetForegroundWindow(GameWindow);
        FrameTimer::ResetForTests();
        AdvanceFrame(m_scene);  // the first frame only starts the timer
        m_pyramidStart = m_scene.objects[0]->position;
        m_cameraStart = m_scene.camera.position;
    }
    void TearDown() override { g_mainWindow = nullptr; }

    // One frame that lasts at least `pause`; returns the distance a held key moved things.
    float AdvanceFrameAfter(std::chrono::milliseconds pause) {
        std::this_thread::sleep_for(pause);
        AdvanceFrame(m_scene);
        return std::min(FrameTimer::GetSecondsElapsedThisFrame(), MaxMotionSeconds) * 3.0f;
    }

    // From now on every frame seems to last for ever (a counter of one tick a second), so that
    // each one counts exactly the longest motion of a frame: 0.3 units, 12 degrees.
    void MakeEveryFrameTheLongest() {
        Testing::SetPerformanceFrequency(1);
        FrameTimer::ResetForTests();
        AdvanceFrame(m_scene);
        AdvanceFrame(m_scene);
    }

    DemoScene m_scene = MakeUnloadedScene();
    Vector3 m_pyramidStart;
    Vector3 m_cameraStart;
};

struct ControlCase {
    const char* name;
    std::initializer_list<int> keys;
    SHORT state;
    float pyramidX, pyramidY, cameraX, cameraZ;
};

const ControlCase ControlCases[] = {
    {"A", {'A'}, Held, -1, 0, 0, 0},
    {"D", {'D'}, Held, 1, 0, 0, 0},
    {"A and D", {'A', 'D'}, Held, 0, 0, 0, 0},
    {"W", {'W'}, Held, 0, 1, 0, 0},
    {"S", {'S'}, Held, 0, -1, 0, 0},
    {"W and S", {'W', 'S'}, Held, 0, 0, 0, 0},
    {"Up", {VK_UP}, Held, 0, 0, 0, -1},
    {"Down", {VK_DOWN}, Held, 0, 0, 0, 1},
    {"Up and Down", {VK_UP, VK_DOWN}, Held, 0, 0, 0, 0},
    {"Left", {VK_LEFT}, Held, 0, 0, -1, 0},
    {"Right", {VK_RIGHT}, Held, 0, 0, 1, 0},
    {"Left and Right", {VK_LEFT, VK_RIGHT}, Held, 0, 0, 0, 0},
    {"D and Up with the pressed bit too", {'D', VK_UP}, static_cast<SHORT>(0x8001), 1, 0, 0, -1},
    {"only the pressed-since bit", {'A', 'W', VK_UP, VK_LEFT}, 0x0001, 0, 0, 0, 0},
};

TEST_F(DemoSceneControls, KeysMoveByThreeUnitsPerSecondOfFrameTime) {
    for (const ControlCase& c : ControlCases) {
        SCOPED_TRACE(c.name);
        for (int key : {int('A'), int('D'), int('W'), int('S'), int('Q'), int('E'), VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT}) {
            Testing::SetKeyState(key, 0);
        }
        m_scene = MakeUnloadedScene();
        for (int key : c.keys) {
            Testing::SetKeyState(key, c.state);
        }
        const float distance = AdvanceFrameAfter(std::chrono::milliseconds(2));
        ASSERT_GT(distance, 0.0f);
        const Vector3 pyramid = m_scene.objects[0]->position;
        const Vector3 camera = m_scene.camera.position;
        EXPECT_EQ(pyramid.x, m_pyramidStart.x + c.pyramidX * distance);
        EXPECT_EQ(pyramid.y, m_pyramidStart.y + c.pyramidY * distance);
        EXPECT_EQ(pyramid.z, m_pyramidStart.z);
        EXPECT_EQ(camera.x, m_cameraStart.x + c.cameraX * distance);
        EXPECT_EQ(camera.y, m_cameraStart.y);
        EXPECT_EQ(camera.z, m_cameraStart.z + c.cameraZ * distance);
        for (size_t i = 1; i < m_scene.objects.size(); ++i) {
            EXPECT_EQ(m_scene.objects[i]->position.x, 0.0f) << "only the pyramid moves";
        }
    }
}

TEST_F(DemoSceneControls, MotionFollowsElapsedTimeWhateverTheFrameRate) {
    const auto start = std::chrono::steady_clock::now();
    AdvanceFrame(m_scene);  // the frames below are timed from this sample on
    Testing::SetKeyState('D', Held);
    Testing::SetKeyState(VK_UP, Held);
    float expectedDistance = 0.0f;
    for (int pauseMs : {1, 40, 5, 90, 15}) {
        expectedDistance += AdvanceFrameAfter(std::chrono::milliseconds(pauseMs));
    }
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const float moved = m_scene.objects[0]->position.x - m_pyramidStart.x;
    EXPECT_NEAR(moved, expectedDistance, 1e-5f);
    EXPECT_NEAR(m_cameraStart.z - m_scene.camera.position.z, expectedDistance, 1e-5f);
    // A pause is covered whole: the frames' times add up to the time that passed.
    EXPECT_GE(moved, 3.0 * 0.151);
    EXPECT_LE(moved, 3.0 * wallSeconds + 1e-4);
}

// A pause (a box left open, the window dragged) must not make the pyramid jump: a frame's
// motion counts at most a tenth of a second, while the timer still tells the whole pause.
TEST_F(DemoSceneControls, ALongFrameMovesAsMuchAsATenthOfASecond) {
    AdvanceFrame(m_scene);
    Testing::SetKeyState('D', Held);
    Testing::SetKeyState(VK_UP, Held);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    AdvanceFrame(m_scene);
    EXPECT_GE(FrameTimer::GetSecondsElapsedThisFrame(), 0.25f);
    EXPECT_EQ(m_scene.objects[0]->position.x, m_pyramidStart.x + MaxMotionSeconds * 3.0f);
    EXPECT_EQ(m_scene.camera.position.z, m_cameraStart.z - MaxMotionSeconds * 3.0f);
}

// Keys typed into another program are not the game's: the key state is global.
TEST_F(DemoSceneControls, KeysActOnlyWhileTheMainWindowIsInFront) {
    Testing::SetKeyState('D', Held);
    Testing::SetKeyState('Q', Held);
    for (HWND foreground : {OtherWindow, HWND(nullptr)}) {
        Testing::SetForegroundWindow(foreground);
        AdvanceFrameAfter(std::chrono::milliseconds(2));
        EXPECT_EQ(m_scene.objects[0]->position.x, m_pyramidStart.x);
        EXPECT_EQ(m_scene.objects[0]->orientation.w, 1.0f);
    }
    Testing::SetForegroundWindow(GameWindow);
    const float distance = AdvanceFrameAfter(std::chrono::milliseconds(2));
    ASSERT_GT(distance, 0.0f);
    EXPECT_EQ(m_scene.objects[0]->position.x, m_pyramidStart.x + distance);
    EXPECT_LT(m_scene.objects[0]->orientation.w, 1.0f);
}

// The angle turned, from the orientation's scalar part: the turn stays below half a circle.
double DegreesTurned(Quaternion q) {
    return 2.0 * std::acos(std::min(1.0, static_cast<double>(std::fabs(q.w)))) * 180.0 / 3.14159265358979323846;
}

// 120 degrees a second of frame time, whatever the frame rate (2 degrees a sixtieth).
TEST_F(DemoSceneControls, QTurnsBy120DegreesASecondOfFrameTime) {
    AdvanceFrame(m_scene);
    Testing::SetKeyState('Q', Held);
    double seconds = 0.0;
    for (int pauseMs : {1, 3, 8, 2, 20, 1, 30}) {
        AdvanceFrameAfter(std::chrono::milliseconds(pauseMs));
        seconds += FrameTimer::GetSecondsElapsedThisFrame();
    }
    EXPECT_NEAR(DegreesTurned(m_scene.objects[0]->orientation), 120.0 * seconds, 1e-3);
}

TEST_F(DemoSceneControls, QTurnsThePyramidTowardMinusZ) {
    MakeEveryFrameTheLongest();
    Testing::SetKeyState('Q', Held);
    AdvanceFrame(m_scene);
    const Matrix4x4 m(m_scene.objects[0]->orientation, Vector3());
    // 12 degrees; the image of (1, 0, 0) is the first column.
    EXPECT_NEAR(m.e[0], 0.9781476f, 1e-6f);
    EXPECT_NEAR(m.e[4], 0.0f, 1e-7f);
    EXPECT_NEAR(m.e[8], -0.2079117f, 1e-6f);
}

TEST_F(DemoSceneControls, QForThreeSecondsTurnsAFullCircle) {
    MakeEveryFrameTheLongest();
    Testing::SetKeyState('Q', Held);
    for (int frame = 0; frame < 30; ++frame) {
        AdvanceFrame(m_scene);
    }
    const Quaternion q = m_scene.objects[0]->orientation;
    EXPECT_NEAR(q.w, -1.0f, 1e-4f);
    EXPECT_NEAR(q.x, 0.0f, 1e-4f);
    EXPECT_NEAR(q.y, 0.0f, 1e-4f);
    EXPECT_NEAR(q.z, 0.0f, 1e-4f);
}

// Rounding must not let the orientation's length drift: a quaternion that is no longer a
// unit one shears and stretches the pyramid.
TEST_F(DemoSceneControls, TheOrientationStaysAUnitQuaternionHoweverLongQIsHeld) {
    MakeEveryFrameTheLongest();
    // Every key is given, so that no frame asks the X server for its key map.
    for (int key : {int('A'), int('D'), int('W'), int('S'), int('E'), VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT}) {
        Testing::SetKeyState(key, 0);
    }
    Testing::SetKeyState('Q', Held);
    // Unnormalised, the length has drifted by 7e-5 after ten thousand turns of 12 degrees.
    for (int frame = 0; frame < 200000; ++frame) {
        AdvanceFrame(m_scene);
    }
    const Quaternion q = m_scene.objects[0]->orientation;
    const double lengthSquared = double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z;
    EXPECT_NEAR(lengthSquared, 1.0, 1e-6);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
}

TEST_F(DemoSceneControls, QAndETogetherLeaveTheOrientation) {
    Testing::SetKeyState('Q', Held);
    for (int frame = 0; frame < 30; ++frame) {
        AdvanceFrame(m_scene);
    }
    const Quaternion before = m_scene.objects[0]->orientation;
    Testing::SetKeyState('E', Held);
    for (int frame = 0; frame < 90; ++frame) {
        AdvanceFrame(m_scene);
    }
    const Quaternion after = m_scene.objects[0]->orientation;
    EXPECT_NEAR(after.w, before.w, 1e-5f);
    EXPECT_NEAR(after.x, before.x, 1e-5f);
    EXPECT_NEAR(after.y, before.y, 1e-5f);
    EXPECT_NEAR(after.z, before.z, 1e-5f);
}

}  // namespace
