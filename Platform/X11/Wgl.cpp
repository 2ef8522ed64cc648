// GDI and WGL over GLX: the window's own device context, pixel formats as GLX frame-buffer
// configurations, rendering contexts, buffer swaps and entry point lookups.
//
// A window's device context lives from its first GetDC until the window is destroyed (every
// window behaves as CS_OWNDC, which is what the game registers). Handles are numbers that are
// never reused, so a stale handle is recognised as invalid instead of being followed.
#include "Platform/X11/GlInterception.h"
#include "Platform/X11/X11Internal.h"

#include "Platform/TestHooks.h"

#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

using Platform::X11::DropXErrors;
using Platform::X11::GetDisplay;
using Platform::X11::XErrorTrap;

struct DeviceContextRecord {
    HWND window;
    Window xWindow;
    int pixelFormat;  // 0 until SetPixelFormat succeeds
};

struct RenderingContextRecord {
    GLXContext glxContext;
    int pixelFormat;
};

std::map<HDC, DeviceContextRecord> g_deviceContexts;
std::map<HWND, HDC> g_windowDeviceContexts;
std::map<HGLRC, RenderingContextRecord> g_renderingContexts;
uintptr_t g_lastHandle = 0;

thread_local HGLRC t_currentContext = nullptr;
thread_local HDC t_currentDeviceContext = nullptr;

template <typename Handle>
Handle NewHandle() {
    g_lastHandle += 4;
    return reinterpret_cast<Handle>(g_lastHandle);
}

DeviceContextRecord* FindDeviceContext(HDC deviceContext) {
    const auto it = g_deviceContexts.find(deviceContext);
    return it != g_deviceContexts.end() ? &it->second : nullptr;
}

RenderingContextRecord* FindRenderingContext(HGLRC context) {
    const auto it = g_renderingContexts.find(context);
    return it != g_renderingContexts.end() ? &it->second : nullptr;
}

// The device's pixel formats: every GLX frame-buffer configuration of the screen, in the order
// GLX lists them, so that format n is configuration n - 1 for the whole run.
struct PixelFormats {
    GLXFBConfig* configs = nullptr;
    int count = 0;
};

const PixelFormats& GetPixelFormats() {
    static PixelFormats formats;
    static bool listed = false;
    Display* display = GetDisplay();
    if (!listed && display != nullptr) {
        formats.configs = glXGetFBConfigs(display, DefaultScreen(display), &formats.count);
        if (formats.configs == nullptr) {
            formats.count = 0;
        }
        listed = true;
    }
    return formats;
}

GLXFBConfig ConfigOfFormat(int format) {
    const PixelFormats& formats = GetPixelFormats();
    return format >= 1 && format <= formats.count ? formats.configs[format - 1] : nullptr;
}

int Attribute(GLXFBConfig config, int attribute) {
    int value = 0;
    glXGetFBConfigAttrib(GetDisplay(), config, attribute, &value);
    return value;
}

// What an X window's pixels are made of: the depth and class of the visual it was created
// with, which it keeps for life.
struct WindowPixels {
    int depth = 0;
    int visualClass = -1;
};

WindowPixels PixelsOfWindow(Window xWindow) {
    WindowPixels pixels;
    XWindowAttributes attributes;
    if (xWindow != 0 && XGetWindowAttributes(GetDisplay(), xWindow, &attributes) != 0 && attributes.visual != nullptr) {
        XVisualInfo wanted = {};
        wanted.visualid = XVisualIDFromVisual(attributes.visual);
        int count = 0;
        XVisualInfo* info = XGetVisualInfo(GetDisplay(), VisualIDMask, &wanted, &count);
        if (info != nullptr && count > 0) {
            pixels.depth = info->depth;
            pixels.visualClass = info->c_class;
        }
        if (info != nullptr) {
            XFree(info);
        }
    }
    return pixels;
}

