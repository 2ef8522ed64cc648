// Which of the program's windows has the keyboard focus, whether a window is minimised, and
// waiting for the next message: what a program needs to leave the keyboard and the processor
// to others while it is not in use.
#include "Platform/TestHooks.h"
#include "Platform/X11/UserServices.h"
#include "Platform/X11/X11Internal.h"

#include <X11/Xutil.h>

namespace Platform {
namespace X11 {

namespace {

constexpr int StateChangeWaitMs = 2000;

// The ICCCM state that the window manager gives a client window: IconicState once minimised.
long ReadWmState(Display* display, Window window) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    unsigned long stateAndIcon[2] = {WithdrawnState, None};
    ReadWindowProperty32(display, window, wmState, wmState, stateAndIcon, 2);
    return static_cast<long>(stateAndIcon[0]);
}

// A shown window that the server does not show is minimised only if the window manager
// says so; a mapped one never is, and needs no question to the server.
bool RecordIsIconic(WindowRecord& record) {
    if ((record.style & WS_VISIBLE) == 0 || record.mapped) {
        return false;
    }
    return ReadWmState(GetDisplay(), record.xWindow) == IconicState;
}

bool IsIconicNow(void* context) {
    return RecordIsIconic(*static_cast<WindowRecord*>(context));
}

bool IsMappedNow(void* context) {
    return static_cast<WindowRecord*>(context)->mapped;
}

bool QueueHasInput(const MessageQueue& queue) {
    return !queue.messages.empty() || queue.quitPosted;
}

}  // namespace

void ActivateWindow(WindowRecord& record) {
    XSetInputFocus(GetDisplay(), record.xWindow, RevertToParent, CurrentTime);
    // Fails harmlessly when the window manager has not let the window be seen (yet).
    DropXErrors();
}

void MinimizeWindow(WindowRecord& record) {
    Display* display = GetDisplay();
    XIconifyWindow(display, record.xWindow, DefaultScreen(display));
    XFlush(display);
    if (HasWindowManager()) {
        ProcessXEventsUntil(IsIconicNow, &record, StateChangeWaitMs);
    }
}

void RestoreWindow(WindowRecord& record) {
    Display* display = GetDisplay();
    XMapRaised(display, record.xWindow);
    XFlush(display);
    ProcessXEventsUntil(IsMappedNow, &record, StateChangeWaitMs);
}

}  // namespace X11
}  // namespace Platform

using Platform::X11::FindWindowRecord;
using Platform::X11::FindWindowRecordByXWindow;
using Platform::X11::WindowRecord;

BOOL IsIconic(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    return record != nullptr && Platform::X11::RecordIsIconic(*record) ? TRUE : FALSE;
}

// The program's window that holds the X input focus, or the one whose descendant holds it;
// none when the focus is elsewhere (another program's window has no handle here).
HWND GetForegroundWindow(void) {
    HWND overridden = nullptr;
    if (Platform::ForegroundWindowOverride(&overridden)) {
        return overridden;
    }
    Display* display = Platform::X11::GetDisplay();
    if (display == nullptr) {
        return nullptr;
    }
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    const Window root = DefaultRootWindow(display);
    while (focus != None && focus != PointerRoot && focus != root) {
        WindowRecord* record = FindWindowRecordByXWindow(focus);
        if (record != nullptr) {
            return record->handle;
        }
        Window treeRoot = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned childCount = 0;
        if (!XQueryTree(display, focus, &treeRoot, &parent, &children, &childCount)) {
            return nullptr;
        }
        if (children != nullptr) {
            XFree(children);
        }
        focus = parent;
    }
    return nullptr;
}

// Returns once the queue holds something or new X input has been taken in (which may have
// brought no message: the caller asks again, as a Windows loop would after any wake-up).
BOOL WaitMessage(void) {
    Platform::NoteWaitMessage();
    Platform::X11::MessageQueue& queue = Platform::X11::GetThreadQueue();
    Platform::X11::ProcessPendingXEvents();
    if (Platform::X11::QueueHasInput(queue)) {
        return TRUE;
    }
    if (Platform::X11::GetDisplay() == nullptr) {
        return TRUE;
    }
    Platform::X11::WaitForXInput(-1);
    Platform::X11::ProcessPendingXEvents();
    return TRUE;
}
