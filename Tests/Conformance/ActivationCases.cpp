// The foreground window, a minimised window and waiting for a message, on a window with the
// main window's styles: what the scene asks before it reads the keys, and the loop before it
// draws. They need the window manager of the test display, and the focus, so they run alone.
#include "Platform/Win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

constexpr char ClassName[] = "Activation case";

// Handles what is pending, then asks again until `condition` holds or two seconds pass: the
// window manager carries out focus and state changes in its own time.
template <typename Condition>
bool BecomesTrue(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class Activation : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = ClassName;
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
        m_window = CreateWindowExA(WS_EX_OVERLAPPEDWINDOW, ClassName, "Activation case",
                                   WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT, CW_USEDEFAULT, 300, 200,
                                   nullptr, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(m_window, nullptr);
        ShowWindow(m_window, SW_SHOW);
    }
    void TearDown() override {
        if (m_window != nullptr && IsWindow(m_window)) {
            DestroyWindow(m_window);
        }
        UnregisterClassA(ClassName, GetModuleHandleA(nullptr));
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    HWND m_window = nullptr;
};

TEST_F(Activation, AShownWindowIsTheForegroundWindowUntilItIsDestroyed) {
    EXPECT_TRUE(BecomesTrue([this] { return GetForegroundWindow() == m_window; }));
    ASSERT_TRUE(DestroyWindow(m_window));
    const HWND destroyed = m_window;
    m_window = nullptr;
    EXPECT_TRUE(BecomesTrue([destroyed] { return GetForegroundWindow() != destroyed; }));
}

TEST_F(Activation, AMinimisedWindowIsIconicUntilRestored) {
    EXPECT_FALSE(IsIconic(m_window));
    ShowWindow(m_window, SW_MINIMIZE);
    EXPECT_TRUE(BecomesTrue([this] { return IsIconic(m_window) != FALSE; }));
    ShowWindow(m_window, SW_RESTORE);
    EXPECT_TRUE(BecomesTrue([this] { return IsIconic(m_window) == FALSE; }));
}

TEST_F(Activation, NoWindowIsIconic) {
    const HWND destroyed = m_window;
    ASSERT_TRUE(DestroyWindow(m_window));
    m_window = nullptr;
    EXPECT_FALSE(IsIconic(destroyed));
    EXPECT_FALSE(IsIconic(nullptr));
}

// WaitMessage returns once a message has come that was not there when the queue was last
// looked at; the message is then in the queue.
TEST_F(Activation, WaitMessageReturnsForAPostedMessage) {
    BecomesTrue([] { return true; });
    ASSERT_TRUE(PostMessageA(m_window, WM_USER, 1, 2));
    EXPECT_TRUE(WaitMessage());
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, m_window, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_EQ(message.lParam, 2);
}

}  // namespace
