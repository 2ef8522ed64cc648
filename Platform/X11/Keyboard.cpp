// Virtual-key codes over X keysyms, PC scan codes over X key codes, and GetAsyncKeyState from
// the server's global key map (so that it answers whatever window has the focus, as on Windows).
// While one of the program's windows holds the focus that map is known from the key events
// themselves, without a round trip to the server.
#include "Platform/TestHooks.h"
#include "Platform/X11/UserServices.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <cstring>

namespace Platform {
namespace X11 {

namespace {

struct VirtualKeyKeysyms {
    int virtualKey;
    KeySym first;
    KeySym second;  // NoSymbol when the code names one key
};

// Letters and digits are mapped by range below. The generic Shift, Ctrl and Alt codes come
// before the sided ones, so that a key event reports the generic code, as Windows does. The
// keypad's keys name their NumLock-off keysyms (XK_KP_Up, ...) beside the navigation keys and
// their NumLock-on keysyms (XK_KP_8, ...) as the VK_NUMPAD codes: KeysymOfKeyEvent and
// GetAsyncKeyState pick the one that the NumLock state gives.
const VirtualKeyKeysyms g_virtualKeys[] = {
    {VkBack, XK_BackSpace, NoSymbol},
    {0x09, XK_Tab, XK_ISO_Left_Tab},
    {0x0C, XK_Clear, XK_KP_Begin},  // VK_CLEAR: keypad 5 without NumLock
    {VkReturn, XK_Return, XK_KP_Enter},
    {VkShift, XK_Shift_L, XK_Shift_R},
    {VkControl, XK_Control_L, XK_Control_R},
    {VkMenu, XK_Alt_L, XK_Alt_R},
    {0x13, XK_Pause, NoSymbol},
    {0x14, XK_Caps_Lock, NoSymbol},
    {VK_ESCAPE, XK_Escape, NoSymbol},
    {0x20, XK_space, NoSymbol},
    {0x21, XK_Prior, XK_KP_Prior},
    {0x22, XK_Next, XK_KP_Next},
    {0x23, XK_End, XK_KP_End},
    {0x24, XK_Home, XK_KP_Home},
    {VK_LEFT, XK_Left, XK_KP_Left},
    {VK_UP, XK_Up, XK_KP_Up},
    {VK_RIGHT, XK_Right, XK_KP_Right},
    {VK_DOWN, XK_Down, XK_KP_Down},
    {0x2D, XK_Insert, XK_KP_Insert},
    {0x2E, XK_Delete, XK_KP_Delete},
    {0x60, XK_KP_0, NoSymbol},
    {0x61, XK_KP_1, NoSymbol},
    {0x62, XK_KP_2, NoSymbol},
    {0x63, XK_KP_3, NoSymbol},
    {0x64, XK_KP_4, NoSymbol},
    {0x65, XK_KP_5, NoSymbol},
    {0x66, XK_KP_6, NoSymbol},
    {0x67, XK_KP_7, NoSymbol},
    {0x68, XK_KP_8, NoSymbol},
    {0x69, XK_KP_9, NoSymbol},
    {0x6A, XK_KP_Multiply, NoSymbol},
    {0x6B, XK_KP_Add, NoSymbol},
    {0x6D, XK_KP_Subtract, NoSymbol},
    {0x6E, XK_KP_Decimal, NoSymbol},
    {0x6F, XK_KP_Divide, NoSymbol},
    {0x70, XK_F1, NoSymbol},
    {0x71, XK_F2, NoSymbol},
    {0x72, XK_F3, NoSymbol},
    {VK_F4, XK_F4, NoSymbol},
    {0x74, XK_F5, NoSymbol},
    {0x75, XK_F6, NoSymbol},
    {0x76, XK_F7, NoSymbol},
    {0x77, XK_F8, NoSymbol},
    {0x78, XK_F9, NoSymbol},
    {VkF10, XK_F10, NoSymbol},
    {0x7A, XK_F11, NoSymbol},
    {0x7B, XK_F12, NoSymbol},
    {0xA0, XK_Shift_L, NoSymbol},
    {0xA1, XK_Shift_R, NoSymbol},
    {0xA2, XK_Control_L, NoSymbol},
    {0xA3, XK_Control_R, NoSymbol},
    {0xA4, XK_Alt_L, NoSymbol},
    {0xA5, XK_Alt_R, NoSymbol},
    {0xBA, XK_semicolon, NoSymbol},
    {0xBB, XK_equal, NoSymbol},
    {0xBC, XK_comma, NoSymbol},
    {0xBD, XK_minus, NoSymbol},
    {0xBE, XK_period, NoSymbol},
    {0xBF, XK_slash, NoSymbol},
    {0xC0, XK_grave, NoSymbol},
    {0xDB, XK_bracketleft, NoSymbol},
    {0xDC, XK_backslash, NoSymbol},
    {0xDD, XK_bracketright, NoSymbol},
    {0xDE, XK_apostrophe, NoSymbol},
};

// X key codes are the Linux input codes plus 8; below 0x59 these are the PC keyboard's scan
// codes themselves. The keys that a PC keyboard sends with an E0 prefix are listed here.
struct ExtendedKey {
    unsigned linuxCode;
    unsigned scanCode;
};
const ExtendedKey g_extendedKeys[] = {
    {96, 0x1C},   // keypad Enter
    {97, 0x1D},   // right Ctrl
    {98, 0x35},   // keypad /
    {100, 0x38},  // right Alt
    {102, 0x47},  // Home
    {103, 0x48},  // Up
    {104, 0x49},  // Page Up
    {105, 0x4B},  // Left
    {106, 0x4D},  // Right
    {107, 0x4F},  // End
    {108, 0x50},  // Down
    {109, 0x51},  // Page Down
    {110, 0x52},  // Insert
    {111, 0x53},  // Delete
};

bool KeycodeIsDown(const char keymap[32], KeyCode keycode) {
    return keycode != 0 && (static_cast<unsigned char>(keymap[keycode / 8]) & (1u << (keycode % 8))) != 0;
}

// What the keypad's keys give with NumLock on (the digits and the decimal point), and what
// the same keys give with it off (the navigation keysyms XK_KP_Up, ...).
bool IsNumLockKeysym(KeySym keysym) {
    return (keysym >= XK_KP_0 && keysym <= XK_KP_9) || keysym == XK_KP_Decimal;
}
bool IsKeypadNavigationKeysym(KeySym keysym) {
    return keysym >= XK_KP_Home && keysym <= XK_KP_Delete;
}

}  // namespace

unsigned NumLockMask(Display* display) {
    return XkbKeysymToModifiers(display, XK_Num_Lock);
}

KeySym KeysymOfKeyEvent(XKeyEvent& event) {
    KeySym unlocked = XLookupKeysym(&event, 0);
    if ((event.state & NumLockMask(event.display)) != 0) {
        KeySym locked = XLookupKeysym(&event, 1);
        if (IsNumLockKeysym(locked)) {
            return locked;
        }
    }
    return unlocked;
}

int VirtualKeyFromKeysym(KeySym keysym) {
    if (keysym >= XK_a && keysym <= XK_z) {
        return static_cast<int>('A' + (keysym - XK_a));
    }
    if (keysym >= XK_A && keysym <= XK_Z) {
        return static_cast<int>('A' + (keysym - XK_A));
    }
    if (keysym >= XK_0 && keysym <= XK_9) {
        return static_cast<int>('0' + (keysym - XK_0));
    }
    for (const VirtualKeyKeysyms& entry : g_virtualKeys) {
        if (entry.first == keysym || entry.second == keysym) {
            return entry.virtualKey;
        }
    }
    return 0;
}

int KeysymsFromVirtualKey(int virtualKey, KeySym keysyms[2]) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        keysyms[0] = XK_a + static_cast<KeySym>(virtualKey - 'A');
        return 1;
    }
    if (virtualKey >= '0' && virtualKey <= '9') {
        keysyms[0] = XK_0 + static_cast<KeySym>(virtualKey - '0');
        return 1;
    }
    for (const VirtualKeyKeysyms& entry : g_virtualKeys) {
        if (entry.virtualKey == virtualKey) {
            keysyms[0] = entry.first;
            keysyms[1] = entry.second;
            return entry.second == NoSymbol ? 1 : 2;
        }
    }
    return 0;
}

