// Shared by the files of the X11 user services (display, windows, messages, message boxes,
// keyboard, icons); the GLX half sees only X11Internal.h.
#pragma once

#include "Platform/X11/X11Internal.h"

#include <deque>
#include <string>
#include <vector>

namespace Platform {
namespace X11 {

// Messages the layer generates that the game never names; their Windows values, so that a
// window procedure that passes them on sees what it would see on Windows.
constexpr UINT WmPaint = 0x000F;
constexpr UINT WmLButtonDown = 0x0201;
constexpr UINT WmLButtonUp = 0x0202;

// --- Display.cpp -------------------------------------------------------------------------

struct Atoms {
    Atom wmProtocols;
    Atom wmDeleteWindow;
    Atom utf8String;
    Atom netWmName;
    Atom netWmIcon;
    Atom netWmPid;
    Atom netWmWindowType;
    Atom netWmWindowTypeNormal;
    Atom netWmWindowTypeDialog;
    Atom netWmState;
    Atom netWmStateModal;
    Atom netFrameExtents;
    Atom netRequestFrameExtents;
    Atom netSupported;
    Atom netWorkarea;
    Atom netSupportingWmCheck;
    Atom motifWmHints;
};
// Interned once, on the first call after the display opened.
const Atoms& GetAtoms();

// True when a window manager that follows the EWMH runs on the screen; it is asked at every
// call, since one may start or stop while the program runs.
bool HasWindowManager();
bool WindowManagerSupports(Atom hint);

// Reads a window's property of 32-bit items (which Xlib hands over as longs) of the given
// type: at most `capacity` of them into `items`. Returns how many it read; 0 when the window
// has no such property, or one of another type or format.
unsigned long ReadWindowProperty32(Display* display, Window window, Atom property, Atom type, unsigned long* items,
                                   unsigned long capacity);

// Milliseconds of a monotonic clock, the time stamp of posted messages.
DWORD CurrentMessageTime();

// Blocks until the X connection has input or timeoutMs has passed. True when input came.
bool WaitForXInput(int timeoutMs);

// Turns X events into messages until condition(context) holds or timeoutMs has passed; the
// events keep going to their windows' queues meanwhile. Returns the condition's last value.
bool ProcessXEventsUntil(bool (*condition)(void* context), void* context, int timeoutMs);

// --- Messages.cpp ------------------------------------------------------------------------

// A key event kept until TranslateMessage may need it: MSG carries no modifier state.
struct StoredKeyEvent {
    DWORD time;
    WPARAM virtualKey;
    XKeyEvent event;
};

struct MessageQueue {
    std::deque<MSG> messages;  // posted messages, and what the X server's events become
    std::deque<MSG> keyInput;  // key messages, with the window the X server gave them to
    HWND focus = nullptr;      // the thread's focus window, as the FocusIn events tell
    bool quitPosted = false;
    int quitCode = 0;
    StoredKeyEvent recentKeys[32] = {};
    int nextRecentKey = 0;
};
MessageQueue& GetThreadQueue();
void PostToQueue(MessageQueue& queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time);
// Drops every posted message of a window that is being destroyed, as Windows does, and
// takes the focus from it.
void DiscardWindowMessages(MessageQueue& queue, HWND window);
// The layer's own SetFocus: key input goes to the window from now on.
void SetQueueFocus(HWND window);

// Every X event that has arrived becomes a message in its window's queue.
void ProcessPendingXEvents();
void ProcessXEvent(XEvent& event);

// --- WindowClasses.cpp -------------------------------------------------------------------

struct WindowClass {
    std::string name;
    HINSTANCE instance = nullptr;
    ATOM atom = 0;
    WNDPROC procedure = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    int windowCount = 0;
};

// The instance a class is kept under: the given one, or the executable's for none.
HINSTANCE InstanceOrModule(HINSTANCE instance);
// The class CreateWindowExA makes a window of; null when there is none of that name.
WindowClass* FindClassForCreation(LPCSTR className, HINSTANCE instance);
// Registers a class that belongs to the layer (the message box's), once.
bool RegisterLayerClass(LPCSTR className, WNDPROC procedure);

// --- Window.cpp --------------------------------------------------------------------------

struct FrameExtents {
    int left;
    int right;
    int top;
    int bottom;
};

struct WindowRecord {
    HWND handle = nullptr;
    Window xWindow = 0;
    Colormap colormap = 0;
    WindowClass* windowClass = nullptr;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    int clientWidth = 0;  // the size the layer gave the client area
    int clientHeight = 0;
    int serverWidth = 0;  // the size the server last confirmed
    int serverHeight = 0;
    FrameExtents frame = {0, 0, 0, 0};
    bool frameKnown = false;
    bool mapped = false;
    bool destroying = false;
    bool goneFromServer = false;  // another program destroyed the X window
    int disableCount = 0;         // input is dropped while nonzero (an owned message box is open)
    MessageQueue* queue = nullptr;
    void* layerData = nullptr;  // the message box's state, for its procedure
};

WindowRecord* FindWindowRecord(HWND window);
WindowRecord* FindWindowRecordByXWindow(Window xWindow);
void ReadFrameExtents(WindowRecord& record);
bool IsFixedSize(DWORD style);

// The calls without their test hooks, for the layer's own use (message boxes), so that a
// test's injected failure hits only the game's own call.
HWND CreateWindowWithoutHooks(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                              int y, int width, int height, HWND parent, HINSTANCE instance,
                              LPVOID param);
BOOL DestroyWindowWithoutHooks(HWND window);
// Windows whose X window another program destroyed (xdotool windowclose, say) are destroyed
// as DestroyWindow does, so that their procedures see WM_DESTROY and WM_NCDESTROY.
void DestroyWindowsGoneFromServer();
BOOL GetWindowRectWithoutHooks(HWND window, RECT* rect);
BOOL MoveWindowWithoutHooks(HWND window, int x, int y, int width, int height);

// ShowWindow's SW_MINIMIZE and SW_RESTORE (Activation.cpp): they wait, a bounded time, until
// the window manager has carried them out. The other commands that show a window activate
// it, as on Windows: it takes the keyboard focus and so becomes the foreground window.
void ActivateWindow(WindowRecord& record);
void MinimizeWindow(WindowRecord& record);
void RestoreWindow(WindowRecord& record);

void SetWindowInputEnabled(HWND window, bool enabled);

// --- WindowManagerHints.cpp --------------------------------------------------------------

// Everything the window manager reads of a new window, its title and owner included.
void SetWindowManagerHints(Display* display, const WindowRecord& record, LPCSTR title, const WindowRecord* owner);
// The client area's size and placement; a fixed-size window's hints pin the size.
void SetSizeHints(Display* display, const WindowRecord& record);

// --- Keyboard.cpp ------------------------------------------------------------------------

constexpr int VkBack = 0x08;
constexpr int VkReturn = 0x0D;
constexpr int VkShift = 0x10;
constexpr int VkControl = 0x11;
constexpr int VkMenu = 0x12;
constexpr int VkF10 = 0x79;

// 0 for a keysym that has no virtual-key code.
int VirtualKeyFromKeysym(KeySym keysym);
// The keysym that Windows would name the key by: the keypad's digits while NumLock is on
// (VK_NUMPAD8), its arrows and other navigation keys while it is off (VK_UP).
KeySym KeysymOfKeyEvent(XKeyEvent& event);
// The modifier bit that NumLock sets while it is on.
unsigned NumLockMask(Display* display);
// Every keysym that a virtual-key code stands for (Shift: both Shift keys); count returned.
int KeysymsFromVirtualKey(int virtualKey, KeySym keysyms[2]);
// The scan code of a PC keyboard for an X key code, and whether it is an extended key.
void ScanCodeFromKeycode(unsigned keycode, unsigned* scanCode, bool* extended);

// --- Icons.cpp ---------------------------------------------------------------------------

// Appends the icon's images in the layout of _NET_WM_ICON (width, height, ARGB pixels).
void AppendNetWmIcon(HICON icon, std::vector<unsigned long>* data);
Cursor GetXCursor(HCURSOR cursor);

}  // namespace X11
}  // namespace Platform
