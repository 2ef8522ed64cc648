// Window classes and windows over X11 top-level windows.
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
#include <string>
#include <unistd.h>

namespace Platform {
namespace X11 {

struct WindowClass {
    std::string m_name;
    HINSTANCE m_instance = nullptr;
    ATOM m_atom = 0;
    WNDPROC m_procedure = nullptr;
    HICON m_icon = nullptr;
    HICON m_smallIcon = nullptr;
    HCURSOR m_cursor = nullptr;
    int m_windowCount = 0;
};

namespace {

std::vector<std::unique_ptr<WindowClass>> g_classes;
std::vector<std::unique_ptr<WindowRecord>> g_windows;
// Windows gives string classes atoms from 0xC000 up.
ATOM g_nextClassAtom = 0xC000;
uintptr_t g_nextWindowSerial = 1;
int g_defaultPlacementCount = 0;

// How long to wait for the window manager and the server; they answer in milliseconds, and
// without an answer the layer goes on with what it knows.
constexpr int kFrameExtentsWaitMs = 1000;
constexpr int kMapWaitMs = 2000;
constexpr int kConfigureWaitMs = 1000;

// Motif window manager hints, the de-facto way to say which frame functions a window allows.
constexpr unsigned long kMwmHintsFunctions = 1;
constexpr unsigned long kMwmHintsDecorations = 2;
constexpr unsigned long kMwmFuncResize = 2;
constexpr unsigned long kMwmFuncMove = 4;
constexpr unsigned long kMwmFuncMinimize = 8;
constexpr unsigned long kMwmFuncMaximize = 16;
constexpr unsigned long kMwmFuncClose = 32;
constexpr unsigned long kMwmDecorBorder = 2;
constexpr unsigned long kMwmDecorResizeHandle = 4;
constexpr unsigned long kMwmDecorTitle = 8;
constexpr unsigned long kMwmDecorMenu = 16;
constexpr unsigned long kMwmDecorMinimize = 32;
constexpr unsigned long kMwmDecorMaximize = 64;

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Class names compare as on Windows: without regard to case.
bool SameClassName(const std::string& name, LPCSTR other) {
    size_t i = 0;
    for (; other[i] != '\0'; ++i) {
        if (i >= name.size() || LowerAscii(name[i]) != LowerAscii(other[i])) {
            return false;
        }
    }
    return i == name.size();
}

HINSTANCE InstanceOrModule(HINSTANCE instance) {
    return instance != nullptr ? instance : GetModuleHandleA(nullptr);
}

bool ClassMatchesName(const WindowClass& windowClass, LPCSTR className) {
    if (IS_INTRESOURCE(className)) {
        return windowClass.m_atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(className));
    }
    return SameClassName(windowClass.m_name, className);
}

size_t FindClassIndex(LPCSTR className, HINSTANCE instance) {
    for (size_t i = 0; i < g_classes.size(); ++i) {
        if (ClassMatchesName(*g_classes[i], className) && g_classes[i]->m_instance == InstanceOrModule(instance)) {
            return i;
        }
    }
    return g_classes.size();
}

// Creation takes the class of the given instance first and any class of that name after it.
WindowClass* FindClassForCreation(LPCSTR className, HINSTANCE instance) {
    if (className == nullptr) {
        return nullptr;
    }
    size_t index = FindClassIndex(className, instance);
    if (index < g_classes.size()) {
        return g_classes[index].get();
    }
    for (const std::unique_ptr<WindowClass>& windowClass : g_classes) {
        if (ClassMatchesName(*windowClass, className)) {
            return windowClass.get();
        }
    }
    return nullptr;
}

WindowClass* AddClass(LPCSTR name, HINSTANCE instance, WNDPROC procedure) {
    std::unique_ptr<WindowClass> windowClass(new WindowClass);
    windowClass->m_name = name;
    windowClass->m_instance = InstanceOrModule(instance);
    windowClass->m_atom = g_nextClassAtom;
    windowClass->m_procedure = procedure;
    g_nextClassAtom = g_nextClassAtom == 0xFFFF ? 0xC000 : static_cast<ATOM>(g_nextClassAtom + 1);
    g_classes.push_back(std::move(windowClass));
    return g_classes.back().get();
}

HWND NewWindowHandle() {
    // Small, even, never reused: a stale handle stays invalid, as it does on Windows.
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00010000u + 4u * g_nextWindowSerial++));
}