void ScanCodeFromKeycode(unsigned keycode, unsigned* scanCode, bool* extended) {
    unsigned linuxCode = keycode >= 8 ? keycode - 8 : 0;
    for (const ExtendedKey& key : g_extendedKeys) {
        if (key.linuxCode == linuxCode) {
            *scanCode = key.scanCode;
            *extended = true;
            return;
        }
    }
    *scanCode = linuxCode < 0x59 ? linuxCode : 0;
    *extended = false;
}

}  // namespace X11
}  // namespace Platform

namespace {

// Asking the server for its key map is a round trip; a frame reads ten keys.
bool g_presentingFrames = false;
bool g_keymapCurrent = false;
char g_keymap[32] = {};
// The NumLock state that goes with the key map, asked for only when a keypad key is held.
enum class NumLock { Unknown, On, Off };
NumLock g_numLock = NumLock::Unknown;

// The key codes of each virtual key: XKeysymToKeycode searches the whole keyboard mapping,
// and a frame reads ten keys. Forgotten when the server announces a new mapping.
struct VirtualKeyCodes {
    bool known = false;
    int count = 0;
    KeySym keysyms[2] = {NoSymbol, NoSymbol};
    KeyCode codes[2] = {};
};
VirtualKeyCodes g_virtualKeyCodes[256];

const VirtualKeyCodes* KeycodesOfVirtualKey(Display* display, int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) {
        return nullptr;
    }
    VirtualKeyCodes& entry = g_virtualKeyCodes[virtualKey];
    if (!entry.known) {
        entry.count = Platform::X11::KeysymsFromVirtualKey(virtualKey, entry.keysyms);
        for (int i = 0; i < entry.count; ++i) {
            entry.codes[i] = XKeysymToKeycode(display, entry.keysyms[i]);
        }
        entry.known = true;
    }
    return &entry;
}