// A configuration can draw on a window whose pixels have the depth and class of its own visual.
bool DrawsOnPixels(GLXFBConfig config, const WindowPixels& pixels) {
    XVisualInfo* info = glXGetVisualFromFBConfig(GetDisplay(), config);
    if (info == nullptr) {
        return false;
    }
    const bool compatible = info->depth == pixels.depth && info->c_class == pixels.visualClass;
    XFree(info);
    return compatible;
}

bool HasColorChannels(GLXFBConfig config, int colorBits) {
    const int red = Attribute(config, GLX_RED_SIZE);
    const int green = Attribute(config, GLX_GREEN_SIZE);
    const int blue = Attribute(config, GLX_BLUE_SIZE);
    if (colorBits >= 24) {
        // 24 and 32 both mean 8 bits per colour channel; the alpha channel is asked separately.
        return red == 8 && green == 8 && blue == 8;
    }
    return red <= 8 && green <= 8 && blue <= 8 && red + green + blue >= colorBits;
}

// What glXChooseFBConfig cannot compare (CandidateConfigs has compared the rest): 24 and 32
// colour bits both mean exactly 8 bits per channel, and the configuration must draw on the
// window's pixels.
bool Satisfies(GLXFBConfig config, const PIXELFORMATDESCRIPTOR& descriptor, const WindowPixels& pixels) {
    return descriptor.iPixelType == PFD_TYPE_RGBA && DrawsOnPixels(config, pixels) &&
           HasColorChannels(config, descriptor.cColorBits);
}

