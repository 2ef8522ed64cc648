// The one OpenGL rendering context on the main window, and the frame's clear and present.
#pragma once

#include "Platform/Win32.h"

// Device context, pixel format, rendering context, a driver of OpenGL 3.3 or later, the
// OpenGL entry points and the default render state. On false the failure is reported and
// everything acquired is released.
bool InitializeGraphics();
// The inner step of InitializeGraphics; leaves what it acquired for ShutDownGraphics.
bool CreateRenderingContext();
// Clears colour to opaque black and depth to 1.0, reporting an OpenGL error found after it.
void ClearFrame();
void PresentFrame();
// Releases everything in reverse order; may run on a partly set-up device and again
// afterwards. Always returns true; failures are reported.
bool ShutDownGraphics();

// The device's state: its three handles, held here alone; tests read them to check what
// was released.
struct GraphicsDeviceHandles {
    HWND window;
    HDC deviceContext;
    HGLRC renderingContext;
};
GraphicsDeviceHandles GetGraphicsDeviceHandles();
