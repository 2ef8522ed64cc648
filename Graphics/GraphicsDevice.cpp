#include "Graphics/GraphicsDevice.h"

#include "Application/MainWindowHandle.h"
#include "Diagnostics/ErrorReporting.h"
#include "Graphics/OpenGlExtensions.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Everything the device holds; ShutDownGraphics resets it, whatever was acquired.
GraphicsDeviceHandles g_device = {};

static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the descriptor's size is fixed by the system");

PIXELFORMATDESCRIPTOR BuildPixelFormatDescriptor() {
    // Zeroed whole: no alpha, accumulation, stencil or auxiliary buffers are asked for.
    PIXELFORMATDESCRIPTOR descriptor;
    std::memset(&descriptor, 0, sizeof descriptor);
    descriptor.nSize = sizeof descriptor;
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = 32;
    descriptor.cDepthBits = 16;
    descriptor.iLayerType = PFD_MAIN_PLANE;
    return descriptor;
}

// The shaders are written in GLSL 3.30, and the vertex arrays and buffers they read from are
// OpenGL 3.3's. An older driver would compile and link none of the programs, one report per
// material, and then draw nothing: asked once, as soon as a context exists, it gets one report
// that names what the game needs and what the driver gives, and the game ends.
constexpr int NeededMajorVersion = 3;
constexpr int NeededMinorVersion = 3;

std::string OpenGlString(GLenum name, const char* unknown) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : unknown;
}

// GL_VERSION begins with "major.minor"; what follows is the vendor's.
bool DriverGivesTheNeededVersion() {
    const std::string version = OpenGlString(GL_VERSION, "of a version it does not tell");
    int major = 0;
    int minor = 0;
    if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) == 2 &&
        (major > NeededMajorVersion || (major == NeededMajorVersion && minor >= NeededMinorVersion))) {
        return true;
    }
    ReportError("The game needs OpenGL " + std::to_string(NeededMajorVersion) + "." +
                std::to_string(NeededMinorVersion) + " or later, and the graphics driver gives OpenGL " + version +
                " on " + OpenGlString(GL_RENDERER, "an unnamed renderer") + ". A newer graphics driver may help.");
    return false;
}

// Culling mode and winding stay at OpenGL's defaults; the viewport stays at the client
// area's size, which the context takes when it is first made current.
void SetDefaultRenderState() {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
}

}  // namespace

bool InitializeGraphics() {
    // The one upward dependency of Graphics/: the device draws on the application's main
    // window, which Application/ creates before it and destroys after it.
    g_device.window = g_mainWindow;
    if (!CreateRenderingContext()) {
        ShutDownGraphics();
        return false;
    }
    if (!DriverGivesTheNeededVersion()) {
        ShutDownGraphics();
        return false;
    }
    std::string errorMessage;
    if (!LoadOpenGlExtensions(&errorMessage)) {
        ReportError(errorMessage);
        ShutDownGraphics();
        return false;
    }
    SetDefaultRenderState();
    return true;
}

// Leaves whatever it acquired in the handles: ShutDownGraphics releases it.
bool CreateRenderingContext() {
    g_device.deviceContext = GetDC(g_device.window);
    if (g_device.deviceContext == nullptr) {
        ReportError("Windows failed to get the device context");
        return false;
    }
    const PIXELFORMATDESCRIPTOR descriptor = BuildPixelFormatDescriptor();
    const int pixelFormat = ChoosePixelFormat(g_device.deviceContext, &descriptor);
    if (pixelFormat == 0) {
        ReportWindowsError("Windows couldn't choose the closest pixel format: ");
        return false;
    }
    if (!SetPixelFormat(g_device.deviceContext, pixelFormat, &descriptor)) {
        ReportWindowsError("Windows couldn't set the desired pixel format: ");
        return false;
    }
    g_device.renderingContext = wglCreateContext(g_device.deviceContext);
    if (g_device.renderingContext == nullptr) {
        ReportWindowsError("Windows failed to create an OpenGL rendering context: ");
        return false;
    }
    if (!wglMakeCurrent(g_device.deviceContext, g_device.renderingContext)) {
        ReportWindowsError("Windows failed to set the current OpenGL rendering context: ");
        return false;
    }
    return true;
}

void ClearFrame() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The last effect bound may have switched depth writes off, and the clear would then
    // leave the depth buffer as it was.
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Draws check no errors, so this also reports what the previous frame left behind: an
    // error that recurs every frame is reported once, and the game goes on drawing.
    ReportLeftOverOpenGlError("OpenGL failed to clear the frame: ");
}

void PresentFrame() {
    SwapBuffers(g_device.deviceContext);
}

bool ShutDownGraphics() {
    if (g_device.renderingContext != nullptr) {
        // A context that is still current must not be deleted.
        if (!wglMakeCurrent(g_device.deviceContext, nullptr)) {
            ReportWindowsError("Windows failed to unset the current OpenGL rendering context: ");
        } else if (!wglDeleteContext(g_device.renderingContext)) {
            ReportWindowsError("Windows failed to delete the OpenGL rendering context: ");
        }
    }
    if (g_device.deviceContext != nullptr) {
        // The window may be gone already; there is nothing to do about a failed release.
        ReleaseDC(g_device.window, g_device.deviceContext);
    }
    g_device = GraphicsDeviceHandles{};
    return true;
}

GraphicsDeviceHandles GetGraphicsDeviceHandles() {
    return g_device;
}
