// Shared inside the X11/GLX half of the platform layer: the display connection and the
// window records that the user services (windows, messages) and GDI/WGL both see.
#pragma once

#include "Platform/Win32.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <GL/glx.h>

namespace Platform {
namespace X11 {

// The process's connection to the X server, opened on first use with an error handler
// that records X errors instead of ending the process. Null when there is no X server.
Display* GetDisplay();

// The X error trap. The server reports a failed request later, as an error event, which the
// layer's handler records (the first one) instead of ending the process. Around requests
// whose failure matters (XCreateWindow, glXCreateNewContext):
//     XErrorTrap trap;                      // earlier requests' errors are not theirs
//     ... the requests ...
//     const int xError = trap.Release();    // Success when none of them failed
// Traps do not nest, and nothing inside one may call DropXErrors.
class XErrorTrap {
public:
    // Makes the server finish the requests sent so far and drops their errors.
    XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;
    // Makes the server finish the trapped requests; the code of the first error they caused.
    int Release();
};

// Makes the server finish the requests sent so far and forgets their errors, for requests
// that may fail harmlessly (a focus given to a window not yet viewable).
void DropXErrors();

// The visual that every top-level window is created with, chosen from the GLX frame-buffer
// configurations (RGBA, double-buffered, depth buffer), so that OpenGL can draw on any
// window, as on Windows. Implemented by the GLX half; null when GLX offers none.
XVisualInfo* GetWindowVisual();

// The X window behind a window handle; 0 when the handle is not a live window.
Window GetXWindow(HWND window);

// Called by DestroyWindow after WM_NCDESTROY, before the X window goes away, so that the
// GDI/WGL half can forget the window's own device context.
void OnWindowDestroyed(HWND window);

// Frame boundaries, as the keyboard sees them. Once the program presents frames, the key
// reads of one frame share one key map: the map read at the first GetAsyncKeyState after a
// present or a poll of the message queue (from the key events while a window of the
// program holds the focus, else from the server). A program that
// never presents reads the map at every call. ForgetFramesPresented returns to that.
void OnFramePresented();
void OnMessageQueuePolled();
void ForgetFramesPresented();
// Every X event that the layer takes, so that the keyboard knows the key map from the key
// and focus events while one of the program's windows holds the focus.
void TrackKeymap(const XEvent& event);
// The keyboard keeps the key codes of the virtual keys until the server maps its keys anew.
void OnKeyboardMappingChanged();

}  // namespace X11
}  // namespace Platform
