// The per-thread message queue, fed by X events, and the message functions over it.
#include "Platform/TestHooks.h"
#include "Platform/Testing.h"
#include "Platform/X11/UserServices.h"

#include <X11/keysym.h>
#include <algorithm>

namespace Platform {
namespace X11 {

namespace {

thread_local MessageQueue t_threadQueue;
// Which keys are down, by X key code, to set the previous-state bit of a key message.
bool g_keyDown[256] = {};

LPARAM KeyMessageLParam(unsigned keycode, bool down, bool wasDown, bool altDown) {
    unsigned scanCode = 0;
    bool extended = false;
    ScanCodeFromKeycode(keycode, &scanCode, &extended);
    unsigned long bits = 1u;  // repeat count
    bits |= (scanCode & 0xFFu) << 16;
    if (extended) {
        bits |= 1ul << 24;
    }
    if (altDown) {
        bits |= 1ul << 29;
    }
    if (wasDown || !down) {
        bits |= 1ul << 30;
    }
    if (!down) {
        bits |= 1ul << 31;
    }
    return static_cast<LPARAM>(bits);
}

void StoreKeyEvent(MessageQueue& queue, WPARAM virtualKey, const XKeyEvent& event) {
    StoredKeyEvent& stored = queue.recentKeys[queue.nextRecentKey];
    stored.time = static_cast<DWORD>(event.time);
    stored.virtualKey = virtualKey;
    stored.event = event;
    queue.nextRecentKey =
        (queue.nextRecentKey + 1) % static_cast<int>(sizeof queue.recentKeys / sizeof queue.recentKeys[0]);
}

bool InFilterRange(UINT message, UINT filterMin, UINT filterMax) {
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

// No window: any message of the thread; -1: only the thread's own messages (no window).
bool MatchesWindowFilter(HWND messageWindow, HWND filter) {
    if (filter == nullptr) {
        return true;
    }
    if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
        return messageWindow == nullptr;
    }
    return messageWindow == filter;
}

// Alt held (without Ctrl, which makes it AltGr on Windows) or F10 makes the system key
// messages, which the default procedure turns into system commands (Alt+F4). The message
// waits with the window the key went to, but PeekMessageA hands it to the window that has
// the focus when it is taken, as Windows does with its keyboard input.
void PostKeyEvent(WindowRecord& record, XKeyEvent& event, bool wasDown) {
    int virtualKey = VirtualKeyFromKeysym(KeysymOfKeyEvent(event));
    if (virtualKey == 0) {
        return;
    }
    bool down = event.type == KeyPress;
    bool altDown = (event.state & Mod1Mask) != 0 || (down && virtualKey == VkMenu);
    bool controlDown = (event.state & ControlMask) != 0;
    bool system = (altDown && !controlDown) || virtualKey == VkF10;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    WPARAM wParam = static_cast<WPARAM>(virtualKey);
    if (down) {
        StoreKeyEvent(*record.queue, wParam, event);
    }
    MSG input = {};
    input.hwnd = record.handle;
    input.message = message;
    input.wParam = wParam;
    input.lParam = KeyMessageLParam(event.keycode, down, wasDown, altDown);
    input.time = static_cast<DWORD>(event.time);
    record.queue->keyInput.push_back(input);
}

void NoteFocusChange(WindowRecord& record, const XFocusChangeEvent& event) {
    // Focus that only follows the pointer, and the window manager's grabs (Alt+Tab), leave
    // the focus where it was.
    if (event.detail == NotifyPointer || event.mode == NotifyGrab || event.mode == NotifyUngrab) {
        return;
    }
    MessageQueue& queue = *record.queue;
    if (event.type == FocusIn) {
        queue.focus = record.handle;
    } else if (queue.focus == record.handle) {
        queue.focus = nullptr;
    }
}

// The window that takes a key message now: the focus, where the layer knows it, else the
// window that the X server gave the key to. Null when that window cannot take input.
HWND KeyInputTarget(const MessageQueue& queue, HWND keyWindow) {
    WindowRecord* target = FindWindowRecord(queue.focus != nullptr ? queue.focus : keyWindow);
    return target != nullptr && target->disableCount == 0 ? target->handle : nullptr;
}

// Takes (or, without remove, looks at) the first key message that a window can take now;
// messages that no window can take are dropped, as Windows drops input to a disabled window.
bool TakeKeyInput(MessageQueue& queue, HWND windowFilter, UINT filterMin, UINT filterMax, bool remove,
                  MSG* message) {
    for (auto it = queue.keyInput.begin(); it != queue.keyInput.end();) {
        HWND target = KeyInputTarget(queue, it->hwnd);
        if (target == nullptr) {
            it = queue.keyInput.erase(it);
            continue;
        }
        if (MatchesWindowFilter(target, windowFilter) && InFilterRange(it->message, filterMin, filterMax)) {
            *message = *it;
            message->hwnd = target;
            if (remove) {
                queue.keyInput.erase(it);
            }
            return true;
        }
        ++it;
    }
    return false;
}

LPARAM PointLParam(int x, int y) {
    return static_cast<LPARAM>((static_cast<unsigned long>(y & 0xFFFF) << 16) | static_cast<unsigned long>(x & 0xFFFF));
}

bool HasPendingPaint(const MessageQueue& queue, HWND window) {
    return std::any_of(queue.messages.begin(), queue.messages.end(),
                       [window](const MSG& m) { return m.hwnd == window && m.message == WmPaint; });
}

void ProcessWindowEvent(WindowRecord& record, XEvent& event) {
    bool enabled = record.disableCount == 0;
    MessageQueue& queue = *record.queue;
    switch (event.type) {
    case KeyPress:
    case KeyRelease: {
        unsigned keycode = event.xkey.keycode & 0xFFu;
        bool wasDown = g_keyDown[keycode];
        g_keyDown[keycode] = event.type == KeyPress;
        PostKeyEvent(record, event.xkey, wasDown);
        break;
    }
    case FocusIn:
    case FocusOut:
        NoteFocusChange(record, event.xfocus);
        break;
    case ButtonPress:
    case ButtonRelease:
        if (enabled && event.xbutton.button == Button1) {
            PostToQueue(queue, record.handle, event.type == ButtonPress ? WmLButtonDown : WmLButtonUp, 0,
                        PointLParam(event.xbutton.x, event.xbutton.y), static_cast<DWORD>(event.xbutton.time));
        }
        break;
    case ClientMessage:
        if (enabled && event.xclient.message_type == GetAtoms().wmProtocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == GetAtoms().wmDeleteWindow) {
            // The close button's system command, as on Windows; the default procedure makes
            // WM_CLOSE of it.
            PostToQueue(queue, record.handle, WM_SYSCOMMAND, SC_CLOSE, 0, CurrentMessageTime());
        }
        break;
    case Expose:
        if (event.xexpose.count == 0 && !HasPendingPaint(queue, record.handle)) {
            PostToQueue(queue, record.handle, WmPaint, 0, 0, CurrentMessageTime());
        }
        break;
    case ConfigureNotify:
        record.serverWidth = event.xconfigure.width;
        record.serverHeight = event.xconfigure.height;
        record.clientWidth = event.xconfigure.width;
        record.clientHeight = event.xconfigure.height;
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == record.xWindow) {
            record.goneFromServer = true;
        }
        break;
    case MapNotify:
        record.mapped = true;
        break;
    case UnmapNotify:
        record.mapped = false;
        break;
    case PropertyNotify:
        if (event.xproperty.atom == GetAtoms().netFrameExtents) {
            ReadFrameExtents(record);
        }
        break;
    default:
        break;
    }
}

const StoredKeyEvent* FindStoredKeyEvent(const MessageQueue& queue, const MSG& message) {
    const int count = static_cast<int>(sizeof queue.recentKeys / sizeof queue.recentKeys[0]);
    for (int i = 1; i <= count; ++i) {
        const StoredKeyEvent& stored = queue.recentKeys[(queue.nextRecentKey - i + count) % count];
        if (stored.time == message.time && stored.virtualKey == message.wParam) {
            return &stored;
        }
    }
    return nullptr;
}

// A key-down that came from PostMessageA has no X event behind it: rebuild one from the
// virtual key, with the modifiers that the message itself implies.
bool SynthesiseKeyEvent(const MSG& message, XKeyEvent* event) {
    Display* display = GetDisplay();
    KeySym keysyms[2] = {NoSymbol, NoSymbol};
    if (display == nullptr || KeysymsFromVirtualKey(static_cast<int>(message.wParam), keysyms) == 0) {
        return false;
    }
    *event = XKeyEvent();
    event->type = KeyPress;
    event->display = display;
    event->window = GetXWindow(message.hwnd);
    event->keycode = XKeysymToKeycode(display, keysyms[0]);
    event->state = message.message == WM_SYSKEYDOWN ? Mod1Mask : 0;
    return event->keycode != 0;
}

}  // namespace

MessageQueue& GetThreadQueue() {
    return t_threadQueue;
}

void PostToQueue(MessageQueue& queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time) {
    MSG posted = {};
    posted.hwnd = window;
    posted.message = message;
    posted.wParam = wParam;
    posted.lParam = lParam;
    posted.time = time;
    queue.messages.push_back(posted);
}

void DiscardWindowMessages(MessageQueue& queue, HWND window) {
    queue.messages.erase(std::remove_if(queue.messages.begin(), queue.messages.end(),
                                        [window](const MSG& m) { return m.hwnd == window; }),
                         queue.messages.end());
    if (queue.focus == window) {
        queue.focus = nullptr;
    }
}

void SetQueueFocus(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    if (record != nullptr) {
        record->queue->focus = window;
    }
}

void ProcessXEvent(XEvent& event) {
    TrackKeymap(event);
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        Platform::X11::OnKeyboardMappingChanged();
        return;
    }
    WindowRecord* record = FindWindowRecordByXWindow(event.xany.window);
    if (record != nullptr) {
        ProcessWindowEvent(*record, event);
    }
}

