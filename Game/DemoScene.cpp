#include "Game/DemoScene.h"

#include "Application/MainWindowHandle.h"
#include "Diagnostics/ErrorReporting.h"
#include "Game/FrameTimer.h"
#include "Platform/Win32.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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
// 120 degrees a second, 2 degrees a sixtieth of a second, as a float; the turn is about -y,
// so that Q swings the pyramid's +x side toward -z.
const float TurnRadiansPerSecond = static_cast<float>(3.14159265358979323846 * 2.0 / 3.0);
constexpr Vector3 TurnAxis{0.0f, -1.0f, 0.0f};
// A frame's motion counts at most this much time: after a pause (a box left open, a window
// dragged, a debugger stop) held keys slow down instead of making the pyramid jump.
constexpr float MaxSecondsOfMotionPerFrame = 0.1f;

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

// In reading order, each key beside its opposite. A key pressed first sets its direction and
// its opposite adds, so that holding both cancels out.
// clang-format off
const KeyBinding KeyBindings[] = {
    {'A', KeyEffect::PyramidLeft},     {'D', KeyEffect::PyramidRight},
    {'W', KeyEffect::PyramidUp},       {'S', KeyEffect::PyramidDown},
    {VK_UP, KeyEffect::CameraForward}, {VK_LEFT, KeyEffect::CameraLeft},
    {VK_DOWN, KeyEffect::CameraBack},  {VK_RIGHT, KeyEffect::CameraRight},
    {'Q', KeyEffect::Turn},            {'E', KeyEffect::TurnBack},
};
// clang-format on

// Any state bit but the lowest: that one only says the key went down since the last query.
bool IsKeyHeld(int virtualKey) {
    return static_cast<uint16_t>(GetAsyncKeyState(virtualKey)) > 1;
}

void ApplyKeyEffect(KeyEffect effect, Directions& directions, Quaternion& pyramidOrientation, Quaternion turn) {
    switch (effect) {
    case KeyEffect::PyramidLeft:
        directions.pyramidX = -1.0f;
        break;
    case KeyEffect::PyramidRight:
        directions.pyramidX += 1.0f;
        break;
    case KeyEffect::PyramidUp:
        directions.pyramidY = 1.0f;
        break;
    case KeyEffect::PyramidDown:
        directions.pyramidY -= 1.0f;
        break;
    case KeyEffect::CameraForward:
        directions.cameraZ = -1.0f;
        break;
    case KeyEffect::CameraLeft:
        directions.cameraX = -1.0f;
        break;
    case KeyEffect::CameraBack:
        directions.cameraZ += 1.0f;
        break;
    case KeyEffect::CameraRight:
        directions.cameraX += 1.0f;
        break;
    // Normalised after every turn: rounding would otherwise let the length drift, and the
    // pyramid shear and stretch, the longer a key is held.
    case KeyEffect::Turn:
        pyramidOrientation = Normalize(pyramidOrientation * turn);
        break;
    case KeyEffect::TurnBack:
        pyramidOrientation = Normalize(pyramidOrientation * Conjugate(turn));
        break;
    }
}

// The keyboard state is global: keys typed into another application must not move the scene.
bool MainWindowHasTheKeyboard() {
    return g_mainWindow != nullptr && GetForegroundWindow() == g_mainWindow;
}

// The data paths are relative to the working directory, which is the program's own folder
// only when it was started there; the report ends by saying how to start it so. Written as
// sentences: the message box breaks them where its width calls for it.
constexpr char StartInTheGamesFolder[] =
    "The game reads data from the folder it is started in. A double-click on the program, or a shortcut made "
    "from it, starts it in its own folder. To start it from elsewhere, first change to the folder that holds "
    "data, or set the shortcut's \"Start in\" to that folder.";

// Each loader goes without a file it cannot open and says nothing, so a game started from
// another folder would show a black window without a word: one report names them all.
void ReportUnopenedDataFiles() {
    const std::vector<std::string> paths = TakeUnopenedDataFiles();
    if (paths.empty()) {
        return;
    }
    char directory[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, directory);
    std::string message =
        "Some of the game's data files could not be opened, so the scene goes without them.\n"
        "Working directory: ";
    message += length > 0 && length < MAX_PATH ? directory : "unknown";
    message += "\nFiles that could not be opened:";
    for (const std::string& path : paths) {
        message += "\n" + path;
    }
    message += "\n\n";
    message += StartInTheGamesFolder;
    ReportError(message);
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
    ReportUnopenedDataFiles();
}

void ReleaseDemoScene(DemoScene& scene) {
    for (std::unique_ptr<GameObject>& object : scene.objects) {
        object->ReleaseRenderable();
        object.reset();
    }
    scene.drawList.clear();
    scene.objects.clear();
}

void UpdateDemoScene(DemoScene& scene) {
    Directions directions;
    const float seconds = std::min(FrameTimer::GetSecondsElapsedThisFrame(), MaxSecondsOfMotionPerFrame);
    const Quaternion turn(TurnRadiansPerSecond * seconds, TurnAxis);

    GameObject& pyramid = *scene.objects[PyramidIndex];
    // Asked once a key is held, at most once a frame: most frames hold none.
    bool keyboardAsked = false;
    bool keyboardIsOurs = false;
    for (const KeyBinding& binding : KeyBindings) {
        if (!IsKeyHeld(binding.virtualKey)) {
            continue;
        }
        if (!keyboardAsked) {
            keyboardAsked = true;
            keyboardIsOurs = MainWindowHasTheKeyboard();
        }
        if (keyboardIsOurs) {
            ApplyKeyEffect(binding.effect, directions, pyramid.orientation, turn);
        }
    }

    const float distance = seconds * UnitsPerSecond;
    scene.camera.position += Vector3(directions.cameraX, 0.0f, directions.cameraZ) * distance;
    pyramid.position += Vector3(directions.pyramidX, directions.pyramidY, 0.0f) * distance;
}
