// What the WGL cases and the layer's own WGL tests share: a window as the graphics device
// finds the game's main window (a class of its own device context, the game's styles, shown),
// its device context, and the pixel format and context the device would make on it. Whatever
// a case leaves current, created or registered is released after it.
#pragma once

#include "Platform/Win32.h"

#include <gtest/gtest.h>

// The pixel format that the game asks for. It stays a copy of the game's request on purpose:
// the tests state what the game must be given, independently of the code that asks.
inline PIXELFORMATDESCRIPTOR GameDescriptor() {
    PIXELFORMATDESCRIPTOR descriptor = {};
    descriptor.nSize = sizeof descriptor;
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = 32;
    descriptor.cDepthBits = 16;
    descriptor.iLayerType = PFD_MAIN_PLANE;
    return descriptor;
}

class WglCase : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The graphics device's start-up: the given pixel format set, a context made for it and
    // made current.
    void MakeContextCurrent(const PIXELFORMATDESCRIPTOR& descriptor = GameDescriptor());

    HWND m_window = nullptr;
    HDC m_deviceContext = nullptr;
    HGLRC m_context = nullptr;  // a case that deletes it itself sets it back to nullptr
};