void ProcessPendingXEvents() {
    Display* display = GetDisplay();
    if (display == nullptr) {
        return;
    }
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        ProcessXEvent(event);
    }
}

}  // namespace X11
}  // namespace Platform

using Platform::X11::FindWindowRecord;
using Platform::X11::GetThreadQueue;
using Platform::X11::MessageQueue;
using Platform::X11::WindowRecord;

BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    Platform::NoteLastErrorChangingCall("PeekMessageA");
    Platform::X11::OnMessageQueuePolled();
    Platform::X11::ProcessPendingXEvents();
    Platform::X11::DestroyWindowsGoneFromServer();
    MessageQueue& queue = GetThreadQueue();
    bool remove = (removeFlags & PM_REMOVE) != 0;
    for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it) {
        if (Platform::X11::MatchesWindowFilter(it->hwnd, window) &&
            Platform::X11::InFilterRange(it->message, filterMin, filterMax)) {
            *message = *it;
            if (remove) {
                queue.messages.erase(it);
            }
            return TRUE;
        }
    }
    // Keyboard input comes after the posted messages, as on Windows.
    if (Platform::X11::TakeKeyInput(queue, window, filterMin, filterMax, remove, message)) {
        return TRUE;
    }
    // The quit request waits until nothing else is pending, whatever window is asked for.
    if (queue.quitPosted && Platform::X11::InFilterRange(WM_QUIT, filterMin, filterMax)) {
        *message = MSG();
        message->message = WM_QUIT;
        message->wParam = static_cast<WPARAM>(queue.quitCode);
        message->time = Platform::X11::CurrentMessageTime();
        if (remove) {
            queue.quitPosted = false;
        }
        return TRUE;
    }
    return FALSE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageQueue* queue = &GetThreadQueue();
    if (window != nullptr) {
        WindowRecord* record = FindWindowRecord(window);
        if (record == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        queue = record->queue;
    }
    Platform::X11::PostToQueue(*queue, window, message, wParam, lParam, Platform::X11::CurrentMessageTime());
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return record->procedure(window, message, wParam, lParam);
}

