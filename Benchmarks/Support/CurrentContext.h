// What the benchmarks read from the current OpenGL context: its description for the record
// of a measurement, and the presented frame's picture. The game's benchmarks and the peer use
// different OpenGL headers, so this is included after the program's own, whose declarations
// it uses.
#pragma once

#include "Support/FrameTimes.h"

#include <cstdio>
#include <vector>

// "GL_RENDERER, OpenGL GL_VERSION; frame buffer ...".

inline const char* DescribeCurrentRenderer() {
    static char description[512];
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
    std::snprintf(description, sizeof description,
                  "%s, OpenGL %s; frame buffer RGBA %d%d%d%d, depth %d, stencil %d, samples %d",
                  renderer ? reinterpret_cast<const char*>(renderer) : "unknown",
                  version ? reinterpret_cast<const char*>(version) : "unknown", colourBits[0], colourBits[1],
                  colourBits[2], colourBits[3], depthBits, stencilBits, samples);
    return description;
}

// The frame last presented, read back and written as a PPM picture. Mesa's software renderer
// presents by copying the back buffer to the window and keeps it as it was, so the back
// buffer still holds that frame (the front buffer of an X window reads back as black there).
inline bool WritePresentedFrame(const char* path, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return WritePortablePixmap(path, width, height, pixels);
}
