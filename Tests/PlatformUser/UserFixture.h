// A registered class whose procedure records every message, windows of it that are destroyed
// after each test, and a second X connection that looks at the windows from outside, as the
// window manager and other programs do, and presses keys through the XTest extension.
#pragma once

// GoogleTest comes before Xlib, whose macros (None, Bool, Status) would break it.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

#include "Platform/Testing.h"
#include "Platform/Win32.h"
#include "Platform/X11/X11Internal.h"

constexpr DWORD FixedWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

struct ReceivedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
};

// What the recording procedure got, in order.
extern std::vector<ReceivedMessage> g_received;

class UserServicesTest : public testing::Test {
protected:
    static constexpr const char* ClassName = "Platform User Test Class";

    void SetUp() override;
    void TearDown() override;

    HWND CreateTestWindow(DWORD style = FixedWindowStyle);
    // Every message pending now (X events included), taken off the queue.
    std::vector<MSG> TakeMessages();

    Display* m_observer = nullptr;
    ATOM m_atom = 0;
    std::vector<HWND> m_windows;
};