namespace Platform {

bool QuitMessagePending() {
    return X11::GetThreadQueue().quitPosted;
}

}  // namespace Platform

void PostQuitMessage(int exitCode) {
    MessageQueue& queue = GetThreadQueue();
    queue.quitPosted = true;
    queue.quitCode = exitCode;
}

LRESULT DispatchMessageA(const MSG* message) {
    if (message == nullptr || message->hwnd == nullptr) {
        return 0;
    }
    WindowRecord* record = FindWindowRecord(message->hwnd);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return record->procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

// Key-downs become character messages through the keyboard mapping of the X server, with the
// modifiers of the original key event (Esc and Ctrl+[ both give 27). The characters go to the
// front of the queue, so that they are the next messages taken, as on Windows.
BOOL TranslateMessage(const MSG* message) {
    if (message == nullptr) {
        return FALSE;
    }
    UINT kind = message->message;
    if (kind == WM_KEYUP || kind == WM_SYSKEYUP) {
        return TRUE;
    }
    if (kind != WM_KEYDOWN && kind != WM_SYSKEYDOWN) {
        return FALSE;
    }
    MessageQueue& queue = GetThreadQueue();
    XKeyEvent event;
    const Platform::X11::StoredKeyEvent* stored = Platform::X11::FindStoredKeyEvent(queue, *message);
    if (stored != nullptr) {
        event = stored->event;
    } else if (!Platform::X11::SynthesiseKeyEvent(*message, &event)) {
        return TRUE;
    }
    char characters[8] = {};
    KeySym keysym = NoSymbol;
    int count = XLookupString(&event, characters, static_cast<int>(sizeof characters), &keysym, nullptr);
    UINT characterMessage = kind == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    for (int i = 0; i < count; ++i) {
        MSG character = *message;
        character.message = characterMessage;
        character.wParam = static_cast<WPARAM>(static_cast<unsigned char>(characters[i]));
        queue.messages.insert(queue.messages.begin() + i, character);
    }
    return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_NCCREATE:
        // Windows' default lets the creation go on; 0 would refuse the window.
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4) {
            SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0u) == SC_CLOSE) {
            SendMessageA(window, WM_CLOSE, 0, 0);
        }
        return 0;
    default:
        return 0;
    }
}

namespace Testing {

void PumpXEvents() {
    Display* display = Platform::X11::GetDisplay();
    if (display == nullptr) {
        return;
    }
    // The round trip brings in every event that the server generated before it.
    XSync(display, False);
    Platform::X11::ProcessPendingXEvents();
}

void RequestCloseFromWindowManager(HWND window) {
    Display* display = Platform::X11::GetDisplay();
    Window xWindow = Platform::X11::GetXWindow(window);
    if (display == nullptr || xWindow == 0) {
        return;
    }
    const Platform::X11::Atoms& atoms = Platform::X11::GetAtoms();
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = xWindow;
    request.xclient.message_type = atoms.wmProtocols;
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(atoms.wmDeleteWindow);
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, xWindow, False, NoEventMask, &request);
    XFlush(display);
}

}  // namespace Testing