void SetStringProperties(Display* display, Window window, LPCSTR title, const std::string& className) {
    const char* text = title != nullptr ? title : "";
    XStoreName(display, window, text);
    // _NET_WM_NAME is UTF-8; the title is 8-bit text, taken as Latin-1.
    std::string utf8;
    for (const char* c = text; *c != '\0'; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 0x80) {
            utf8 += static_cast<char>(byte);
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    const Atoms& atoms = GetAtoms();
    XChangeProperty(display, window, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    XClassHint classHint;
    std::string resourceName = className;
    classHint.res_name = &resourceName[0];
    classHint.res_class = &resourceName[0];
    XSetClassHint(display, window, &classHint);
}

void SetSizeHints(Display* display, const WindowRecord& record) {
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) {
        return;
    }
    // The program placed the window itself; static gravity says the position is the client
    // area's, so that the window manager builds the frame around it where it is.
    hints->flags = USPosition | PPosition | PSize | PWinGravity;
    hints->win_gravity = StaticGravity;
    hints->width = record.m_clientWidth;
    hints->height = record.m_clientHeight;
    if (IsFixedSize(record.m_style)) {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = record.m_clientWidth;
        hints->min_height = hints->max_height = record.m_clientHeight;
    }
    XSetWMNormalHints(display, record.m_xWindow, hints);
    XFree(hints);
}

void SetMotifHints(Display* display, Window window, DWORD style) {
    unsigned long functions = kMwmFuncMove;
    unsigned long decorations = kMwmDecorBorder;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        decorations |= kMwmDecorTitle;
    }
    if (style & WS_SYSMENU) {
        functions |= kMwmFuncClose;
        decorations |= kMwmDecorMenu;
    }
    if (style & WS_MINIMIZEBOX) {
        functions |= kMwmFuncMinimize;
        decorations |= kMwmDecorMinimize;
    }
    if (style & WS_MAXIMIZEBOX) {
        functions |= kMwmFuncMaximize;
        decorations |= kMwmDecorMaximize;
    }
    if (style & WS_THICKFRAME) {
        functions |= kMwmFuncResize;
        decorations |= kMwmDecorResizeHandle;
    }
    unsigned long hints[5] = {kMwmHintsFunctions | kMwmHintsDecorations, functions, decorations, 0, 0};
    Atom motif = GetAtoms().motifWmHints;
    XChangeProperty(display, window, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
}

void SetManagerProperties(Display* display, const WindowRecord& record, const WindowRecord* owner) {
    const Atoms& atoms = GetAtoms();
    Atom protocols[1] = {atoms.wmDeleteWindow};
    XSetWMProtocols(display, record.m_xWindow, protocols, 1);

    XWMHints* wmHints = XAllocWMHints();
    if (wmHints != nullptr) {
        wmHints->flags = InputHint | StateHint;
        wmHints->input = True;
        wmHints->initial_state = NormalState;
        XSetWMHints(display, record.m_xWindow, wmHints);
        XFree(wmHints);
    }
    SetSizeHints(display, record);
    SetMotifHints(display, record.m_xWindow, record.m_style);

    unsigned long type = atoms.netWmWindowTypeNormal;
    XChangeProperty(display, record.m_xWindow, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, record.m_xWindow, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);

    std::vector<unsigned long> icons;
    AppendNetWmIcon(record.m_class->m_icon, &icons);
    AppendNetWmIcon(record.m_class->m_smallIcon, &icons);
    if (!icons.empty()) {
        XChangeProperty(display, record.m_xWindow, atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(icons.data()), static_cast<int>(icons.size()));
    }
    if (record.m_class->m_cursor != nullptr) {
        XDefineCursor(display, record.m_xWindow, GetXCursor(record.m_class->m_cursor));
    }
    if (owner != nullptr) {
        XSetTransientForHint(display, record.m_xWindow, owner->m_xWindow);
    }
}

bool FrameKnown(void* context) {
    return static_cast<WindowRecord*>(context)->m_frameKnown;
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
    request.xclient.window = record.m_xWindow;
    request.xclient.message_type = atoms.netRequestFrameExtents;
    request.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XFlush(display);
    ProcessXEventsUntil(FrameKnown, &record, kFrameExtentsWaitMs);
}

struct RequestedSize {
    WindowRecord* record;
    int width;
    int height;
};

bool ServerHasSize(void* context) {
    RequestedSize* requested = static_cast<RequestedSize*>(context);
    return requested->record->m_serverWidth == requested->width &&
           requested->record->m_serverHeight == requested->height;
}

bool WindowIsMapped(void* context) {
    return static_cast<WindowRecord*>(context)->m_mapped;
}

bool WindowIsUnmapped(void* context) {
    return !static_cast<WindowRecord*>(context)->m_mapped;
}

void ReleaseXWindow(Display* display, WindowRecord& record) {
    if (!record.m_goneFromServer) {
        XDestroyWindow(display, record.m_xWindow);
    }
    XFreeColormap(display, record.m_colormap);
    XFlush(display);
}

void EraseWindowRecord(HWND window) {
    for (size_t i = 0; i < g_windows.size(); ++i) {
        if (g_windows[i]->m_handle == window) {
            g_windows[i]->m_class->m_windowCount -= 1;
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
    record.m_colormap = XCreateColormap(display, root, visual, AllocNone);
    XSetWindowAttributes attributes = {};
    attributes.colormap = record.m_colormap;
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.border_pixel = 0;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | ExposureMask |
                            StructureNotifyMask | PropertyChangeMask | FocusChangeMask;
    record.m_xWindow = XCreateWindow(display, root, x, y, static_cast<unsigned>(record.m_clientWidth),
                                     static_cast<unsigned>(record.m_clientHeight), 0, depth, InputOutput, visual,
                                     CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    const int xError = trap.Release();
    if (xError != Success || record.m_xWindow == 0) {
        if (record.m_xWindow != 0) {
            XDestroyWindow(display, record.m_xWindow);
        }
        XFreeColormap(display, record.m_colormap);
        // What is left of a failed creation may fail to go as well.
        DropXErrors();
        SetLastError(ErrorFromXError(xError != Success ? xError : BadAlloc));
        return false;
    }
    record.m_serverWidth = record.m_clientWidth;
    record.m_serverHeight = record.m_clientHeight;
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

// A window that its procedure refused was never fully made: it gets WM_NCDESTROY alone, with
// no WM_DESTROY, whichever of the creation messages refused it.
void DiscardRefusedWindow(HWND window) {
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    OnWindowDestroyed(window);
    WindowRecord* record = FindWindowRecord(window);
    if (record != nullptr) {
        ReleaseXWindow(GetDisplay(), *record);
        DiscardWindowMessages(*record->m_queue, window);
        EraseWindowRecord(window);
    }
}

// Sends the creation messages; false when the procedure refused the window, which is then gone.
bool SendCreationMessages(HWND window, CREATESTRUCTA* create) {
    LPARAM parameter = reinterpret_cast<LPARAM>(create);
    if (SendMessageA(window, WM_NCCREATE, 0, parameter) == 0 || SendMessageA(window, WM_CREATE, 0, parameter) == -1) {
        DiscardRefusedWindow(window);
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
        if (record->m_handle == window) {
            return record.get();
        }
    }
    return nullptr;
}

WindowRecord* FindWindowRecordByXWindow(Window xWindow) {
    for (const std::unique_ptr<WindowRecord>& record : g_windows) {
        if (record->m_xWindow == xWindow) {
            return record.get();
        }
    }
    return nullptr;
}

Window GetXWindow(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    return record != nullptr ? record->m_xWindow : 0;
}

void ReadFrameExtents(WindowRecord& record) {
    Display* display = GetDisplay();
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, record.m_xWindow, GetAtoms().netFrameExtents, 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 32 && count == 4) {
        const unsigned long* extents = reinterpret_cast<unsigned long*>(data);
        record.m_frame.left = static_cast<int>(extents[0]);
        record.m_frame.right = static_cast<int>(extents[1]);
        record.m_frame.top = static_cast<int>(extents[2]);
        record.m_frame.bottom = static_cast<int>(extents[3]);
        record.m_frameKnown = true;
    }
    if (data != nullptr) {
        XFree(data);
    }
}

bool RegisterLayerClass(LPCSTR className, WNDPROC procedure) {
    if (FindClassIndex(className, nullptr) < g_classes.size()) {
        return true;
    }
    return AddClass(className, nullptr, procedure) != nullptr;
}

void SetWindowInputEnabled(HWND window, bool enabled) {
    WindowRecord* record = FindWindowRecord(window);
    if (record != nullptr) {
        record->m_disableCount += enabled ? -1 : 1;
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
    created->m_class = windowClass;
    created->m_procedure = windowClass->m_procedure;
    created->m_style = style & ~static_cast<DWORD>(WS_VISIBLE);
    created->m_exStyle = exStyle;
    created->m_clientWidth = width;  // until the frame is known
    created->m_clientHeight = height;
    created->m_queue = &GetThreadQueue();
    if (!CreateXWindow(display, *created, x, y)) {
        return nullptr;
    }
    created->m_handle = NewWindowHandle();
    SetStringProperties(display, created->m_xWindow, windowName, windowClass->m_name);
    SetManagerProperties(display, *created, owner);
    WindowRecord* record = created.get();
    g_windows.push_back(std::move(created));
    windowClass->m_windowCount += 1;
    HWND window = record->m_handle;

    RequestFrameExtents(display, *record);
    FrameExtents frame = record->m_frame;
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
    if (record == nullptr || record->m_destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    record->m_destroying = true;
    SendMessageA(window, WM_DESTROY, 0, 0);
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    OnWindowDestroyed(window);
    // The record outlives the procedure's messages; only this function erases it.
    record = FindWindowRecord(window);
    ReleaseXWindow(GetDisplay(), *record);
    DiscardWindowMessages(*record->m_queue, window);
    EraseWindowRecord(window);
    return TRUE;
}

void DestroyWindowsGoneFromServer() {
    for (size_t i = 0; i < g_windows.size();) {
        if (g_windows[i]->m_goneFromServer && !g_windows[i]->m_destroying) {
            // The procedure may destroy other windows: look again from the start.
            DestroyWindowWithoutHooks(g_windows[i]->m_handle);
            i = 0;
        } else {
            ++i;
        }
    }
}

BOOL GetWindowRectWithoutHooks(HWND window, RECT* rect) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Display* display = GetDisplay();
    int clientX = 0;
    int clientY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, record->m_xWindow, DefaultRootWindow(display), 0, 0, &clientX, &clientY,
                               &child)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const FrameExtents& frame = record->m_frame;
    rect->left = clientX - frame.left;
    rect->top = clientY - frame.top;
    rect->right = clientX + record->m_clientWidth + frame.right;
    rect->bottom = clientY + record->m_clientHeight + frame.bottom;
    return TRUE;
}

BOOL MoveWindowWithoutHooks(HWND window, int x, int y, int width, int height) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Display* display = GetDisplay();
    const FrameExtents& frame = record->m_frame;
    int clientWidth = std::max(width - frame.left - frame.right, 1);
    int clientHeight = std::max(height - frame.top - frame.bottom, 1);
    record->m_clientWidth = clientWidth;
    record->m_clientHeight = clientHeight;
    // A fixed-size window's hints move first, or the window manager would refuse the new size.
    SetSizeHints(display, *record);
    XMoveResizeWindow(display, record->m_xWindow, x + frame.left, y + frame.top, static_cast<unsigned>(clientWidth),
                      static_cast<unsigned>(clientHeight));
    XFlush(display);
    // Windows resizes at once: wait for the server (and the window manager) to confirm.
    RequestedSize requested = {record, clientWidth, clientHeight};
    if (!ProcessXEventsUntil(ServerHasSize, &requested, kConfigureWaitMs)) {
        record->m_clientWidth = record->m_serverWidth;
        record->m_clientHeight = record->m_serverHeight;
    }
    return TRUE;
}

}  // namespace X11
}  // namespace Platform

using Platform::X11::FindWindowRecord;
using Platform::X11::WindowRecord;

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (Platform::CallFails("RegisterClassExA")) {
        return 0;
    }
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) || windowClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (Platform::X11::FindClassIndex(windowClass->lpszClassName, windowClass->hInstance) <
        Platform::X11::g_classes.size()) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    Platform::X11::WindowClass* added =
        Platform::X11::AddClass(windowClass->lpszClassName, windowClass->hInstance, windowClass->lpfnWndProc);
    added->m_icon = windowClass->hIcon;
    added->m_smallIcon = windowClass->hIconSm;
    added->m_cursor = windowClass->hCursor;
    return added->m_atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    if (Platform::CallFails("UnregisterClassA")) {
        return FALSE;
    }
    if (className == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    size_t index = Platform::X11::FindClassIndex(className, instance);
    if (index >= Platform::X11::g_classes.size()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (Platform::X11::g_classes[index]->m_windowCount > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    Platform::X11::g_classes.erase(Platform::X11::g_classes.begin() + static_cast<std::ptrdiff_t>(index));
    return TRUE;
}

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
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    rect->left = 0;
    rect->top = 0;
    rect->right = record->m_clientWidth;
    rect->bottom = record->m_clientHeight;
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
    bool wasVisible = (record->m_style & WS_VISIBLE) != 0;
    if (showCommand == SW_HIDE) {
        if (wasVisible) {
            record->m_style &= ~static_cast<DWORD>(WS_VISIBLE);
            XWithdrawWindow(display, record->m_xWindow, DefaultScreen(display));
            XFlush(display);
            Platform::X11::ProcessXEventsUntil(Platform::X11::WindowIsUnmapped, record, Platform::X11::kMapWaitMs);
        }
        return wasVisible ? TRUE : FALSE;
    }
    if (showCommand == SW_RESTORE && wasVisible && IsIconic(window)) {
        Platform::X11::RestoreWindow(*record);
        return TRUE;
    }
    if (!wasVisible) {
        record->m_style |= WS_VISIBLE;
        XMapRaised(display, record->m_xWindow);
        XFlush(display);
        Platform::X11::ProcessXEventsUntil(Platform::X11::WindowIsMapped, record, Platform::X11::kMapWaitMs);
        if (!record->m_frameKnown && Platform::X11::HasWindowManager()) {
            // A window manager that does not answer frame requests sets the extents on mapping.
            Platform::X11::ProcessXEventsUntil(Platform::X11::FrameKnown, record,
                                               Platform::X11::kFrameExtentsWaitMs);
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