// The server sends the window with the keyboard focus every press and release of a key,
// and right after the focus comes, a KeymapNotify with the whole key map: from then until
// the focus goes, the map follows from the events. Key events that a program sent
// (XSendEvent) are not the keyboard's and count for nothing, as for the server's map.
class KeymapFromEvents {
public:
    bool Known() const { return m_known; }
    const char* Keys() const { return m_keys; }

    void Apply(const XEvent& event) {
        switch (event.type) {
        case FocusIn:
            if (HoldsFocus(event.xfocus) && Platform::X11::FindWindowRecordByXWindow(event.xfocus.window) != nullptr) {
                m_focus = event.xfocus.window;
                m_known = false;  // until the KeymapNotify that follows
            }
            break;
        case FocusOut:
            Forget(event.xfocus.window);
            break;
        case UnmapNotify:
            Forget(event.xunmap.window);
            break;
        case DestroyNotify:
            Forget(event.xdestroywindow.window);
            break;
        case KeymapNotify:
            if (m_focus != 0) {
                std::memcpy(m_keys, event.xkeymap.key_vector, sizeof m_keys);
                m_keys[0] = 0;  // key codes 0 to 7 do not exist; the event leaves that byte out
                m_known = true;
            }
            break;
        case KeyPress:
        case KeyRelease:
            if (m_known && !event.xkey.send_event) {
                SetKey(event.xkey.keycode & 0xFFu, event.type == KeyPress);
            }
            break;
        default:
            break;
        }
    }

private:
    // The focus is on the window itself, and no other client has the keyboard grabbed.
    static bool HoldsFocus(const XFocusChangeEvent& event) {
        const bool onTheWindow =
            event.detail == NotifyAncestor || event.detail == NotifyInferior || event.detail == NotifyNonlinear;
        return onTheWindow && (event.mode == NotifyNormal || event.mode == NotifyUngrab);
    }

    void Forget(Window window) {
        if (window == m_focus) {
            m_focus = 0;
            m_known = false;
        }
    }

