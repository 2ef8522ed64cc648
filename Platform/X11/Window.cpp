// Windows over X11 top-level windows; their classes are kept in WindowClasses.cpp, and what
// the window manager reads of them is set in WindowManagerHints.cpp.
//
// Windows measures a window from the outer corner of its frame, which the window manager
// draws here; the X window is only the client area. So the layer keeps the frame extents
// that the window manager announces (none without one), places the X window at the outer
// position plus the frame (with static gravity, so that the window manager leaves it there)
// and gives it the outer size minus the frame.
#include "Platform/TestHooks.h"
#include "Platform/X11/UserServices.h"

#include <X11/Xatom.h>
#include <algorithm>
#include <memory>

namespace Platform {
namespace X11 {

namespace {

std::vector<std::unique_ptr<WindowRecord>> g_windows;
uintptr_t g_nextWindowSerial = 1;
int g_defaultPlacementCount = 0;

// How long to wait for the window manager and the server; they answer in milliseconds, and
// without an answer the layer goes on with what it knows.
constexpr int FrameExtentsWaitMs = 1000;
constexpr int MapWaitMs = 2000;
constexpr int ConfigureWaitMs = 1000;

HWND NewWindowHandle() {
    // Small, even, never reused: a stale handle stays invalid, as it does on Windows.
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00010000u + 4u * g_nextWindowSerial++));
}

bool FrameKnown(void* context) {
    return static_cast<WindowRecord*>(context)->frameKnown;
}

// Asks the window manager for the frame it will draw, before the window is mapped, so that
// GetWindowRect of a hidden window already includes it, as on Windows.
void RequestFrameExtents(Display* display, WindowRecord& record) {
    const Atoms& atoms = GetAtoms();
    if (!WindowManagerSupports(atoms.netRequestFrameExtents)) {
        return;
    }
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = record.xWindow;
    request.xclient.message_type = atoms.netRequestFrameExtents;
    request.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XFlush(display);
    ProcessXEventsUntil(FrameKnown, &record, FrameExtentsWaitMs);
}

struct RequestedSize {
    WindowRecord* record;
    int width;
    int height;
};

bool ServerHasSize(void* context) {
    RequestedSize* requested = static_cast<RequestedSize*>(context);
    return requested->record->serverWidth == requested->width && requested->record->serverHeight == requested->height;
}

bool WindowIsMapped(void* context) {
    return static_cast<WindowRecord*>(context)->mapped;
}

bool WindowIsUnmapped(void* context) {
    return !static_cast<WindowRecord*>(context)->mapped;
}

void ReleaseXWindow(Display* display, WindowRecord& record) {
    if (!record.goneFromServer) {
        XDestroyWindow(display, record.xWindow);
    }
    XFreeColormap(display, record.colormap);
    XFlush(display);
}

void EraseWindowRecord(HWND window) {
    for (size_t i = 0; i < g_windows.size(); ++i) {
        if (g_windows[i]->handle == window) {
            g_windows[i]->windowClass->windowCount -= 1;
            g_windows.erase(g_windows.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

DWORD ErrorFromXError(int xError) {
    return xError == BadAlloc ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER;
}

// The X window with the GLX visual (so that OpenGL can draw on every window, as on Windows)
// and a colormap of that visual.
bool CreateXWindow(Display* display, WindowRecord& record, int x, int y) {
    XVisualInfo* visualInfo = GetWindowVisual();
    int screen = DefaultScreen(display);
    Visual* visual = visualInfo != nullptr ? visualInfo->visual : DefaultVisual(display, screen);
    int depth = visualInfo != nullptr ? visualInfo->depth : DefaultDepth(display, screen);
    Window root = RootWindow(display, screen);
    // An error left by an earlier request (one on a window that another program destroyed,
    // say) is not this creation's.
    XErrorTrap trap;
    record.colormap = XCreateColormap(display, root, visual, AllocNone);
    XSetWindowAttributes attributes = {};
    attributes.colormap = record.colormap;
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.border_pixel = 0;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | ExposureMask |
                            StructureNotifyMask | PropertyChangeMask | FocusChangeMask | KeymapStateMask;
    record.xWindow = XCreateWindow(display, root, x, y, static_cast<unsigned>(record.clientWidth),
                                   static_cast<unsigned>(record.clientHeight), 0, depth, InputOutput, visual,
                                   CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    const int xError = trap.Release();
    if (xError != Success || record.xWindow == 0) {
        if (record.xWindow != 0) {
            XDestroyWindow(display, record.xWindow);
        }
        XFreeColormap(display, record.colormap);
        // What is left of a failed creation may fail to go as well.
        DropXErrors();
        SetLastError(ErrorFromXError(xError != Success ? xError : BadAlloc));
        return false;
    }
    record.serverWidth = record.clientWidth;
    record.serverHeight = record.clientHeight;
    return true;
}

// Windows' CW_USEDEFAULT: three quarters of the screen, cascading from near the top left.
void ResolveDefaultPlacement(Display* display, int* x, int* y, int* width, int* height) {
    int screen = DefaultScreen(display);
    if (*width == CW_USEDEFAULT) {
        *width = DisplayWidth(display, screen) * 3 / 4;
        *height = DisplayHeight(display, screen) * 3 / 4;
    }
    if (*x == CW_USEDEFAULT) {
        int step = 24 * (g_defaultPlacementCount++ % 8);
        *x = 32 + step;
        *y = 32 + step;
    } else if (*y == CW_USEDEFAULT) {
        *y = 32;
    }
    *width = std::max(*width, 1);
    *height = std::max(*height, 1);
}

// The one tear-down of a window, for DestroyWindow and for a window that its procedure
// refused. A refused window was never fully made: it gets WM_NCDESTROY alone, with no
// WM_DESTROY, whichever of the creation messages refused it. The record outlives the
// procedure's last messages; only this function erases it.
void TearDownWindow(HWND window, bool wasCreated) {
    FindWindowRecord(window)->destroying = true;
    if (wasCreated) {
        SendMessageA(window, WM_DESTROY, 0, 0);
    }
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    OnWindowDestroyed(window);
    WindowRecord* record = FindWindowRecord(window);
    ReleaseXWindow(GetDisplay(), *record);
    DiscardWindowMessages(*record->queue, window);
    EraseWindowRecord(window);
}

// Sends the creation messages; false when the procedure refused the window, which is then gone.
bool SendCreationMessages(HWND window, CREATESTRUCTA* create) {
    LPARAM parameter = reinterpret_cast<LPARAM>(create);
    if (SendMessageA(window, WM_NCCREATE, 0, parameter) == 0 || SendMessageA(window, WM_CREATE, 0, parameter) == -1) {
        if (FindWindowRecord(window) != nullptr) {
            TearDownWindow(window, false);
        }
        return false;
    }
    return true;
}

}  // namespace

bool IsFixedSize(DWORD style) {
    return (style & WS_THICKFRAME) == 0;
}

WindowRecord* FindWindowRecord(HWND window) {
    if (window == nullptr) {
        return nullptr;
    }
    for (const std::unique_ptr<WindowRecord>& record : g_windows) {
        if (record->handle == window) {
            return record.get();
        }
    }
    return nullptr;
}

WindowRecord* FindWindowRecordByXWindow(Window xWindow) {
    for (const std::unique_ptr<WindowRecord>& record : g_windows) {
        if (record->xWindow == xWindow) {
            return record.get();
        }
    }
    return nullptr;
}

Window GetXWindow(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    return record != nullptr ? record->xWindow : 0;
}

void ReadFrameExtents(WindowRecord& record) {
    unsigned long extents[4] = {};  // left, right, top, bottom
    if (ReadWindowProperty32(GetDisplay(), record.xWindow, GetAtoms().netFrameExtents, XA_CARDINAL, extents, 4) != 4) {
        return;
    }
    record.frame.left = static_cast<int>(extents[0]);
    record.frame.right = static_cast<int>(extents[1]);
    record.frame.top = static_cast<int>(extents[2]);
    record.frame.bottom = static_cast<int>(extents[3]);
    record.frameKnown = true;
}

void SetWindowInputEnabled(HWND window, bool enabled) {
    WindowRecord* record = FindWindowRecord(window);
    if (record != nullptr) {
        record->disableCount += enabled ? -1 : 1;
    }
}

HWND CreateWindowWithoutHooks(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                              int width, int height, HWND parent, HINSTANCE instance, LPVOID param) {
    Display* display = GetDisplay();
    if (display == nullptr) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return nullptr;
    }
    WindowClass* windowClass = FindClassForCreation(className, instance);
    if (windowClass == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    WindowRecord* owner = FindWindowRecord(parent);
    if (parent != nullptr && owner == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    ResolveDefaultPlacement(display, &x, &y, &width, &height);

    std::unique_ptr<WindowRecord> created(new WindowRecord);
    created->windowClass = windowClass;
    created->procedure = windowClass->procedure;
    created->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    created->exStyle = exStyle;
    created->clientWidth = width;  // until the frame is known
    created->clientHeight = height;
    created->queue = &GetThreadQueue();
    if (!CreateXWindow(display, *created, x, y)) {
        return nullptr;
    }
    created->handle = NewWindowHandle();
    SetWindowManagerHints(display, *created, windowName, owner);
    WindowRecord* record = created.get();
    g_windows.push_back(std::move(created));
    windowClass->windowCount += 1;
    HWND window = record->handle;

    RequestFrameExtents(display, *record);
    FrameExtents frame = record->frame;
    if (frame.left != 0 || frame.right != 0 || frame.top != 0 || frame.bottom != 0) {
        MoveWindowWithoutHooks(window, x, y, width, height);
    }

    CREATESTRUCTA create = {param, InstanceOrModule(instance), nullptr, parent, height, width, y, x,
                            static_cast<LONG>(style), windowName, className, exStyle};
    if (!SendCreationMessages(window, &create)) {
        return nullptr;
    }
    if (style & WS_VISIBLE) {
        ShowWindow(window, SW_SHOW);
    }
    return window;
}

BOOL DestroyWindowWithoutHooks(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || record->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    TearDownWindow(window, true);
    return TRUE;
}

void DestroyWindowsGoneFromServer() {
    for (size_t i = 0; i < g_windows.size();) {
        if (g_windows[i]->goneFromServer && !g_windows[i]->destroying) {
            // The procedure may destroy other windows: look again from the start.
            DestroyWindowWithoutHooks(g_windows[i]->handle);
            i = 0;
        } else {
            ++i;
        }
    }
}

namespace {

// The window whose rectangle GetWindowRect or GetClientRect is to give, with the errors of
// both for an unknown window and for no rectangle to fill.
WindowRecord* FindWindowForRect(HWND window, const RECT* rect) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return record;
}

}  // namespace

BOOL GetWindowRectWithoutHooks(HWND window, RECT* rect) {
    const WindowRecord* record = FindWindowForRect(window, rect);
    if (record == nullptr) {
        return FALSE;
    }
    Display* display = GetDisplay();
    int clientX = 0;
    int clientY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, record->xWindow, DefaultRootWindow(display), 0, 0, &clientX, &clientY,
                               &child)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const FrameExtents& frame = record->frame;
    rect->left = clientX - frame.left;
    rect->top = clientY - frame.top;
    rect->right = clientX + record->clientWidth + frame.right;
    rect->bottom = clientY + record->clientHeight + frame.bottom;
    return TRUE;
}

BOOL MoveWindowWithoutHooks(HWND window, int x, int y, int width, int height) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Display* display = GetDisplay();
    const FrameExtents& frame = record->frame;
    int clientWidth = std::max(width - frame.left - frame.right, 1);
    int clientHeight = std::max(height - frame.top - frame.bottom, 1);
    record->clientWidth = clientWidth;
    record->clientHeight = clientHeight;
    // A fixed-size window's hints move first, or the window manager would refuse the new size.
    SetSizeHints(display, *record);
    XMoveResizeWindow(display, record->xWindow, x + frame.left, y + frame.top, static_cast<unsigned>(clientWidth),
                      static_cast<unsigned>(clientHeight));
    XFlush(display);
    // Windows resizes at once: wait for the server (and the window manager) to confirm.
    RequestedSize requested = {record, clientWidth, clientHeight};
    if (!ProcessXEventsUntil(ServerHasSize, &requested, ConfigureWaitMs)) {
        record->clientWidth = record->serverWidth;
        record->clientHeight = record->serverHeight;
    }
    return TRUE;
}

}  // namespace X11
}  // namespace Platform

using Platform::X11::FindWindowRecord;
using Platform::X11::WindowRecord;

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU /*menu*/, HINSTANCE instance, LPVOID param) {
    if (Platform::CallFails("CreateWindowExA")) {
        return nullptr;
    }
    const HWND window = Platform::X11::CreateWindowWithoutHooks(exStyle, className, windowName, style, x, y, width,
                                                                height, parent, instance, param);
    Platform::NoteWindowCreated(window);
    return window;
}

