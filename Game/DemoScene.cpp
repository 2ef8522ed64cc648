#include "Game/DemoScene.h"

#include "Game/FrameTimer.h"
#include "Platform/Win32.h"

#include <cstdint>

namespace {

struct SceneObjectDescription {
    const char* meshPath;
    const char* materialPath;
    Vector3 position;
};

// In draw order: the transparent spheres come last so that they blend over the rest.
const SceneObjectDescription SceneObjects[] = {
    {"data/pyramid.msh", "data/OpaqueDefault.material", {0.0f, -2.0f, 0.0f}},
    {"data/plane.msh", "data/OpaqueDefault.material", {0.0f, -2.0f, 0.0f}},
    {"data/sphere.msh", "data/OpaqueRed.material", {-3.0f, -1.0f, 2.0f}},
    {"data/sphere.msh", "data/OpaqueBlue.material", {-1.0f, -1.0f, 2.0f}},
    {"data/sphere.msh", "data/TransparentGreen.material", {1.0f, -1.0f, 2.0f}},
    {"data/sphere.msh", "data/TransparentYellow.material", {3.0f, -1.0f, 2.0f}},
};
constexpr size_t PyramidIndex = 0;
constexpr Vector3 CameraStartPosition{0.0f, 0.0f, 10.0f};

constexpr float UnitsPerSecond = 3.0f;
// 2 degrees as a float; the turn is about -y, so that Q swings the pyramid's +x side toward -z.
const float TurnStepAngle = static_cast<float>(3.14159265358979323846 / 90.0);
constexpr Vector3 TurnAxis{0.0f, -1.0f, 0.0f};

struct Directions {
    float pyramidX = 0.0f;
    float pyramidY = 0.0f;
    float cameraX = 0.0f;
    float cameraZ = 0.0f;
};

enum class KeyEffect {
    PyramidLeft,
    PyramidRight,
    PyramidUp,
    PyramidDown,
    CameraForward,
    CameraLeft,
    CameraBack,
    CameraRight,
    Turn,
    TurnBack,
};

struct KeyBinding {
    int virtualKey;
    KeyEffect effect;
};

// In reading order. A key pressed first sets its direction and its opposite adds, so that
// holding both cancels out.
const KeyBinding KeyBindings[] = {
    {'A', KeyEffect::PyramidLeft},     {'D', KeyEffect::PyramidRight},
    {'W', KeyEffect::PyramidUp},       {'S', KeyEffect::PyramidDown},
    {VK_UP, KeyEffect::CameraForward}, {VK_LEFT, KeyEffect::CameraLeft},
    {VK_DOWN, KeyEffect::CameraBack},  {VK_RIGHT, KeyEffect::CameraRight},
    {'Q', KeyEffect::Turn},            {'E', KeyEffect::TurnBack},
};

// Any state bit but the lowest: that one only says the key went down since the last query.
bool IsKeyHeld(int virtualKey) {
    return static_cast<uint16_t>(GetAsyncKeyState(virtualKey)) > 1;
}

void ApplyKeyEffect(KeyEffect effect, Directions& directions, Quaternion& pyramidOrientation, Quaternion turn) {
    switch (effect) {
    case KeyEffect::PyramidLeft: directions.pyramidX = -1.0f; break;
    case KeyEffect::PyramidRight: directions.pyramidX += 1.0f; break;
    case KeyEffect::PyramidUp: directions.pyramidY = 1.0f; break;
    case KeyEffect::PyramidDown: directions.pyramidY -= 1.0f; break;
    case KeyEffect::CameraForward: directions.cameraZ = -1.0f; break;
    case KeyEffect::CameraLeft: directions.cameraX = -1.0f; break;
    case KeyEffect::CameraBack: directions.cameraZ += 1.0f; break;
    case KeyEffect::CameraRight: directions.cameraX += 1.0f; break;
    case KeyEffect::Turn: pyramidOrientation = pyramidOrientation * turn; break;
    case KeyEffect::TurnBack: pyramidOrientation = pyramidOrientation * Conjugate(turn); break;
    }
}

}  // namespace

void GameObject::ReleaseRenderable() {
    if (!renderable) {
        return;
    }
    renderable->Release();
    renderable.reset();
}

void BuildDemoScene(DemoScene& scene) {
    scene.camera = Camera();
    scene.objects.clear();
    for (size_t i = 0; i < sizeof SceneObjects / sizeof SceneObjects[0]; ++i) {
        scene.objects.push_back(std::make_unique<GameObject>());
    }

    // A failed object stays in the list without a Renderable; the others still load.
    for (size_t i = 0; i < scene.objects.size(); ++i) {
        GameObject& object = *scene.objects[i];
        if (!object.renderable->Load(SceneObjects[i].meshPath, SceneObjects[i].materialPath)) {
            object.ReleaseRenderable();
        }
    }

    scene.camera.position = CameraStartPosition;
    for (size_t i = 0; i < scene.objects.size(); ++i) {
        scene.objects[i]->position = SceneObjects[i].position;
    }

    scene.drawList.clear();
    for (const std::unique_ptr<GameObject>& object : scene.objects) {
        scene.drawList.push_back(object->renderable.get());
    }
}

void UpdateDemoScene(DemoScene& scene) {
    Directions directions;
    const Quaternion turn(TurnStepAngle, TurnAxis);

    GameObject& pyramid = *scene.objects[PyramidIndex];
    for (const KeyBinding& binding : KeyBindings) {
        if (IsKeyHeld(binding.virtualKey)) {
            ApplyKeyEffect(binding.effect, directions, pyramid.orientation, turn);
        }
    }

    const float distance = FrameTimer::GetSecondsElapsedThisFrame() * UnitsPerSecond;
    scene.camera.position += Vector3(directions.cameraX, 0.0f, directions.cameraZ) * distance;
    pyramid.position += Vector3(directions.pyramidX, directions.pyramidY, 0.0f) * distance;
}
