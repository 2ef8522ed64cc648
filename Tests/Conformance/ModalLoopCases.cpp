// A message box's modal loop and a pending quit message, as the shell meets them at its
// clean-up: like every Windows modal loop, the box ends at once, answering IDOK whatever its
// buttons, and posts the quit message again for the loop outside.
#include "Platform/Win32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the thread's quit message; -1 when there is none.
int TakeQuitCode() {
    MSG message;
    if (!PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        return -1;
    }
    return static_cast<int>(message.wParam);
}

struct BoxKind {
    const char* name;
    UINT flags;
};

class ModalLoop : public testing::TestWithParam<BoxKind> {};

TEST_P(ModalLoop, EndsAtOnceWithIdokWhenAQuitIsPendingAndPostsItAgain) {
    PostQuitMessage(5);
    EXPECT_EQ(MessageBoxA(nullptr, "A box opened with a quit message pending", "Modal loop", GetParam().flags), IDOK);
    EXPECT_EQ(TakeQuitCode(), 5);
    EXPECT_EQ(TakeQuitCode(), -1);
}

// A quit that comes up while the box is open (from a window procedure that the box's loop
// runs) ends it just the same.
LRESULT CALLBACK QuitOnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        PostQuitMessage(7);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_P(ModalLoop, EndsWhenAWindowItDispatchesToPostsAQuit) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = QuitOnUserMessage;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Modal loop case";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    const HWND window = CreateWindowExA(0, windowClass.lpszClassName, "Modal loop case", WS_CAPTION, CW_USEDEFAULT,
                                        CW_USEDEFAULT, 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PostMessageA(window, WM_USER, 0, 0));

    EXPECT_EQ(MessageBoxA(nullptr, "A box whose loop meets a quit message", "Modal loop", GetParam().flags), IDOK);
    EXPECT_EQ(TakeQuitCode(), 7);

    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance));
}

const BoxKind BoxKinds[] = {
    {"OkErrorBox", MB_OK | MB_ICONERROR},
    {"YesNoQuestionBox", MB_YESNO | MB_ICONQUESTION},
};

INSTANTIATE_TEST_SUITE_P(BoxKinds, ModalLoop, testing::ValuesIn(BoxKinds),
                         [](const testing::TestParamInfo<BoxKind>& kind) { return std::string(kind.param.name); });

}  // namespace
