/*
 * Brings up the window class, main window and graphics device for a benchmark, and takes them down
 * in reverse. Flags record whether the class and the device came up. The closing function reads
 * them, so it serves a start that failed halfway as well as a finished run.
 */
#include "Support/BenchmarkDevice.h"

#include "Application/MainWindow.h"
#include "Graphics/GraphicsDevice.h"
#include "Support/CurrentContext.h"

namespace {

HINSTANCE g_benchmarkInstance = nullptr;
bool g_classRegistered = false;
bool g_deviceUp = false;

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
    // Windows refuses to unregister a class that still has a window, so the window goes first.
    DestroyMainWindow();
    if (g_classRegistered) {
        UnregisterMainWindowClass(g_benchmarkInstance);
        g_classRegistered = false;
    }
}

const char* DescribeRenderer() {
    return DescribeCurrentRenderer();
}
