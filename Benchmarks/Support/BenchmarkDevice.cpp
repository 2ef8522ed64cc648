#include "Support/BenchmarkDevice.h"

#include "Application/MainWindow.h"
#include "Graphics/GraphicsDevice.h"

#include <cstdio>
#include <memory>

namespace {

HINSTANCE g_benchmarkInstance = nullptr;
bool g_classRegistered = false;
bool g_deviceUp = false;
char g_rendererDescription[512];

}  // namespace

bool OpenBenchmarkWindow() {
    g_benchmarkInstance = GetModuleHandleA(nullptr);
    g_classRegistered = RegisterMainWindowClass(g_benchmarkInstance) != 0;
    if (!g_classRegistered) {
        return false;
    }
    g_mainWindow = CreateMainWindow(g_benchmarkInstance, SW_SHOWNORMAL);
    return g_mainWindow != nullptr;
}

bool OpenBenchmarkDevice() {
    if (!OpenBenchmarkWindow()) {
        CloseBenchmarkDevice();
        return false;
    }
    g_deviceUp = InitializeGraphics();
    if (!g_deviceUp) {
        CloseBenchmarkDevice();
        return false;
    }
    return true;
}

void CloseBenchmarkDevice() {
    if (g_deviceUp) {
        ShutDownGraphics();
        g_deviceUp = false;
    }
    DestroyMainWindow();
    if (g_classRegistered) {
        UnregisterMainWindowClass(g_benchmarkInstance);
        g_classRegistered = false;
    }
}

void ReleaseBenchmarkScene(DemoScene& scene) {
    for (std::unique_ptr<GameObject>& object : scene.objects) {
        object->ReleaseRenderable();
        object.reset();
    }
    scene.drawList.clear();
    scene.objects.clear();
}

const char* DescribeRenderer() {
    const GLubyte* renderer = glGetString(GL_RENDERER);
    const GLubyte* version = glGetString(GL_VERSION);
    // The frame buffer's format decides much of a frame's cost on a software renderer.
    GLint colourBits[4] = {};
    GLint depthBits = 0, stencilBits = 0, samples = 0;
    glGetIntegerv(GL_RED_BITS, &colourBits[0]);
    glGetIntegerv(GL_GREEN_BITS, &colourBits[1]);
    glGetIntegerv(GL_BLUE_BITS, &colourBits[2]);
    glGetIntegerv(GL_ALPHA_BITS, &colourBits[3]);
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    glGetIntegerv(GL_SAMPLES, &samples);
    std::snprintf(g_rendererDescription, sizeof g_rendererDescription,
                  "%s, OpenGL %s; frame buffer RGBA %d%d%d%d, depth %d, stencil %d, samples %d",
                  renderer ? reinterpret_cast<const char*>(renderer) : "unknown",
                  version ? reinterpret_cast<const char*>(version) : "unknown", colourBits[0], colourBits[1],
                  colourBits[2], colourBits[3], depthBits, stencilBits, samples);
    return g_rendererDescription;
}