BOOL DestroyWindow(HWND window) {
    if (Platform::CallFails("DestroyWindow")) {
        return FALSE;
    }
    return Platform::X11::DestroyWindowWithoutHooks(window);
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    if (Platform::CallFails("GetWindowRect")) {
        return FALSE;
    }
    return Platform::X11::GetWindowRectWithoutHooks(window, rect);
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    if (Platform::CallFails("GetClientRect")) {
        return FALSE;
    }
    const WindowRecord* record = Platform::X11::FindWindowForRect(window, rect);
    if (record == nullptr) {
        return FALSE;
    }
    rect->left = 0;
    rect->top = 0;
    rect->right = record->clientWidth;
    rect->bottom = record->clientHeight;
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL /*repaint*/) {
    if (Platform::CallFails("MoveWindow")) {
        return FALSE;
    }
    return Platform::X11::MoveWindowWithoutHooks(window, x, y, width, height);
}

// Returns whether the window was visible before. Mapping waits for the server, so that the
// client area exists at its size when ShowWindow returns, as it does on Windows.
BOOL ShowWindow(HWND window, int showCommand) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Display* display = Platform::X11::GetDisplay();
    bool wasVisible = (record->style & WS_VISIBLE) != 0;
    if (showCommand == SW_HIDE) {
        if (wasVisible) {
            record->style &= ~static_cast<DWORD>(WS_VISIBLE);
            XWithdrawWindow(display, record->xWindow, DefaultScreen(display));
            XFlush(display);
            Platform::X11::ProcessXEventsUntil(Platform::X11::WindowIsUnmapped, record, Platform::X11::MapWaitMs);
        }
        return wasVisible ? TRUE : FALSE;
    }
    if (showCommand == SW_RESTORE && wasVisible && IsIconic(window)) {
        Platform::X11::RestoreWindow(*record);
        return TRUE;
    }
    if (!wasVisible) {
        record->style |= WS_VISIBLE;
        XMapRaised(display, record->xWindow);
        XFlush(display);
        Platform::X11::ProcessXEventsUntil(Platform::X11::WindowIsMapped, record, Platform::X11::MapWaitMs);
        if (!record->frameKnown && Platform::X11::HasWindowManager()) {
            // A window manager that does not answer frame requests sets the extents on mapping.
            Platform::X11::ProcessXEventsUntil(Platform::X11::FrameKnown, record, Platform::X11::FrameExtentsWaitMs);
        }
    }
    if (showCommand == SW_MINIMIZE) {
        Platform::X11::MinimizeWindow(*record);
    } else if (!wasVisible) {
        Platform::X11::ActivateWindow(*record);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindow(HWND window) {
    return FindWindowRecord(window) != nullptr ? TRUE : FALSE;
}
