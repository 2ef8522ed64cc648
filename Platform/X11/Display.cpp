// The one connection to the X server, its error handler, the atoms the layer speaks in, and
// waiting for X input. Also the module handle, which on Linux names nothing but must exist.
#include "Platform/X11/UserServices.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

namespace Platform {
namespace X11 {

namespace {

Display* g_display = nullptr;
Atoms g_atoms = {};
// The first X error since an error trap or DropXErrors last looked. Xlib's default handler
// would end the process; a failed request must instead become a failed Win32 call.
int g_firstXError = Success;

int RecordXError(Display* /*display*/, XErrorEvent* error) {
    if (g_firstXError == Success) {
        g_firstXError = error->error_code;
    }
    return 0;
}

// Makes the server finish every request sent so far; the first error since the last look.
int SyncAndTakeFirstXError() {
    if (g_display != nullptr) {
        XSync(g_display, False);
    }
    const int error = g_firstXError;
    g_firstXError = Success;
    return error;
}

// What the user is told when the display cannot be had: a native program has no other way to
// say it, since its message boxes need the display too.
const char* DisplayName() {
    const char* name = getenv("DISPLAY");
    return name != nullptr ? name : "";
}

void ReportNoDisplay() {
    static bool reported = false;
    if (!reported) {
        reported = true;
        fprintf(stderr, "The program needs an X display for its windows and could not open DISPLAY=\"%s\".\n",
                DisplayName());
    }
}

// Xlib's own handler would end the process with 1, the code of a confirmed quit. A lost
// display is a failure of the window, which ends the program with -1, as a window that
// cannot be set up does. Xlib may not be called again from here, nor may the handler return.
int EndOnLostDisplay(Display* /*display*/) {
    fprintf(stderr, "The program lost its X display DISPLAY=\"%s\": the connection to the X server was closed.\n",
            DisplayName());
    _exit(-1);
}

void InternAtoms(Display* display) {
    struct Name {
        Atom* atom;
        const char* name;
    };
    const Name names[] = {
        {&g_atoms.wmProtocols, "WM_PROTOCOLS"},
        {&g_atoms.wmDeleteWindow, "WM_DELETE_WINDOW"},
        {&g_atoms.utf8String, "UTF8_STRING"},
        {&g_atoms.netWmName, "_NET_WM_NAME"},
        {&g_atoms.netWmIcon, "_NET_WM_ICON"},
        {&g_atoms.netWmPid, "_NET_WM_PID"},
        {&g_atoms.netWmWindowType, "_NET_WM_WINDOW_TYPE"},
        {&g_atoms.netWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {&g_atoms.netWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {&g_atoms.netWmState, "_NET_WM_STATE"},
        {&g_atoms.netWmStateModal, "_NET_WM_STATE_MODAL"},
        {&g_atoms.netFrameExtents, "_NET_FRAME_EXTENTS"},
        {&g_atoms.netRequestFrameExtents, "_NET_REQUEST_FRAME_EXTENTS"},
        {&g_atoms.netSupported, "_NET_SUPPORTED"},
        {&g_atoms.netWorkarea, "_NET_WORKAREA"},
        {&g_atoms.netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
        {&g_atoms.motifWmHints, "_MOTIF_WM_HINTS"},
    };
    // One round trip for all of them.
    constexpr int count = sizeof names / sizeof names[0];
    char* atomNames[count];
    Atom atoms[count] = {};
    for (int i = 0; i < count; ++i) {
        atomNames[i] = const_cast<char*>(names[i].name);
    }
    XInternAtoms(display, atomNames, count, False, atoms);
    for (int i = 0; i < count; ++i) {
        *names[i].atom = atoms[i];
    }
}

// The window that a running EWMH window manager names on the root and on itself; 0 without one.
Window SupportingWmCheckWindow(Display* display, Window window) {
    unsigned long found = 0;
    ReadWindowProperty32(display, window, g_atoms.netSupportingWmCheck, XA_WINDOW, &found, 1);
    return static_cast<Window>(found);
}

}  // namespace

Display* GetDisplay() {
    if (g_display != nullptr) {
        return g_display;
    }
    g_display = XOpenDisplay(nullptr);
    if (g_display == nullptr) {
        ReportNoDisplay();
        return nullptr;
    }
    XSetErrorHandler(RecordXError);
    XSetIOErrorHandler(EndOnLostDisplay);
    // Held keys repeat as presses alone, so that a repeat is a key-down with its previous
    // state set, as on Windows, rather than a release and a press.
    XkbSetDetectableAutoRepeat(g_display, True, nullptr);
    InternAtoms(g_display);
    return g_display;
}

XErrorTrap::XErrorTrap() { SyncAndTakeFirstXError(); }

int XErrorTrap::Release() { return SyncAndTakeFirstXError(); }

void DropXErrors() { SyncAndTakeFirstXError(); }

const Atoms& GetAtoms() {
    GetDisplay();
    return g_atoms;
}

bool HasWindowManager() {
    Display* display = GetDisplay();
    if (display == nullptr) {
        return false;
    }
    Window check = SupportingWmCheckWindow(display, DefaultRootWindow(display));
    bool running = check != 0 && SupportingWmCheckWindow(display, check) == check;
    // The check window of a window manager that has gone may be stale; its error is ours to drop.
    DropXErrors();
    return running;
}

bool WindowManagerSupports(Atom hint) {
    Display* display = GetDisplay();
    if (display == nullptr || !HasWindowManager()) {
        return false;
    }
    // Window managers name a few dozen hints; this is room for every one there is.
    unsigned long supported[4096];
    const unsigned long count =
        ReadWindowProperty32(display, DefaultRootWindow(display), g_atoms.netSupported, XA_ATOM, supported, 4096);
    return std::find(supported, supported + count, hint) != supported + count;
}

unsigned long ReadWindowProperty32(Display* display, Window window, Atom property, Atom type, unsigned long* items,
                                   unsigned long capacity) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, static_cast<long>(capacity), False, type, &actualType, &format,
                           &count, &remaining, &data) != Success ||
        data == nullptr) {
        return 0;
    }
    const unsigned long read = actualType == type && format == 32 ? std::min(count, capacity) : 0;
    std::copy_n(reinterpret_cast<const unsigned long*>(data), read, items);
    XFree(data);
    return read;
}

DWORD CurrentMessageTime() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long milliseconds =
        static_cast<unsigned long long>(now.tv_sec) * 1000u + static_cast<unsigned long long>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(milliseconds);
}

bool WaitForXInput(int timeoutMs) {
    Display* display = GetDisplay();
    if (display == nullptr) {
        return false;
    }
    if (XPending(display) > 0) {
        return true;
    }
    pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    return poll(&connection, 1, timeoutMs) > 0;
}

bool ProcessXEventsUntil(bool (*condition)(void* context), void* context, int timeoutMs) {
    DWORD start = CurrentMessageTime();
    for (;;) {
        ProcessPendingXEvents();
        if (condition(context)) {
            return true;
        }
        int elapsed = static_cast<int>(CurrentMessageTime() - start);
        if (elapsed >= timeoutMs) {
            return false;
        }
        WaitForXInput(timeoutMs - elapsed);
    }
}

}  // namespace X11
}  // namespace Platform

HINSTANCE GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName != nullptr) {
        // Only the executable itself is a module here.
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The address at which Windows traditionally loads an executable: fixed and never null.
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x00400000));
}