// How far a satisfying configuration is from the request; the closest one has the smallest
// cost. Slow configurations count most, then buffers that were not asked for.
long Cost(GLXFBConfig config, const PIXELFORMATDESCRIPTOR& descriptor) {
    const bool slow = Attribute(config, GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG;
    const bool unwantedDoubleBuffer =
        (descriptor.dwFlags & PFD_DOUBLEBUFFER) == 0 && Attribute(config, GLX_DOUBLEBUFFER) != 0;
    const int extraAccum = Attribute(config, GLX_ACCUM_RED_SIZE) + Attribute(config, GLX_ACCUM_GREEN_SIZE) +
                           Attribute(config, GLX_ACCUM_BLUE_SIZE) + Attribute(config, GLX_ACCUM_ALPHA_SIZE);
    const int extraColor = Attribute(config, GLX_RED_SIZE) + Attribute(config, GLX_GREEN_SIZE) +
                           Attribute(config, GLX_BLUE_SIZE) - (descriptor.cColorBits >= 24 ? 24 : descriptor.cColorBits);
    return (slow ? 1000000L : 0L) + (Attribute(config, GLX_SAMPLE_BUFFERS) != 0 ? 100000L : 0L) +
           (unwantedDoubleBuffer ? 10000L : 0L) + 100L * extraAccum +
           10L * (Attribute(config, GLX_STENCIL_SIZE) - descriptor.cStencilBits) +
           (Attribute(config, GLX_DEPTH_SIZE) - descriptor.cDepthBits) +
           (Attribute(config, GLX_ALPHA_SIZE) - descriptor.cAlphaBits) + extraColor;
}

// The configurations that GLX itself finds to give at least the descriptor's buffers, in
// one call. Each glXGetFBConfigAttrib looks its configuration up among all of the screen's
// (hundreds on Mesa), so querying every configuration costs milliseconds at start-up; the
// remaining test and the cost then run on these candidates only.
std::vector<GLXFBConfig> CandidateConfigs(const PIXELFORMATDESCRIPTOR& descriptor, const WindowPixels& pixels) {
    // GLX's visual types, in the order of X's visual classes (StaticGray 0 to DirectColor 5).
    const int visualTypes[] = {GLX_STATIC_GRAY, GLX_GRAY_SCALE, GLX_STATIC_COLOR, GLX_PSEUDO_COLOR, GLX_TRUE_COLOR,
                               GLX_DIRECT_COLOR};
    const bool knownClass = pixels.visualClass >= 0 && pixels.visualClass < 6;
    const int channelBits = descriptor.cColorBits >= 24 ? 8 : 0;
    const int attributes[] = {
        GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_X_RENDERABLE, True,
        GLX_DRAWABLE_TYPE, (descriptor.dwFlags & PFD_DRAW_TO_WINDOW) != 0 ? GLX_WINDOW_BIT : 0,
        GLX_DOUBLEBUFFER, (descriptor.dwFlags & PFD_DOUBLEBUFFER) != 0 ? True : static_cast<int>(GLX_DONT_CARE),
        GLX_STEREO, static_cast<int>(GLX_DONT_CARE), GLX_TRANSPARENT_TYPE, static_cast<int>(GLX_DONT_CARE),
        GLX_X_VISUAL_TYPE, knownClass ? visualTypes[pixels.visualClass] : static_cast<int>(GLX_DONT_CARE),
        GLX_RED_SIZE, channelBits, GLX_GREEN_SIZE, channelBits, GLX_BLUE_SIZE, channelBits,
        GLX_ALPHA_SIZE, descriptor.cAlphaBits, GLX_DEPTH_SIZE, descriptor.cDepthBits,
        GLX_STENCIL_SIZE, descriptor.cStencilBits, None};
    int count = 0;
    Display* display = GetDisplay();
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    std::vector<GLXFBConfig> candidates(configs, configs + (configs != nullptr ? count : 0));
    if (configs != nullptr) {
        XFree(configs);
    }
    return candidates;
}

int ClosestFormat(const PIXELFORMATDESCRIPTOR& descriptor, const WindowPixels& pixels) {
    const PixelFormats& formats = GetPixelFormats();
    int best = 0;
    long bestCost = 0;
    for (GLXFBConfig candidate : CandidateConfigs(descriptor, pixels)) {
        // Formats are numbered in glXGetFBConfigs' order; GLX hands out the same configurations.
        const GLXFBConfig* found = std::find(formats.configs, formats.configs + formats.count, candidate);
        if (found == formats.configs + formats.count || !Satisfies(candidate, descriptor, pixels)) {
            continue;
        }
        // Of equally close formats, the first in the list, whatever order GLX gave them in.
        const int format = static_cast<int>(found - formats.configs) + 1;
        const long cost = Cost(candidate, descriptor);
        if (best == 0 || cost < bestCost || (cost == bestCost && format < best)) {
            best = format;
            bestCost = cost;
        }
    }
    return best;
}

bool MakeGlxCurrent(Window drawable, GLXContext context) {
    return glXMakeContextCurrent(GetDisplay(), drawable, drawable, context) == True;
}

// The implementation's own entry point; null for a name it does not have. GLX hands out a
// dispatch stub for any name that starts with "gl", so the vendor library, which exports
// every function it implements, is asked first where it can be found.
PROC ImplementationProcAddress(LPCSTR name) {
    static void* const vendor = dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (vendor != nullptr && dlsym(vendor, name) == nullptr) {
        return nullptr;
    }
    const __GLXextFuncPtr address = glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
    return reinterpret_cast<PROC>(reinterpret_cast<void (*)()>(address));
}

}  // namespace