    void SetKey(unsigned keycode, bool down) {
        const unsigned char bit = static_cast<unsigned char>(1u << (keycode % 8));
        unsigned char& byte = reinterpret_cast<unsigned char&>(m_keys[keycode / 8]);
        byte = down ? static_cast<unsigned char>(byte | bit) : static_cast<unsigned char>(byte & ~bit);
    }

    Window m_focus = 0;
    bool m_known = false;
    char m_keys[32] = {};
};

KeymapFromEvents g_keymapFromEvents;

// Looks at an event that has arrived but is not yet taken, leaving it in the queue.
Bool ApplyWithoutTaking(Display*, XEvent* event, XPointer keymap) {
    reinterpret_cast<KeymapFromEvents*>(keymap)->Apply(*event);
    return False;
}

// The key map as the events that have arrived so far tell it, taken or not; false when they
// do not tell it (no window of the program holds the focus).
bool ReadKeymapFromEvents(Display* display, char keys[32]) {
    if (!g_keymapFromEvents.Known()) {
        return false;
    }
    KeymapFromEvents now = g_keymapFromEvents;
    if (XEventsQueued(display, QueuedAfterReading) > 0) {
        XEvent unused;
        XCheckIfEvent(display, &unused, ApplyWithoutTaking, reinterpret_cast<XPointer>(&now));
    }
    if (!now.Known()) {
        return false;
    }
    std::memcpy(keys, now.Keys(), 32);
    return true;
}

const char* CurrentKeymap(Display* display) {
    if (!g_keymapCurrent) {
        if (!ReadKeymapFromEvents(display, g_keymap)) {
            XQueryKeymap(display, g_keymap);
        }
        g_numLock = NumLock::Unknown;
        g_keymapCurrent = g_presentingFrames;
    }
    return g_keymap;
}

bool NumLockIsOn(Display* display) {
    if (g_numLock == NumLock::Unknown) {
        XkbStateRec state = {};
        XkbGetState(display, XkbUseCoreKbd, &state);
        g_numLock = (state.locked_mods & Platform::X11::NumLockMask(display)) != 0 ? NumLock::On : NumLock::Off;
    }
    return g_numLock == NumLock::On;
}

// A keypad key counts for the code of the keysym that the NumLock state gives it.
bool KeysymCountsNow(Display* display, KeySym keysym) {
    if (Platform::X11::IsNumLockKeysym(keysym)) {
        return NumLockIsOn(display);
    }
    if (Platform::X11::IsKeypadNavigationKeysym(keysym)) {
        return !NumLockIsOn(display);
    }
    return true;
}

}  // namespace

namespace Platform {
namespace X11 {

void OnFramePresented() {
    g_presentingFrames = true;
    g_keymapCurrent = false;
}

void OnMessageQueuePolled() { g_keymapCurrent = false; }

void TrackKeymap(const XEvent& event) { g_keymapFromEvents.Apply(event); }

void OnKeyboardMappingChanged() {
    for (VirtualKeyCodes& entry : g_virtualKeyCodes) {
        entry.known = false;
    }
}

void ForgetFramesPresented() {
    g_presentingFrames = false;
    g_keymapCurrent = false;
}

}  // namespace X11
}  // namespace Platform

// Bit 15 while the key is held. The low bit ("pressed since the last call") is not kept: the
// server's key map tells only what is held now.
SHORT GetAsyncKeyState(int virtualKey) {
    SHORT overridden = 0;
    if (Platform::KeyStateOverride(virtualKey, &overridden)) {
        return overridden;
    }
    Display* display = Platform::X11::GetDisplay();
    const VirtualKeyCodes* keycodes = display != nullptr ? KeycodesOfVirtualKey(display, virtualKey) : nullptr;
    if (keycodes == nullptr || keycodes->count == 0) {
        return 0;
    }
    const char* keymap = CurrentKeymap(display);
    for (int i = 0; i < keycodes->count; ++i) {
        if (Platform::X11::KeycodeIsDown(keymap, keycodes->codes[i]) &&
            KeysymCountsNow(display, keycodes->keysyms[i])) {
            return static_cast<SHORT>(0x8000);
        }
    }
    return 0;
}
