/*
 * Gives each test a recording window class, a second X connection and a way to empty the message
 * queue. SetUp connects, clears the shared g_received and registers the class whose procedure
 * fills it. CreateTestWindow notes each window it makes in m_windows, and TearDown destroys those
 * before it unregisters the class.
 */
#include "UserFixture.h"

std::vector<ReceivedMessage> g_received;

namespace {

// Records before the default handling runs, so messages that DefWindowProcA sends in turn come
// after the one that caused them.
LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    g_received.push_back({window, message, wParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void UserServicesTest::SetUp() {
    m_observer = XOpenDisplay(nullptr);
    ASSERT_NE(m_observer, nullptr) << "no X display";
    g_received.clear();
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = RecordingProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hIcon = LoadIconA(windowClass.hInstance, MAKEINTRESOURCE(107));
    windowClass.hIconSm = LoadIconA(windowClass.hInstance, MAKEINTRESOURCE(108));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = ClassName;
    m_atom = RegisterClassExA(&windowClass);
    ASSERT_NE(m_atom, 0);
    TakeMessages();
}

void UserServicesTest::TearDown() {
    for (HWND window : m_windows) {
        // A test may have destroyed its window itself; the handle stays in m_windows all the same.
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
    }
    // Fails while a window of the class still exists, hence after the loop.
    EXPECT_TRUE(UnregisterClassA(ClassName, GetModuleHandleA(nullptr)));
    TakeMessages();
    if (m_observer != nullptr) {
        XCloseDisplay(m_observer);
    }
}

HWND UserServicesTest::CreateTestWindow(DWORD style) {
    HWND window = CreateWindowExA(WS_EX_OVERLAPPEDWINDOW, ClassName, "Platform test window", style, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window != nullptr) {
        m_windows.push_back(window);
    }
    return window;
}

std::vector<MSG> UserServicesTest::TakeMessages() {
    // X events first, so that the messages they give rise to are taken in the same call. The loop
    // dispatches nothing.
    Testing::PumpXEvents();
    std::vector<MSG> taken;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        taken.push_back(message);
    }
    return taken;
}