namespace Platform {
namespace X11 {

XVisualInfo* GetWindowVisual() {
    static XVisualInfo* visual = nullptr;
    static bool chosen = false;
    Display* display = GetDisplay();
    if (chosen || display == nullptr) {
        return visual;
    }
    chosen = true;
    const int attributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE,
                              GLX_RGBA_BIT, GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                              GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, True, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    // Prefer exactly 8 bits per channel on a visual of the screen's depth: a 32-bit visual
    // would make compositing window managers blend the window with what lies behind it.
    for (int pass = 0; pass < 2 && visual == nullptr; ++pass) {
        for (int i = 0; i < count && visual == nullptr; ++i) {
            XVisualInfo* candidate = glXGetVisualFromFBConfig(display, configs[i]);
            const bool exact = Attribute(configs[i], GLX_RED_SIZE) == 8 && Attribute(configs[i], GLX_GREEN_SIZE) == 8 &&
                               Attribute(configs[i], GLX_BLUE_SIZE) == 8;
            if (candidate != nullptr && exact && (pass == 1 || candidate->depth == DefaultDepth(display, DefaultScreen(display)))) {
                visual = candidate;
            } else if (candidate != nullptr) {
                XFree(candidate);
            }
        }
    }
    if (configs != nullptr) {
        XFree(configs);
    }
    return visual;
}

void OnWindowDestroyed(HWND window) {
    const auto it = g_windowDeviceContexts.find(window);
    if (it == g_windowDeviceContexts.end()) {
        return;
    }
    const HDC deviceContext = it->second;
    if (t_currentDeviceContext == deviceContext && t_currentContext != nullptr) {
        // The context stays current, as on Windows, but lets go of the drawable before the X
        // window dies; without a drawable, only if the implementation cannot keep it at all.
        RenderingContextRecord* context = FindRenderingContext(t_currentContext);
        if (context == nullptr || !MakeGlxCurrent(None, context->glxContext)) {
            MakeGlxCurrent(None, nullptr);
        }
        // The window's X window may be gone already; the context is let go of either way.
        DropXErrors();
        t_currentDeviceContext = nullptr;
    }
    g_deviceContexts.erase(deviceContext);
    g_windowDeviceContexts.erase(it);
}

}  // namespace X11
}  // namespace Platform

HDC GetDC(HWND window) {
    if (Platform::CallFails("GetDC")) {
        return nullptr;
    }
    const Window xWindow = Platform::X11::GetXWindow(window);
    if (window == nullptr || xWindow == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const auto it = g_windowDeviceContexts.find(window);
    if (it != g_windowDeviceContexts.end()) {
        return it->second;
    }
    const HDC deviceContext = NewHandle<HDC>();
    g_deviceContexts[deviceContext] = DeviceContextRecord{window, xWindow, 0};
    g_windowDeviceContexts[window] = deviceContext;
    return deviceContext;
}

int ReleaseDC(HWND window, HDC deviceContext) {
    if (Platform::CallFails("ReleaseDC")) {
        return 0;
    }
    // A window's own device context stays with the window; releasing it only checks it.
    const DeviceContextRecord* record = FindDeviceContext(deviceContext);
    if (record == nullptr || record->window != window) {
        SetLastError(ERROR_DC_NOT_FOUND);
        return 0;
    }
    return 1;
}

int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor) {
    if (Platform::CallFails("ChoosePixelFormat")) {
        return 0;
    }
    const DeviceContextRecord* record = FindDeviceContext(deviceContext);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (descriptor == nullptr || descriptor->nSize != sizeof(PIXELFORMATDESCRIPTOR)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int format = ClosestFormat(*descriptor, PixelsOfWindow(record->xWindow));
    if (format == 0) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    }
    return format;
}

BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* /*descriptor*/) {
    if (Platform::CallFails("SetPixelFormat")) {
        return FALSE;
    }
    DeviceContextRecord* record = FindDeviceContext(deviceContext);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const GLXFBConfig config = ConfigOfFormat(format);
    if (config == nullptr || !DrawsOnPixels(config, PixelsOfWindow(record->xWindow))) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    // A window's pixel format is set once; setting the same one again is harmless.
    if (record->pixelFormat != 0 && record->pixelFormat != format) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    record->pixelFormat = format;
    return TRUE;
}

