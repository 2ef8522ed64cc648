// The game's own start-up and tear-down for the benchmarks, in the order RunApplication and
// Game::Run use: the main window class, the main window, the graphics device, the scene;
// and back in reverse. Only public game code is called, so what is measured is the game.
#pragma once

#include "Game/DemoScene.h"
#include "Game/Game.h"
#include "Platform/Win32.h"

// The window class, the main window (g_mainWindow) and the graphics device; false when
// any of them failed (the failure has been reported by the game).
bool OpenBenchmarkWindow();
bool OpenBenchmarkDevice();
void CloseBenchmarkDevice();

// "GL_RENDERER, GL_VERSION" of the current context, for the measurements' record.
const char* DescribeRenderer();

// The main loop's pass, as Game::Run runs it: a pending message is dispatched, otherwise a
// frame is drawn. Runs until `frameCount` frames have been drawn (afterFrame(i) after the
// i-th) or WM_QUIT arrives; returns the number of frames drawn.
template <typename AfterFrame>
int RunFrames(DemoScene& scene, int frameCount, AfterFrame afterFrame) {
    MSG message = {};
    int framesDrawn = 0;
    while (framesDrawn < frameCount) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
            if (message.message == WM_QUIT) {
                break;
            }
        } else {
            RunFrame(scene);
            afterFrame(framesDrawn);
            ++framesDrawn;
        }
    }
    return framesDrawn;
}

inline int RunFrames(DemoScene& scene, int frameCount) {
    return RunFrames(scene, frameCount, [](int) {});
}
