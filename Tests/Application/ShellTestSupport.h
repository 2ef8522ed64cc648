// Helpers shared by the tests of the application shell, the main loop and the graphics device.
#pragma once

#include "Application/MainWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Names each case of a table after its row's `name`.
struct NamedAfterRow {
    template <typename Row>
    std::string operator()(const testing::TestParamInfo<Row>& testCase) const {
        return testCase.param.name;
    }
};

inline HINSTANCE TestInstance() {
    return GetModuleHandleA(nullptr);
}

// Takes everything out of the thread's queue without dispatching it, quit messages
// included, and gives the quit codes found. A destroyed window leaves a quit message
// behind that would otherwise end the next test's main loop at once.
inline std::vector<WPARAM> TakePendingQuitCodes() {
    std::vector<WPARAM> quitCodes;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quitCodes.push_back(message.wParam);
        }
    }
    return quitCodes;
}

// The main window as RunApplication makes it, kept in g_mainWindow, and removed again.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        TakePendingQuitCodes();
        m_classRegistered = RegisterMainWindowClass(TestInstance()) != 0;
        ASSERT_TRUE(m_classRegistered);
        g_mainWindow = CreateMainWindow(TestInstance(), SW_SHOW);
        ASSERT_NE(g_mainWindow, nullptr);
    }
    void TearDown() override {
        DestroyMainWindow();
        if (m_classRegistered) {
            UnregisterMainWindowClass(TestInstance());
        }
        TakePendingQuitCodes();
    }

private:
    bool m_classRegistered = false;
};

#if GAME_HAS_TEST_CONTROLS
#include "Platform/Testing.h"

// The layer's own text for an error code, asked of FormatMessageA directly; empty when
// it has none.
inline std::string SystemErrorText(DWORD errorCode) {
    LPSTR buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
        errorCode, 0, reinterpret_cast<LPSTR>(&buffer), 1, nullptr);
    std::string text = length != 0 ? std::string(buffer, length) : std::string();
    LocalFree(buffer);
    return text;
}

// The failable calls made since Reset, keeping only those named in `functions`.
inline std::vector<std::string> CallsMadeOf(const std::vector<std::string>& functions) {
    std::vector<std::string> calls;
    for (const std::string& call : Testing::FailableCallsMade()) {
        for (const std::string& function : functions) {
            if (call == function) {
                calls.push_back(call);
            }
        }
    }
    return calls;
}

inline int CountGlCalls(const char* function) {
    int count = 0;
    for (const std::string& call : Testing::GlCallsMade()) {
        count += call == function ? 1 : 0;
    }
    return count;
}
#endif
