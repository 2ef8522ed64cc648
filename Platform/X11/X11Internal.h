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

// Makes the server finish every request sent so far and returns the code of the first X
// error it reported since the previous call (Success when there was none), then forgets it.
// Wrap a call whose failure the server reports asynchronously (XCreateWindow, glXCreateContext).
int SyncAndTakeXError();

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
// reads of one frame share one trip to the server for the key map: the map read at the
// first GetAsyncKeyState after a present or a poll of the message queue. A program that
// never presents reads the map at every call. ForgetFramesPresented returns to that.
void OnFramePresented();
void OnMessageQueuePolled();
void ForgetFramesPresented();
// The keyboard keeps the key codes of the virtual keys until the server maps its keys anew.
void OnKeyboardMappingChanged();

}  // namespace X11
}  // namespace Platform
