#include "Game/Game.h"

#include "Application/MainWindowHandle.h"
#include "Game/DemoScene.h"
#include "Game/FrameTimer.h"
#include "Graphics/GraphicsDevice.h"
#include "Graphics/Renderable.h"
#include "Platform/Win32.h"

#include <memory>

namespace {

// One message per pass, and a frame only when the queue is empty, so that every pending
// message is handled before the next frame. A minimised window shows no frames: the loop
// then sleeps until the next message instead of drawing. Returns the WM_QUIT message that
// ended it.
MSG RunMainLoop(DemoScene& scene) {
    MSG message = {};
    do {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else if (g_mainWindow != nullptr && IsIconic(g_mainWindow)) {
            WaitMessage();
        } else {
            RunFrame(scene);
        }
    } while (message.message != WM_QUIT);
    return message;
}

// The scene lives only inside this function: every GPU object is gone before the
// graphics device goes down.
MSG RunScene() {
    DemoScene scene;
    BuildDemoScene(scene);
    const MSG quitMessage = RunMainLoop(scene);
    ReleaseDemoScene(scene);
    return quitMessage;
}

}  // namespace

// Transforms are all computed before the clear and every object is drawn after it, in
// list order; an object whose load failed holds no Renderable and is skipped.
void RunFrame(DemoScene& scene) {
    FrameTimer::OnNewFrame();
    UpdateDemoScene(scene);

    const Camera& camera = scene.camera;
    for (const std::unique_ptr<GameObject>& object : scene.objects) {
        if (object->renderable) {
            object->renderable->UpdateTransforms(object->position, object->orientation, camera.position,
                                                 camera.orientation, camera.aspectRatio);
        }
    }

    ClearFrame();
    // The clear's report may have been open while the user closed the window: there is
    // nothing left to draw on, and the loop ends with the quit message that is now pending.
    if (g_mainWindow == nullptr) {
        return;
    }
    for (const Renderable* renderable : scene.drawList) {
        if (renderable != nullptr) {
            renderable->Draw();
        }
    }
    PresentFrame();
}

bool Game::Run() {
    // The device has reported its failure and released what it had; without it no scene
    // can be loaded or drawn, so the run fails at once.
    if (!InitializeGraphics()) {
        m_exitCode = -1;
        return false;
    }
    const MSG quitMessage = RunScene();
    ShutDownGraphics();
    m_exitCode = static_cast<int>(quitMessage.wParam);
    return true;
}
