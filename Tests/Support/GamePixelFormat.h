// The pixel format that the game asks for, written out once for the tests that make contexts
// of their own (the WGL conformance cases and the layer's own WGL tests). It stays a copy of
// the game's request on purpose: the tests state what the game must be given, independently.
#pragma once

#include "Platform/Win32.h"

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