BOOL SwapBuffers(HDC deviceContext) {
    // A frame ends here, presented or not.
    Platform::X11::OnFramePresented();
    if (Platform::InTestMode()) {
        const DeviceContextRecord* swapped = FindDeviceContext(deviceContext);
        Platform::NoteSwapBuffers(swapped != nullptr ? swapped->window : nullptr);
    }
    if (Platform::CallFails("SwapBuffers")) {
        return FALSE;
    }
    const DeviceContextRecord* record = FindDeviceContext(deviceContext);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (record->pixelFormat == 0) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    glXSwapBuffers(GetDisplay(), record->xWindow);
    return TRUE;
}

HGLRC wglCreateContext(HDC deviceContext) {
    if (Platform::CallFails("wglCreateContext")) {
        return nullptr;
    }
    const DeviceContextRecord* record = FindDeviceContext(deviceContext);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (record->pixelFormat == 0) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    // A context from glXCreateNewContext is a compatibility-profile context of the highest
    // version the implementation offers, with shaders, vertex arrays and buffers.
    XErrorTrap trap;
    const GLXContext glxContext =
        glXCreateNewContext(GetDisplay(), ConfigOfFormat(record->pixelFormat), GLX_RGBA_TYPE, nullptr, True);
    if (trap.Release() != Success || glxContext == nullptr) {
        if (glxContext != nullptr) {
            glXDestroyContext(GetDisplay(), glxContext);
        }
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    const HGLRC context = NewHandle<HGLRC>();
    g_renderingContexts[context] = RenderingContextRecord{glxContext, record->pixelFormat};
    return context;
}

BOOL wglMakeCurrent(HDC deviceContext, HGLRC context) {
    if (Platform::CallFails("wglMakeCurrent")) {
        return FALSE;
    }
    if (context == nullptr) {
        // Unsetting ignores the device context, which may belong to a window already gone.
        if (t_currentContext != nullptr) {
            MakeGlxCurrent(None, nullptr);
            // Unsetting cannot fail; an error of the window's gone drawable is not the caller's.
            DropXErrors();
        }
        t_currentContext = nullptr;
        t_currentDeviceContext = nullptr;
        return TRUE;
    }
    const DeviceContextRecord* record = FindDeviceContext(deviceContext);
    const RenderingContextRecord* contextRecord = FindRenderingContext(context);
    if (record == nullptr || contextRecord == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (record->pixelFormat != contextRecord->pixelFormat) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    XErrorTrap trap;
    const bool made = MakeGlxCurrent(record->xWindow, contextRecord->glxContext);
    if (trap.Release() != Success || !made) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    t_currentContext = context;
    t_currentDeviceContext = deviceContext;
    return TRUE;
}

BOOL wglDeleteContext(HGLRC context) {
    if (Platform::CallFails("wglDeleteContext")) {
        return FALSE;
    }
    const auto it = g_renderingContexts.find(context);
    if (it == g_renderingContexts.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (t_currentContext == context) {
        // Deleting the calling thread's current context first makes it not current.
        MakeGlxCurrent(None, nullptr);
        t_currentContext = nullptr;
        t_currentDeviceContext = nullptr;
    }
    glXDestroyContext(GetDisplay(), it->second.glxContext);
    // Deleting cannot fail once the handle is known; the error is dropped so that no later trap sees it.
    DropXErrors();
    g_renderingContexts.erase(it);
    return TRUE;
}

HGLRC wglGetCurrentContext(void) { return t_currentContext; }

// The test hooks are asked before the failure check so that a steered or failed lookup still
// shows in the record of names asked.
PROC wglGetProcAddress(LPCSTR name) {
    Platform::NoteWglProcAddressLookup(name);
    if (Platform::CallFails("wglGetProcAddress")) {
        return nullptr;
    }
    PROC steered = nullptr;
    if (Platform::WglProcAddressOverride(name, &steered)) {
        if (steered == nullptr) {
            SetLastError(ERROR_PROC_NOT_FOUND);
        }
        return steered;
    }
    if (name == nullptr || t_currentContext == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    const PROC address = Platform::X11::WrapGlEntryPoint(name, ImplementationProcAddress(name));
    if (address == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
    }
    return address;
}
