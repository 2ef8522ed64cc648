#include "UserFixture.h"

#include <X11/extensions/XTest.h>

std::vector<ReceivedMessage> g_received;
bool g_refuseNcCreate = false;
bool g_refuseCreate = false;
LPVOID g_createParameterSeen = nullptr;

namespace {

LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    g_received.push_back({window, message, wParam});
    if (message == WM_NCCREATE) {
        g_createParameterSeen = reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams;
        if (g_refuseNcCreate) {
            return FALSE;
        }
    }
    if (message == WM_CREATE && g_refuseCreate) {
        return -1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void UserServicesTest::SetUp() {
    m_observer = XOpenDisplay(nullptr);
    ASSERT_NE(m_observer, nullptr) << "no X display";
    g_received.clear();
    g_refuseNcCreate = false;
    g_refuseCreate = false;
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = RecordingProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hIcon = LoadIconA(windowClass.hInstance, MAKEINTRESOURCE(107));
    windowClass.hIconSm = LoadIconA(windowClass.hInstance, MAKEINTRESOURCE(108));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    m_atom = RegisterClassExA(&windowClass);
    ASSERT_NE(m_atom, 0);
    TakeMessages();
}

void UserServicesTest::TearDown() {
    for (HWND window : m_windows) {
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
    }
    EXPECT_TRUE(UnregisterClassA(kClassName, GetModuleHandleA(nullptr)));
    TakeMessages();
    if (m_observer != nullptr) {
        XCloseDisplay(m_observer);
    }
}

HWND UserServicesTest::CreateTestWindow(DWORD style) {
    HWND window = CreateWindowExA(WS_EX_OVERLAPPEDWINDOW, kClassName, "Platform test window", style, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window != nullptr) {
        m_windows.push_back(window);
    }
    return window;
}

void UserServicesTest::ShowAndFocus(HWND window) {
    ShowWindow(window, SW_SHOW);
    XSetInputFocus(m_observer, Platform::X11::GetXWindow(window), RevertToPointerRoot, CurrentTime);
    XSync(m_observer, False);
    TakeMessages();
}

std::vector<MSG> UserServicesTest::TakeMessages() {
    Testing::PumpXEvents();
    std::vector<MSG> taken;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        taken.push_back(message);
    }
    return taken;
}

void UserServicesTest::PressKey(KeySym keysym, KeySym heldModifier) {
    KeyCode modifier = heldModifier != NoSymbol ? XKeysymToKeycode(m_observer, heldModifier) : 0;
    KeyCode key = XKeysymToKeycode(m_observer, keysym);
    ASSERT_NE(key, 0);
    if (modifier != 0) {
        XTestFakeKeyEvent(m_observer, modifier, True, CurrentTime);
    }
    XTestFakeKeyEvent(m_observer, key, True, CurrentTime);
    XTestFakeKeyEvent(m_observer, key, False, CurrentTime);
    if (modifier != 0) {
        XTestFakeKeyEvent(m_observer, modifier, False, CurrentTime);
    }
    XSync(m_observer, False);
    Testing::PumpXEvents();
}

void UserServicesTest::SendKeyPressForCase(HWND window, KeySym keysym, unsigned int state) {
    XEvent press = {};
    press.xkey.type = KeyPress;
    press.xkey.display = m_observer;
    press.xkey.window = Platform::X11::GetXWindow(window);
    press.xkey.root = DefaultRootWindow(m_observer);
    press.xkey.time = CurrentTime;
    press.xkey.state = state;
    press.xkey.keycode = XKeysymToKeycode(m_observer, keysym);
    press.xkey.same_screen = True;
    XSendEvent(m_observer, press.xkey.window, False, KeyPressMask, &press);
    XSync(m_observer, False);
    Testing::PumpXEvents();
}
